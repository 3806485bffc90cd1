// The Playlists page's checklists without the widgets: the default map
// rotation and the Team Tactical sub-game types as Settings.txt and the
// server's queue receive them.

#include "ChatFixture.h"

#include "maps/MapTable.h"
#include "maps/NextMap.h"
#include "maps/Playlists.h"
#include "maps/RotationEditor.h"

#include <QTest>

using namespace zentravo;
using namespace zentravo::test;

namespace {

struct RotationFixture : ChatFixture {
    explicit RotationFixture(const QByteArray& defaultMaps = {}, const QByteArray& tactical = {})
    {
        home.setLine("Default Maps", "Default Maps = " + defaultMaps);
        home.setLine("Default GMT", "Default GMT = " + tactical);
        loadSettings();
    }
    NextMap& nextMap() { return *parts.registry.find<NextMap>(); }
    Playlists& playlists() { return *parts.registry.find<Playlists>(); }
    RotationEditor editor{nextMap(), playlists(), clock};

    // The two stored lines as the file holds them.
    QByteArray stored() const
    {
        QByteArray out;
        for (const QByteArray& line : home.settings().split('\n')) {
            if (line.startsWith("Default Maps") || line.startsWith("Default GMT"))
                out += line;
        }
        return out;
    }
    QList<int> outOfRotation() const
    {
        QList<int> rows;
        for (int row = 1; row <= RotationEditor::MapCount; ++row) {
            if (!editor.inRotation(row))
                rows << row;
        }
        return rows;
    }
};

constexpr int Array = 1;
constexpr int Hanoi = 11;
constexpr int Zoo = 26;

} // namespace

class TestRotationEditor : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void storedValuesShow_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QList<int>>("excluded");

        QTest::newRow("empty: every map in rotation") << QByteArray() << QList<int>{};
        QTest::newRow("codes whose names differ") << QByteArray("mp_gridlock mp_zoo") << QList<int>{5, Zoo};
        QTest::newRow("empty tokens are no map") << QByteArray(" mp_array  mp_zoo ") << QList<int>{Array, Zoo};
    }
    void storedValuesShow()
    {
        QFETCH(QByteArray, stored);
        RotationFixture f(stored);
        QFETCH(QList<int>, excluded);
        QCOMPARE(f.outOfRotation(), excluded);
    }

    // Stored at once; one exclusion line for a burst, SettleMs after its first change.
    void changesSettleIntoOneLine()
    {
        RotationFixture f;
        f.editor.setInRotation(Zoo, false);
        QVERIFY(!f.editor.rotationSaved());
        QCOMPARE(f.stored(), QByteArray("Default Maps = mp_zoo\rDefault GMT = \r"));
        f.clock.advance(1000);
        f.editor.setInRotation(Array, false);
        QCOMPARE(f.stored(), QByteArray("Default Maps = mp_array mp_zoo\rDefault GMT = \r"));
        f.clock.advance(RotationEditor::SettleMs - 1000 - 1);
        QCOMPARE(f.queued(), QStringList{});
        f.clock.advance(1);
        QCOMPARE(f.queued(), QStringList{"playlist_excludeMap \"mp_array mp_zoo\""});
        QVERIFY(f.editor.rotationSaved());
        f.clock.advance(10 * RotationEditor::SettleMs);
        QCOMPARE(f.queued().size(), 1);
    }

    void checkAllAndNone()
    {
        RotationFixture f("mp_hanoi");
        f.editor.setAllInRotation(false);
        QCOMPARE(f.outOfRotation().size(), RotationEditor::MapCount);
        f.editor.setAllInRotation(true);
        f.clock.advance(RotationEditor::SettleMs);
        QCOMPARE(f.stored(), QByteArray("Default Maps = \rDefault GMT = \r"));
        QCOMPARE(f.queued(), QStringList{"playlist_excludeMap \"\""});
    }

    // A forced map is not the rotation: the checklist keeps showing the
    // operator's exclusions and nothing is stored for it.
    void forcedMapLeavesTheChecklist()
    {
        RotationFixture f("mp_hanoi");
        const QByteArray before = f.stored();
        f.nextMap().forceRow(Array);
        QCOMPARE(f.outOfRotation(), QList<int>{Hanoi});
        QCOMPARE(f.stored(), before);
        QVERIFY(f.editor.rotationSaved());
    }

    void tacticalTypes()
    {
        RotationFixture f({}, "ctf");
        QCOMPARE(f.editor.tacticalAllowed(2), false);
        f.editor.setTacticalAllowed(4, false); // Search and Destroy
        f.editor.setTacticalAllowed(1, false); // Domination
        f.editor.setTacticalAllowed(2, true);
        QCOMPARE(f.stored(), QByteArray("Default Maps = \rDefault GMT = dom sd\r"));
        QCOMPARE(f.playlists().tacticalExclusions(), QStringLiteral("dom sd"));
        QList<bool> allowed;
        for (int i = 0; i < Playlists::TacticalTypeCount; ++i)
            allowed << f.editor.tacticalAllowed(i);
        QCOMPARE(allowed, (QList<bool>{true, false, true, true, false}));
    }
};

QTEST_GUILESS_MAIN(TestRotationEditor)
#include "tst_rotationeditor.moc"
