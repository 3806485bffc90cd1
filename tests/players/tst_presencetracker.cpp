// Joins and quits from the game log, as the program is wired: the slot
// table, the online list, the last-seen time and the changed-list flag.

#include "core/LogListener.h"
#include "engine/EngineParts.h"
#include "VirtualClock.h"

#include "WiredParts.h"

#include <QTest>

using namespace zentravo;
using namespace zentravo::test;

namespace {

QString describe(const PlayerSlot& s)
{
    // Ten fields of a slot are joined by '|', so a whole slot compares as one string.
    return QStringList{s.Name, s.Guid, s.Group, s.Ip, s.Ping, s.Score, QString::number(s.StatusSlot),
                       QString::number(s.DbId), s.DbIdText, s.LastDbIdText}
        .join(u'|');
}

// Registered after every subsystem: sees the flag as the batch left it so far.
struct FlagSeen final : LogListener {
    // The fixture sets this before any batch, and flag() reads it without a check.
    const SlotTable* slots = nullptr;
    QStringList seen;
    void playerJoined(const PresenceChange& c) override { seen << "joined " + c.name + flag(); }
    void playerLeft(const PresenceChange& c) override { seen << "left " + c.name + flag(); }
    // Appends " changed" when the slot table's flag is set at the moment of the call.
    QString flag() const { return slots->PlayerListChanged ? QStringLiteral(" changed") : QString(); }
};

struct Fixture : WiredParts {
    FlagSeen flags;

    Fixture()
    {
        // The config, the slot table and the online list all take 18 slots, so the slot numbers in
        // the test lines fall inside each of them.
        parts.config.MaxClients = 18;
        parts.slots.setMaxClients(18);
        parts.online.createRows(18);
        // The player database opens under the fixture's home directory.
        parts.database.open(QStringLiteral("Data\\playerdb.sqlite"), home.path());
        flags.slots = &parts.slots;
        // Added after the wired subsystems' listeners, so it sees the flag as they left it.
        parts.parser.addListener(&flags);
        // The first batch is taken as history; sending it empty means each batch a test sends is
        // handled as new lines.
        parts.parser.handleBatch({}); // the history
    }
    // Slot 3 as a status poll leaves it.
    void occupy(const QString& name, const QString& guid)
    {
        PlayerSlot& s = parts.slots[3];
        s.Name = name;
        s.Guid = guid;
        s.Group = QStringLiteral("Member");
        s.Ip = QStringLiteral("10.0.0.3");
        s.Ping = QStringLiteral("50");
        s.Score = QStringLiteral("7");
        s.StatusSlot = 3;
        // DbId 9 and its texts fill the record fields; the GUID 0 row shows that a quit which does
        // not vacate still clears LastDbIdText.
        s.DbId = 9;
        s.DbIdText = QStringLiteral("9");
        s.LastDbIdText = QStringLiteral("9");
        parts.online.setCell(3, OnlineList::Username, name);
    }
};

} // namespace

class TestPresenceTracker : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void quitLines_data()
    {
        QTest::addColumn<QString>("occupant"); // "name;GUID" in slot 3
        QTest::addColumn<QString>("quit");
        QTest::addColumn<QString>("slotAfter");
        QTest::addColumn<QString>("listedAfter");
        QTest::addColumn<bool>("lastSeenMoved"); // Rook's record, GUID 8326146
        // A vacated slot reads this way: text fields empty, score 0, DbId 0 and LastDbIdText 0.
        const QString vacated = QStringLiteral("|||||0|19|0||0");
        QTest::newRow("its own player") << "Rook;8326146" << "300 Q;8326146;3;[AB]Rook" << vacated << "" << true;
        // The quitting GUID is not slot 3's occupant, so the slot and the list stay Wolf's, yet
        // Rook's last-seen time still moves.
        QTest::newRow("a late quit leaves the new occupant")
            << "Wolf;56089378" << "300 Q;8326146;3;Rook" << "Wolf|56089378|Member|10.0.0.3|50|7|3|9|9|9" << "Wolf" << true;
        QTest::newRow("GUID 0 never vacates") << "Bot;0" << "300 Q;0;3;Bot" << "Bot|0|Member|10.0.0.3|50|7|3|9|9|"
                                              << "Bot" << false;
        // With one field short, the line changes nothing.
        QTest::newRow("too few fields") << "Rook;8326146" << "300 Q;8326146;3"
                                        << "Rook|8326146|Member|10.0.0.3|50|7|3|9|9|9" << "Rook" << false;
        // A bad slot leaves every slot alone, but the GUID still finds Rook's record and moves its
        // last-seen time.
        QTest::newRow("slot not a number") << "Rook;8326146" << "300 Q;8326146;x;Rook"
                                           << "Rook|8326146|Member|10.0.0.3|50|7|3|9|9|9" << "Rook" << true;
    }
    void quitLines()
    {
        QFETCH(QString, occupant);
        QFETCH(QString, quit);
        QFETCH(QString, slotAfter);
        QFETCH(QString, listedAfter);
        QFETCH(bool, lastSeenMoved);
        Fixture f;
        QVERIFY(f.parts.database.addPlayer(QStringLiteral("Rook"), QStringLiteral("8326146"), QStringLiteral("D")));
        const int rook = f.parts.database.findPlayerId(QStringLiteral("8326146"));
        const QDateTime before = f.parts.database.record(rook)->lastSeen;
        f.occupy(occupant.section(u';', 0, 0), occupant.section(u';', 1));
        // Slot 4 is captured to show that a quit touches only the slot it names.
        const QString untouched = describe(f.parts.slots[4]);
        // Sixty seconds pass, so a moved last-seen time is exactly 60 s later than before.
        f.clock.advance(60000);
        f.parts.parser.handleBatch({quit});
        QCOMPARE(describe(f.parts.slots[3]), slotAfter);
        QCOMPARE(describe(f.parts.slots[4]), untouched);
        QCOMPARE(f.parts.online.cell(3, OnlineList::Username), listedAfter);
        QCOMPARE(f.parts.database.record(rook)->lastSeen, lastSeenMoved ? before.addSecs(60) : before);
    }

    // A join or a quit marks the player list as changed for the rest of its
    // batch; the next batch starts clean.
    void playerListChangedLastsOneBatch()
    {
        Fixture f;
        f.parts.parser.handleBatch({"300 J;8326146;3;Rook"});
        // Checked after the batch, the flag is already cleared, while the listener saw it set
        // during the batch.
        QVERIFY(!f.parts.slots.PlayerListChanged);
        f.parts.parser.handleBatch({"301 Q;8326146;3;Rook"});
        QVERIFY(!f.parts.slots.PlayerListChanged);
        QCOMPARE(f.flags.seen, (QStringList{"joined Rook changed", "left Rook changed"}));
    }
};

QTEST_GUILESS_MAIN(TestPresenceTracker)
#include "tst_presencetracker.moc"
