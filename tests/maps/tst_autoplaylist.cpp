// The automatic playlist: its list as the Add panel, the moves and delete
// leave it in Settings.txt, and the cycle as map starts drive it: every line
// it leaves waiting for the server, in order, and what it reports.

#include "MapLines.h"
#include "ChatFixture.h"
#include "SettingsSection.h"

#include "core/RunState.h"
#include "logs/ActivityLog.h"
#include "maps/AutoPlaylist.h"
#include "maps/MapTable.h"
#include "maps/NextMap.h"
#include "maps/Playlists.h"

#include <QTest>

using namespace zentravo;
using namespace zentravo::test;

namespace {

QString playlistLine(int n)
{
    return QStringLiteral("Playlist \"%1\"").arg(n);
}

const QString NoTactical = QStringLiteral("playlist_excludeGametype \" \"");
const QString Rotation = QStringLiteral("playlist_excludeMap \"mp_silo\"");
constexpr int NukeTown = 18;
constexpr int Hanoi = 11;

struct AutoFixture : ChatFixture {
    explicit AutoFixture(const QByteArray& entries = {}, int running = 1)
    {
        home.setLine("Default Maps", "Default Maps = mp_silo");
        home.setLine("PlaylistData", "PlaylistData = " + entries);
        loadSettings();
        record(Viper, QStringLiteral("0")); // an Owner: every command
        parts.state.CurrentPlaylist = running;
    }
    AutoPlaylist& cycle() { return *parts.registry.find<AutoPlaylist>(); }
    NextMap& nextMap() { return *parts.registry.find<NextMap>(); }
    Playlists& playlists() { return *parts.registry.find<Playlists>(); }

    // The whole queue after an action.
    QStringList after(const std::function<void()>& action)
    {
        action();
        return queued();
    }
    QStringList mapStart(const QString& map, int playlist)
    {
        return after([&] {
            parts.parser.handleBatch({QStringLiteral("%1 ExitLevel: executed").arg(++stamp),
                                      QStringLiteral("%1 InitGame: \\g_gametype\\tdm\\g_logTimeStampInSeconds\\1\\mapname\\%2\\playlist\\%3\\protocol\\2117")
                                          .arg(++stamp)
                                          .arg(map)
                                          .arg(playlist)});
        });
    }
    // The reports of one severity, without their time stamps.
    QStringList reports(Severity severity)
    {
        QStringList texts;
        for (const LogLine& line : parts.log.serverView().lines()) {
            if (line.segments.value(0).colour == colourOf(severity)) {
                const QString text = line.text();
                texts << text.mid(text.indexOf(QStringLiteral("] ")) + 2);
            }
        }
        return texts;
    }
    QByteArray section() const { return sectionOf(home.settings(), "[Auto Playlist]"); }
};

} // namespace

class TestAutoPlaylist : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void composedEntries_data()
    {
        QTest::addColumn<int>("gameType");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("mapRow");
        QTest::addColumn<QString>("entry");

        QTest::newRow("nothing chosen, map on the default rotation") << -1 << -1 << 0 << "";
        QTest::newRow("mode alone") << -1 << 1 << 0 << "Hardcore";
        QTest::newRow("all three") << 0 << 1 << NukeTown << "Team Deathmatch - Hardcore - Nuke Town";
        QTest::newRow("type and map, words the parser reads") << 3 << -1 << 10 << "Search and Destroy - Hangar 18";
    }
    void composedEntries()
    {
        QFETCH(QString, entry);
        AutoFixture f;
        QFETCH(int, gameType);
        QFETCH(int, mode);
        QFETCH(int, mapRow);
        QCOMPARE(f.cycle().add(gameType, mode, mapRow), !entry.isEmpty());
        QCOMPARE(f.cycle().entries(), entry.isEmpty() ? QStringList{} : QStringList{entry});
        QCOMPARE(f.section(), "[Auto Playlist]\r\nPlaylistData = " + entry.toLatin1() + "\r\nAutoStartPL = 0\r\n");
    }

    // The cycle decides whether an entry makes a playlist before applying
    // it: its reading of the words must be the playlist command's own.
    void entriesReadAsThePlaylistCommandReadsThem_data()
    {
        QTest::addColumn<QString>("words");
        QTest::addColumn<int>("playlist");

        QTest::newRow("all three parts") << "hc tdm 12" << 41;
        QTest::newRow("map name carrying a mode") << "Discovery - Team Deathmatch" << 1;
        QTest::newRow("map name carrying a player count") << "Sabotage - Hangar 18" << 15;
        QTest::newRow("last game type wins") << "snd tt bb" << 31;
        QTest::newRow("nothing recognisable: the running playlist") << "Zoo" << 9;
        QTest::newRow("no such playlist") << "Demolition - Barebones - 12" << -1;
    }
    void entriesReadAsThePlaylistCommandReadsThem()
    {
        QFETCH(QString, words);
        QFETCH(int, playlist);
        AutoFixture f({}, 9);
        QCOMPARE(AutoPlaylist::playlistOf(words, f.playlists().runningSelection()), playlist);
        f.playlists().changePlaylist(words, Playlists::PlaylistSource::AutoPlaylist);
        QCOMPARE(f.playlists().nextPlaylist(), qMax(playlist, 0));
    }

    void listEditsAreSavedWhole()
    {
        AutoFixture f;
        AutoPlaylist& a = f.cycle();
        a.add(0, 1, NukeTown);
        a.add(5, -1, 0);
        a.add(-1, 2, Hanoi);
        QCOMPARE(a.moveUp(0), 0);   // the first stays first
        QCOMPARE(a.moveDown(2), 2); // the last stays last
        QCOMPARE(a.moveDown(0), 1);
        QCOMPARE(a.moveUp(2), 1);
        QCOMPARE(a.entries(), (QStringList{"Domination", "Barebones - Hanoi", "Team Deathmatch - Hardcore - Nuke Town"}));
        QCOMPARE(a.remove(2), 1); // the entry now at that place, or the last
        QCOMPARE(a.remove(0), 0);
        QCOMPARE(a.moveUp(-1), -1); // no selection: nothing
        a.setRunOnStartup(true);
        QCOMPARE(f.section(), QByteArray("[Auto Playlist]\r\nPlaylistData = Barebones - Hanoi\r\nAutoStartPL = 1\r\n"));
        QVERIFY(f.prompts.asked.isEmpty());
    }

    void storedListLoads_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QStringList>("entries");

        QTest::newRow("two entries") << QByteArray("Team Deathmatch - Hardcore%Domination - Nuke Town")
                                     << QStringList{"Team Deathmatch - Hardcore", "Domination - Nuke Town"};
        QTest::newRow("stops at the first empty part") << QByteArray("Sabotage%%Hanoi") << QStringList{"Sabotage"};
        QTest::newRow("empty") << QByteArray() << QStringList{};
    }
    void storedListLoads()
    {
        QFETCH(QByteArray, stored);
        AutoFixture f(stored);
        QFETCH(QStringList, entries);
        QCOMPARE(f.cycle().entries(), entries);
    }

    void editingWhileRunningIsRefused()
    {
        AutoFixture f("Domination%Sabotage");
        f.cycle().start();
        const QByteArray before = f.home.settings();
        QCOMPARE(f.cycle().moveDown(0), 0);
        QCOMPARE(f.cycle().moveUp(1), 1);
        QCOMPARE(f.cycle().remove(0), 0);
        QCOMPARE(f.prompts.titles(), (QStringList{"Auto Playlist", "Auto Playlist", "Auto Playlist"}));
        QStringList texts;
        for (const Prompt& p : f.prompts.asked)
            texts << p.text;
        QCOMPARE(texts, (QStringList{"Please stop the auto playlist before editing the playlist",
                                     "Please stop the auto playlist before editing the playlist",
                                     "Please stop the auto playlist before deleting anything"}));
        QCOMPARE(f.cycle().entries(), (QStringList{"Domination", "Sabotage"}));
        QCOMPARE(f.home.settings(), before);
    }

    void startSelectedNeedsASelection()
    {
        AutoFixture f("Domination%Sabotage");
        QCOMPARE(f.after([&] { f.cycle().startSelected(-1); }), QStringList{});
        QVERIFY(!f.cycle().running());
        QCOMPARE(f.prompts.asked.size(), 1);
        QCOMPARE(f.prompts.asked[0].text, QStringLiteral("Select the entry to start from first"));

        QCOMPARE(f.after([&] { f.cycle().startSelected(1); }),
                 (QStringList{playlistLine(7), Rotation, NoTactical}));
        QCOMPARE(f.cycle().markedEntry(), 1);
        QVERIFY(!f.reports(Severity::Info).contains(QStringLiteral("Starting Auto Playlist...")));
    }

    // A, B, C: each map start that reaches the queued entry queues the next,
    // the last wraps to the first, and the marker is on the one now running.
    void cycleAdvancesAtEachReachedMapStart()
    {
        AutoFixture f("Team Deathmatch - Hardcore - Nuke Town%Domination%Free For All - Hanoi");
        AutoPlaylist& a = f.cycle();
        QCOMPARE(f.after([&] { a.start(); }), (QStringList{playlistLine(9), allBut(NukeTown), NoTactical}));
        QCOMPARE(a.markedEntry(), 0);
        QVERIFY(f.reports(Severity::Info).contains(QStringLiteral("Starting Auto Playlist...")));

        // Not reached yet: the pending choice is sent again, the cycle waits.
        QCOMPARE(f.mapStart(QStringLiteral("mp_array"), 1), (QStringList{playlistLine(9), allBut(NukeTown), NoTactical}));
        QCOMPARE(a.currentIndex(), 1);

        // Reached: Domination keeps Hardcore and plays the default rotation.
        QCOMPARE(f.mapStart(QStringLiteral("mp_nuked"), 9), (QStringList{playlistLine(14), Rotation, NoTactical}));
        QCOMPARE(a.markedEntry(), 0);
        QCOMPARE(a.currentIndex(), 2);
        QCOMPARE(f.mapStart(QStringLiteral("mp_cracked"), 14), (QStringList{playlistLine(10), allBut(Hanoi), NoTactical}));
        QCOMPARE(a.markedEntry(), 1);
        QCOMPARE(f.mapStart(QStringLiteral("mp_hanoi"), 10), (QStringList{playlistLine(9), allBut(NukeTown), NoTactical}));
        QCOMPARE(a.markedEntry(), 2);
        QCOMPARE(a.currentIndex(), 1);
        // Nothing of the cycle was said in game.
        QVERIFY(!f.queued().join(u'\n').contains(QStringLiteral("say")));
    }

    // A player's map is played for one map; then the cycle queues the entry
    // it had queued again, and only the map start after that advances it.
    void manualChangeIsHonouredForOneMap()
    {
        AutoFixture f("Domination - Nuke Town%Sabotage");
        AutoPlaylist& a = f.cycle();
        a.start();
        QCOMPARE(f.after([&] { f.batch({f.chatLine(Viper, QStringLiteral("!map hanoi"))}); }),
                 (QStringList{playlistLine(6), NoTactical, allBut(Hanoi) + " by 4",
                              said(Viper, QStringLiteral("^2The nextmap will be: Hanoi"))}));
        QVERIFY(f.nextMap().manualChangePending());
        QCOMPARE(f.mapStart(QStringLiteral("mp_hanoi"), 1),
                 (QStringList{playlistLine(6), said(Viper, QStringLiteral("^2The nextmap will be: Hanoi")),
                              allBut(NukeTown), NoTactical}));
        QCOMPARE(a.currentIndex(), 1);
        QVERIFY(!f.nextMap().manualChangePending());
        QCOMPARE(f.mapStart(QStringLiteral("mp_nuked"), 6),
                 (QStringList{playlistLine(7), Rotation, said(Viper, QStringLiteral("^2The nextmap will be: Hanoi")),
                              NoTactical}));
        QCOMPARE(a.currentIndex(), 2);
        QCOMPARE(a.markedEntry(), 0);
    }

    // The playlist arrived but the server picked another map: an entry
    // without a map plays the default rotation, never the old forced map.
    void entryWithoutMapLetsGoOfTheForcedMap()
    {
        AutoFixture f("Domination - Nuke Town%Sabotage");
        f.cycle().start();
        QCOMPARE(f.mapStart(QStringLiteral("mp_array"), 6), (QStringList{playlistLine(7), Rotation, NoTactical}));
        QCOMPARE(f.nextMap().nextMapCode(), QStringLiteral("Default"));
        // And a player's next map is announced again.
        QCOMPARE(f.after([&] { f.batch({f.chatLine(Viper, QStringLiteral("!map hanoi"))}); }),
                 (QStringList{playlistLine(7), NoTactical, allBut(Hanoi) + " by 4",
                              said(Viper, QStringLiteral("^2The nextmap will be: Hanoi"))}));
    }

    // Barebones Demolition for 12 players is no playlist: reported, passed over.
    void entryMakingNoPlaylistIsSkipped()
    {
        AutoFixture f("Demolition - Barebones%Sabotage%Domination", 41);
        AutoPlaylist& a = f.cycle();
        QCOMPARE(f.after([&] { a.start(); }), (QStringList{playlistLine(47), Rotation, NoTactical}));
        QCOMPARE(a.currentIndex(), 2);
        QCOMPARE(f.mapStart(QStringLiteral("mp_array"), 47), (QStringList{playlistLine(46), Rotation, NoTactical}));
        QCOMPARE(f.mapStart(QStringLiteral("mp_array"), 46), (QStringList{playlistLine(47), Rotation, NoTactical}));
        const QString skipped = QStringLiteral("Auto Playlist: entry 1 (Demolition - Barebones) makes no playlist; skipped");
        QCOMPARE(f.reports(Severity::Error), (QStringList{skipped, skipped}));
        QVERIFY(a.running());
    }

    // Run on startup waits for the running playlist: composed before it is
    // known, an entry would build on a guess.
    void startupWaitsForTheRunningPlaylist()
    {
        AutoFixture f("Hardcore", 0);
        f.home.setLine("AutoStartPL", "AutoStartPL = 1");
        f.loadSettings();
        QCOMPARE(f.after([&] { f.cycle().started(); }), QStringList{});
        QVERIFY(!f.cycle().running());
        f.clock.advance(AutoPlaylist::StartupWaitMs);
        QCOMPARE(f.reports(Severity::Warning),
                 QStringList{"Auto Playlist not started yet: the server has not told its running playlist; it starts "
                             "once it does"});
        QCOMPARE(f.after([&] {
            f.parts.state.CurrentPlaylist = 35;
            f.cycle().scheduleTick();
        }),
                 (QStringList{playlistLine(44), Rotation, NoTactical}));
        QVERIFY(f.cycle().running());
    }

    void stopReturnsToTheDefaultRotation()
    {
        AutoFixture f("Domination - Nuke Town");
        f.cycle().start();
        // What was sent stays with the server; the forced map is let go.
        QCOMPARE(f.after([&] { f.cycle().stop(); }), (QStringList{Rotation, playlistLine(6), NoTactical}));
        QVERIFY(!f.cycle().running());
        QCOMPARE(f.cycle().markedEntry(), -1);
        QCOMPARE(f.playlists().nextPlaylistText(), QStringLiteral("Next playlist: Default"));
        // Later map starts, its last choice reached or not, add nothing of the cycle.
        QCOMPARE(f.mapStart(QStringLiteral("mp_array"), 1), (QStringList{Rotation, playlistLine(6), NoTactical}));
        QCOMPARE(f.mapStart(QStringLiteral("mp_nuked"), 6), (QStringList{Rotation, playlistLine(6), NoTactical}));
    }
};

QTEST_GUILESS_MAIN(TestAutoPlaylist)
#include "tst_autoplaylist.moc"
