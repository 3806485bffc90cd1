// The Playlists and Auto Playlist pages and the next-map menu, worked
// through their widgets over a started engine: what Settings.txt holds
// afterwards and the lines each action leaves for the server.

#include "MapLines.h"
#include "engine/Engine.h"
#include "core/RunState.h"
#include "link/CommandQueue.h"
#include "logfeed/LogParser.h"
#include "maps/AutoPlaylist.h"
#include "maps/MapTable.h"
#include "maps/NextMap.h"
#include "maps/Playlists.h"
#include "maps/RotationEditor.h"
#include "ui/AutoPlaylistPage.h"
#include "ui/MapMenu.h"
#include "ui/PlaylistsPage.h"

#include "EngineHome.h"
#include "SettingsSection.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

using namespace zentravo;
using namespace zentravo::test;

namespace {

// Row indexes into the map choices, used both as combo-box indexes and as menu positions; in the
// rotation checklist the same map sits one row earlier.
constexpr int NukeTown = 18;
constexpr int Hanoi = 11;

struct Fixture : EngineHome {
    // Log timestamp, raised before each line so every line written by mapStart is later than the
    // one before.
    int stamp = 1765432100;

    Fixture()
    {
        startUp();
        engine.queue().stop(); // what waits stays in view
        engine.parser().handleBatch({}); // the history: from now on the log is live
    }

    // The running playlist as a map start tells it.
    void mapStart(const QString& map, int playlist)
    {
        // An ExitLevel line and then an InitGame line that carries the map and playlist number,
        // fed to the parser as one live batch.
        engine.parser().handleBatch(
            {QStringLiteral("%1 ExitLevel: executed").arg(++stamp),
             QStringLiteral("%1 InitGame: \\g_gametype\\tdm\\g_logTimeStampInSeconds\\1\\mapname\\%2\\playlist\\%3"
                            "\\protocol\\2117")
                 .arg(++stamp)
                 .arg(map)
                 .arg(playlist)});
    }
    // Only the text of each waiting line, in queue order; targets are left out.
    QStringList queued()
    {
        QStringList lines;
        for (const QueuedCommand& c : engine.queue().commands())
            lines << c.text;
        return lines;
    }
    // The lines an action left waiting that were not waiting before, in queue order.
    QStringList added(const std::function<void()>& action)
    {
        // Takes a snapshot of the queue before running the action.
        const QStringList before = queued();
        action();
        QStringList now = queued();
        // removeOne drops one copy per earlier line, so a line the action queued again still
        // shows; e.g. before ["a"], after ["a","a","b"] gives ["a","b"].
        for (const QString& line : before)
            now.removeOne(line);
        return now;
    }
    QByteArray section(const QByteArray& header) const { return sectionOf(home.settings(), header); }
    // The shipped section with the given lines' values replaced.
    static QByteArray shipped(const QByteArray& header, const QList<QByteArray>& lines)
    {
        QByteArray section = sectionOf(shippedSettings(), header);
        for (const QByteArray& line : lines) {
            // The key keeps the " = " so only that setting matches; e.g. "Default GMT = dom" gives
            // "Default GMT = ".
            const QByteArray key = line.left(line.indexOf(" = ") + 3);
            // Searching with a leading newline matches the key only at the start of a line, and
            // the +1 steps past that newline.
            const qsizetype at = section.indexOf("\n" + key) + 1;
            // Replaces up to but not including the "\r\n", so the section keeps its line endings.
            section.replace(at, section.indexOf("\r\n", at) - at, line);
        }
        return section;
    }
    static void click(const QWidget& page, const char* name)
    {
        // On a missing or disabled button, QVERIFY2 fails the test and returns from this helper
        // before anything is clicked.
        auto* button = page.findChild<QAbstractButton*>(QLatin1String(name));
        QVERIFY2(button, name);
        QVERIFY2(button->isEnabled(), name);
        button->click();
    }
    static void choose(const QWidget& page, const char* name, int index)
    {
        auto* box = page.findChild<QComboBox*>(QLatin1String(name));
        QVERIFY2(box, name);
        box->setCurrentIndex(index);
    }
    template <class T>
    static T* child(const QWidget& page, const char* name)
    {
        return page.findChild<T*>(QLatin1String(name));
    }
};

// Each row becomes "number|text", with "|marked" added when column 0 carries an icon, which is how
// the running entry shows.
QStringList rows(const QTreeWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = list->topLevelItem(i);
        out << item->text(0) + u'|' + item->text(1) + (item->icon(0).isNull() ? QString() : QStringLiteral("|marked"));
    }
    return out;
}

} // namespace

class TestMapPages : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void autoPlaylistPage()
    {
        Fixture f;
        f.mapStart(QStringLiteral("mp_array"), 1);
        AutoPlaylistPage page(f.engine.autoPlaylist());
        page.show();
        auto* list = Fixture::child<QTreeWidget>(page, "entries");

        Fixture::click(page, "add"); // nothing chosen: nothing added
        Fixture::choose(page, "gameType", 6); // Domination
        Fixture::choose(page, "map", NukeTown);
        Fixture::click(page, "add");
        Fixture::choose(page, "gameType", 0);
        Fixture::choose(page, "gameMode", 3); // Barebones
        Fixture::choose(page, "map", 0);
        Fixture::click(page, "add");
        // Selecting the second row makes moveUp swap it with the first.
        list->setCurrentItem(list->topLevelItem(1));
        Fixture::click(page, "moveUp");
        Fixture::click(page, "runOnStartup");
        QCOMPARE(rows(list), (QStringList{"1|Barebones", "2|Domination - Nuke Town"}));
        // The selection follows the moved entry to its new place.
        QCOMPARE(list->currentItem(), list->topLevelItem(0));
        // The entries are written joined by '%' in list order, and runOnStartup stores AutoStartPL
        // = 1.
        QCOMPARE(f.section("[Auto Playlist]"),
                 QByteArray("[Auto Playlist]\r\nPlaylistData = Barebones%Domination - Nuke Town\r\nAutoStartPL = 1\r\n"));

        // The start-up's lines still wait: the playlist goes ahead of them,
        // the default rotation takes the place of the one waiting.
        const QStringList waiting = f.queued();
        QCOMPARE(waiting.first(), QStringLiteral("playlist_excludeMap \"\""));
        Fixture::click(page, "startStop");
        QCOMPARE(f.queued(), QStringList{"Playlist \"17\""} + waiting + QStringList{"playlist_excludeGametype \" \""});
        QCOMPARE(Fixture::child<QPushButton>(page, "startStop")->text(), QStringLiteral("Stop"));
        QCOMPARE(rows(list), (QStringList{"1|Barebones|marked", "2|Domination - Nuke Town"}));
        Fixture::click(page, "remove"); // refused while running
        QCOMPARE(f.prompts.asked.size(), 1);
        QCOMPARE(f.prompts.asked[0].text, QStringLiteral("Please stop the auto playlist before deleting anything"));

        // A map start that reports playlist 17 moves the run on to the next entry.
        f.mapStart(QStringLiteral("mp_cracked"), 17);
        // The marker stays on the entry that is playing, while the next entry's playlist and map
        // wait in the queue.
        QCOMPARE(rows(list), (QStringList{"1|Barebones|marked", "2|Domination - Nuke Town"}));
        QCOMPARE(f.queued().mid(0, 1), QStringList{"Playlist \"22\""});
        // The map exclusion for Nuke Town is queued as well, though not at the front.
        QVERIFY(f.queued().contains(allBut(NukeTown)));

        // Stopping clears the marker and lets remove go ahead without a prompt.
        Fixture::click(page, "startStop");
        QCOMPARE(Fixture::child<QPushButton>(page, "startStop")->text(), QStringLiteral("Start"));
        QCOMPARE(rows(list), (QStringList{"1|Barebones", "2|Domination - Nuke Town"}));
        // The current item is still row 0, so Barebones is the entry removed.
        Fixture::click(page, "remove");
        QCOMPARE(rows(list), (QStringList{"1|Domination - Nuke Town"}));
        QCOMPARE(f.section("[Auto Playlist]"),
                 QByteArray("[Auto Playlist]\r\nPlaylistData = Domination - Nuke Town\r\nAutoStartPL = 1\r\n"));
    }

    void playlistSelectors()
    {
        Fixture f;
        PlaylistsPage page(f.engine.playlists(), f.engine.rotationEditor());
        page.show();
        // The map start comes after the page is shown, so the running labels fill in from the log.
        f.mapStart(QStringLiteral("mp_array"), 9);
        QStringList running;
        for (const char* name : {"runningPlaylist", "runningMode", "runningPlayers"})
            running << Fixture::child<QLabel>(page, name)->text();
        QCOMPARE(running, (QStringList{"Playlist: Team Deathmatch [9]", "Mode: Hardcore", "Max Players: 18"}));
        auto* selection = Fixture::child<QLabel>(page, "selection");
        QCOMPARE(selection->text(), QStringLiteral("Selected next playlist: Hardcore Team Deathmatch (18 players) [9]"));

        // This mode, game type and player count match no playlist: set is disabled and the label
        // turns red.
        Fixture::choose(page, "mode", 2);
        Fixture::choose(page, "gameType", 7);
        Fixture::choose(page, "maxPlayers", 1);
        QVERIFY(!Fixture::child<QPushButton>(page, "set")->isEnabled());
        QCOMPARE(selection->text(), selectionLabel({7, 2, 12, 0}));
        QVERIFY(selection->styleSheet().contains(QStringLiteral("red")));

        // Going back to the first player count gives a combination that does exist, playlist 24.
        Fixture::choose(page, "maxPlayers", 0);
        Fixture::choose(page, "nextMap", Hanoi);
        QCOMPARE(Fixture::child<QLabel>(page, "selectedMap")->text(), QStringLiteral("Selected next map: Hanoi"));
        QCOMPARE(selection->text(), QStringLiteral("Selected next playlist: Barebones Demolition (18 players) [24]"));
        // Kept to show that set writes nothing to Settings.txt.
        const QByteArray before = f.home.settings();
        // The operator's choice goes first and is not announced.
        QStringList sent = f.added([&] { Fixture::click(page, "set"); });
        QCOMPARE(sent, (QStringList{"Playlist \"24\"", "playlist_excludeGametype \" \"", allBut(Hanoi)}));
        // The chosen playlist goes to the very front of the whole queue, ahead of the start-up's
        // lines.
        QCOMPARE(f.queued().first(), QStringLiteral("Playlist \"24\""));
        QVERIFY(f.engine.nextMap().manualChangePending());
        QCOMPARE(f.home.settings(), before);
    }

    void rotationChecklists()
    {
        Fixture f;
        PlaylistsPage page(f.engine.playlists(), f.engine.rotationEditor());
        page.show();
        auto* maps = Fixture::child<QListWidget>(page, "rotation");
        auto* tactical = Fixture::child<QListWidget>(page, "tactical");
        auto* saved = Fixture::child<QLabel>(page, "rotationSaved");

        // Unchecking marks a map or game type as left out of the rotation.
        maps->item(0)->setCheckState(Qt::Unchecked);  // Array
        maps->item(25)->setCheckState(Qt::Unchecked); // Zoo
        tactical->item(1)->setCheckState(Qt::Unchecked); // Domination
        // The saved note stays hidden until the edits have settled.
        QVERIFY(saved->isHidden());
        // Settings.txt changes at once: the unchecked maps and game type are stored as Default
        // Maps and Default GMT.
        QCOMPARE(f.section("[Server Settings]"),
                 Fixture::shipped("[Server Settings]", {"Default Maps = mp_array mp_zoo", "Default GMT = dom"}));
        // Moving the test clock on by the settle time is what releases the exclusion line to the
        // queue.
        const QStringList settled = f.added([&] { f.clock.advance(RotationEditor::SettleMs); });
        QVERIFY(settled.contains(QStringLiteral("playlist_excludeMap \"mp_array mp_zoo\"")));
        QVERIFY(!saved->isHidden());

        // A forced map leaves the checklist on the rotation.
        f.engine.nextMap().forceRow(Hanoi);
        // Checklist index is table row minus one, since the checklist starts at table row 1.
        QCOMPARE(maps->item(Hanoi - 1)->checkState(), Qt::Checked);
        QCOMPARE(maps->item(0)->checkState(), Qt::Unchecked);

        // checkNone is an action on the list widget itself.
        Fixture::child<QAction>(*maps, "checkNone")->trigger();
        QStringList all;
        // Row 0 is left out because the checklist starts at row 1.
        for (int row = 1; row < MapTable::RowCount; ++row)
            all << MapTable::row(row).code;
        QCOMPARE(f.section("[Server Settings]"),
                 Fixture::shipped("[Server Settings]", {"Default Maps = " + all.join(u' ').toLatin1(),
                                                        "Default GMT = dom"}));
        for (int i = 0; i < maps->count(); ++i)
            QCOMPARE(maps->item(i)->checkState(), Qt::Unchecked);
        // With every map unchecked, the next map reads "Default".
        QCOMPARE(f.engine.nextMap().nextMapCode(), QStringLiteral("Default"));
    }

    void mapMenu()
    {
        Fixture f;
        MapMenu menu(f.engine.nextMap());
        const QList<QAction*> items = menu.actions();
        // One action per map table row.
        QCOMPARE(items.size(), MapTable::RowCount);
        auto checked = [&] {
            QList<int> rows;
            for (int i = 0; i < items.size(); ++i) {
                if (items[i]->isChecked())
                    rows << i;
            }
            return rows;
        };
        // At start only the first action is checked.
        QCOMPARE(checked(), QList<int>{0});

        // Choosing a map queues one line, the exclusion of every map but that one.
        QCOMPARE(f.added([&] { items[NukeTown]->trigger(); }), QStringList{allBut(NukeTown)});
        QCOMPARE(checked(), QList<int>{NukeTown});
        QVERIFY(f.engine.nextMap().manualChangePending());
        // Choosing the map that is already checked queues nothing.
        QCOMPARE(f.added([&] { items[NukeTown]->trigger(); }), QStringList{});

        // A player's map shows in the menu.
        f.engine.nextMap().forceRow(Hanoi);
        QCOMPARE(checked(), QList<int>{Hanoi});
        // Going back to the first action queues an empty exclusion and puts it at the front.
        QCOMPARE(f.added([&] { items[0]->trigger(); }), QStringList{"playlist_excludeMap \"\""});
        QCOMPARE(f.queued().first(), QStringLiteral("playlist_excludeMap \"\""));
        QCOMPARE(checked(), QList<int>{0});
    }
};

QTEST_MAIN(TestMapPages)
#include "tst_mappages.moc"
