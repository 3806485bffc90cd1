// Playlists as players, the operator's selectors and map starts choose them:
// every line queued in answer, in order, on whose behalf; the running and
// next playlist as the pages show them.

#include "MapLines.h"
#include "ChatFixture.h"

#include "core/RunState.h"
#include "logs/ActivityLog.h"
#include "maps/MapTable.h"
#include "maps/NextMap.h"
#include "maps/Playlists.h"

#include <QSignalSpy>
#include <QTest>

using namespace zentravo;
using namespace zentravo::test;

namespace {

using Source = Playlists::PlaylistSource;

// Lines sent on Viper's behalf carry this suffix; the operator's selector lines in setButton carry
// none.
QString byViper(const QString& line)
{
    return line + QStringLiteral(" by 4");
}

// Builds the queued playlist line, with the number in quotes.
QString playlistLine(int n)
{
    return QStringLiteral("Playlist \"%1\"").arg(n);
}

struct PlaylistFixture : ChatFixture {
    PlaylistFixture()
    {
        // Stores both the default map exclusions and the game types that team tactical playlists
        // exclude, so the lines that carry them can be checked.
        home.setLine("Default Maps", "Default Maps = mp_hanoi");
        home.setLine("Default GMT", "Default GMT = dom ctf");
        loadSettings();
        record(Viper, QStringLiteral("0"));
    }
    NextMap& nextMap() { return *parts.registry.find<NextMap>(); }
    Playlists& playlists() { return *parts.registry.find<Playlists>(); }
    QStringList say(const QString& message) { return batch({chatLine(Viper, message)}); }
    // Sends everything waiting.
    void drain()
    {
        // GameRunning is set before pumping, then the queue is pumped until empty, so the next
        // queued() holds only lines added later.
        parts.state.GameRunning = true;
        while (!parts.queue.isEmpty())
            parts.queue.pump();
    }
    QStringList mapStart(const QString& map, int playlist)
    {
        // Each stamp is pre-incremented, so from stamp 10 the exit is 11 and the init 12, and this
        // init line has no game type field.
        parts.parser.handleBatch({QStringLiteral("%1 ExitLevel: executed").arg(++stamp),
                                  QStringLiteral("%1 InitGame: \\g_logTimeStampInSeconds\\1\\mapname\\%2\\playlist\\%3\\protocol\\2117")
                                      .arg(++stamp)
                                      .arg(map)
                                      .arg(playlist)});
        return queued();
    }
    // The server log's reports, without their times.
    QStringList reports()
    {
        QStringList texts;
        for (const LogLine& line : parts.log.serverView().lines())
            texts << line.text().mid(line.text().indexOf(u"] ") + 2);
        return texts;
    }
    // Keeps the time prefix, so callers match the report's ending only.
    QString lastReport() { return parts.log.serverView().lines().last().text(); }
};

} // namespace

class TestPlaylists : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each row gives the three running-playlist page texts, the status page text and
    // playlistDisplay for one playlist number.
    void shownNames_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<QStringList>("texts"); // playlist page x3, status page, display

        QTest::newRow("hardcore tdm 12") << 41
            << QStringList{"Playlist: Team Deathmatch [41]", "Mode: Hardcore", "Max Players: 12",
                           "Playlist: Hardcore Team Deathmatch [41]", "Hardcore Team Deathmatch [12 players] [41]"};
        QTest::newRow("barebones team tactical 18") << 31
            << QStringList{"Playlist: Team Tactical [31]", "Mode: Barebones", "Max Players: 18",
                           "Playlist: Barebones Team Tactical [31]", "Barebones Team Tactical [18 players] [31]"};
        QTest::newRow("barebones team tactical 12") << 57
            << QStringList{"Playlist: Team Tactical [57]", "Mode: Barebones", "Max Players: 12",
                           "Playlist: Barebones Team Tactical [57]", "Barebones Team Tactical [12 players] [57]"};
        QTest::newRow("ampersand single") << 12
            << QStringList{"Playlist: Search & Destroy [12]", "Mode: Hardcore", "Max Players: 18",
                           "Playlist: Hardcore Search & Destroy [12]", "Hardcore Search & Destroy [18 players] [12]"};
        // Number 27 has no name, so every text keeps its pattern with an empty name, giving
        // doubled blanks.
        QTest::newRow("a gap in the numbering") << 27
            << QStringList{"Playlist:  [27]", "Mode: Softcore", "Max Players: 18", "Playlist: Softcore  [27]",
                           "Softcore  [18 players] [27]"};
    }
    void shownNames()
    {
        QFETCH(int, n);
        QFETCH(QStringList, texts);
        PlaylistFixture f;
        // CurrentPlaylist is the only state these texts are read from.
        f.parts.state.CurrentPlaylist = n;
        const Playlists& p = f.playlists();
        QCOMPARE((QStringList{p.runningPlaylistText(), p.runningModeText(), p.runningPlayersText(), p.statusPlaylistText(),
                              playlistDisplay(n)}),
                 texts);
    }

    // A combination with no playlist gives -1 and a label of its own, while a mode of -1 gives 0
    // and an empty label.
    void selectionLabels_data()
    {
        QTest::addColumn<PlaylistSelection>("selection");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("label");
        QTest::newRow("hardcore tdm 18") << PlaylistSelection{0, 1, 18, 0} << 9
                                         << "Selected next playlist: Hardcore Team Deathmatch (18 players) [9]";
        QTest::newRow("no barebones demolition for 12") << PlaylistSelection{7, 2, 12, 0} << -1
                                                        << "Treyarch Fail - They didn't include BB Demolition (12 Players)";
        QTest::newRow("barebones demolition for 18") << PlaylistSelection{7, 2, 18, 0} << 24
                                                     << "Selected next playlist: Barebones Demolition (18 players) [24]";
        QTest::newRow("softcore team tactical 12") << PlaylistSelection{8, 0, 12, 3} << 40
                                                   << "Selected next playlist: Softcore Team Tactical (12 players) [40]";
        QTest::newRow("no mode chosen") << PlaylistSelection{0, -1, 18, 0} << 0 << "";
    }
    void selectionLabels()
    {
        QFETCH(PlaylistSelection, selection);
        QFETCH(int, number);
        QFETCH(QString, label);
        QCOMPARE(selectionNumber(selection), number);
        QCOMPARE(selectionLabel(selection), label);
    }

    void playlistCommand_data()
    {
        QTest::addColumn<int>("running");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<int>("next");

        // Builds the playlist line, the announcement, then the game type exclusion line, with any
        // forced map's exclusion and announcement after; tactical playlists carry the stored "dom
        // ctf", the others a single blank.
        auto announced = [](int n, const QString& shown, const QString& tactical, const QStringList& map = {}) {
            return QStringList{byViper(playlistLine(n)), said(Viper, QStringLiteral("^2The next playlist is: ") + shown),
                               byViper(QStringLiteral("playlist_excludeGametype \"%1\"").arg(tactical))}
                + map;
        };
        QTest::newRow("hc tdm 12") << 1 << "!playlist hc tdm 12"
                                   << announced(41, "Hardcore Team Deathmatch [12 players] [41]", " ") << 41;
        QTest::newRow("team tactical: its exclusions go along") << 1 << "!playlist tt bb 18"
            << announced(31, "Barebones Team Tactical [18 players] [31]", "dom ctf") << 31;
        // Whatever the message leaves out is taken from the running playlist 9, so mode and
        // players carry over to 12.
        QTest::newRow("words spelt out, the rest as running") << 9 << "!playlist search and destroy"
            << announced(12, "Hardcore Search & Destroy [18 players] [12]", " ") << 12;
        QTest::newRow("snd") << 9 << "!playlist snd" << announced(12, "Hardcore Search & Destroy [18 players] [12]", " ") << 12;
        // Going by the row's name, the letters inside "discovery" choose softcore, giving playlist
        // 1, and the map is forced as well.
        QTest::newRow("a map name's letters count: discovery holds SC")
            << 9 << "!playlist discovery tdm"
            << announced(1, "Softcore Team Deathmatch [18 players] [1]", " ",
                         {byViper(allBut(6)), said(Viper, QStringLiteral("^2The nextmap will be: Discovery"))})
            << 1;
        // The 18 in the map's name sets the player count, turning running 41 into 9, and the map
        // is forced.
        QTest::newRow("hangar 18 holds 18")
            << 41 << "!playlist Hangar 18"
            << announced(9, "Hardcore Team Deathmatch [18 players] [9]", " ",
                         {byViper(allBut(10)), said(Viper, QStringLiteral("^2The nextmap will be: Hangar 18"))})
            << 9;
        QTest::newRow("nuketown spelt together") << 1 << "!playlist hc-tdm nuketown"
            << announced(9, "Hardcore Team Deathmatch [18 players] [9]", " ",
                         {byViper(allBut(18)), said(Viper, QStringLiteral("^2The nextmap will be: Nuke Town"))})
            << 9;
        // With no word recognised, the running playlist is sent and announced again.
        QTest::newRow("nothing recognisable: the running one again") << 41 << "!playlist please"
            << announced(41, "Hardcore Team Deathmatch [12 players] [41]", " ") << 41;
        // No playlist fits, so nothing is queued and the next playlist stays 0, though a manual
        // change is still left pending.
        QTest::newRow("barebones demolition 12: nothing, no answer") << 1 << "!playlist BB DEM 12" << QStringList{} << 0;
        // With the running playlist unknown there is nothing to fill gaps from, so a partial
        // request gives nothing.
        QTest::newRow("running playlist unknown: a partial request composes nothing") << 0 << "!playlist hc" << QStringList{} << 0;
        QTest::newRow("running playlist unknown: a whole request") << 0 << "!playlist ffa hc 12"
            << announced(42, "Hardcore Free For All [12 players] [42]", " ") << 42;
        // Only "tdm" and "12" are taken; the quote and the rest never reach a line, and hardcore
        // comes from running playlist 9.
        QTest::newRow("typed text never reaches a line") << 9 << "!playlist tdm\"; rcon_password x 12"
            << announced(41, "Hardcore Team Deathmatch [12 players] [41]", " ") << 41;
    }
    void playlistCommand()
    {
        QFETCH(int, running);
        QFETCH(QString, message);
        QFETCH(QStringList, expected);
        QFETCH(int, next);
        PlaylistFixture f;
        f.parts.state.CurrentPlaylist = running;
        QCOMPARE(f.say(message), expected);
        QCOMPARE(f.playlists().nextPlaylist(), next);
        // Each row, even those that queue nothing, leaves a manual change pending.
        QVERIFY(f.nextMap().manualChangePending());
    }

    void setButton_data()
    {
        QTest::addColumn<PlaylistSelection>("selection");
        QTest::addColumn<bool>("applied");
        QTest::addColumn<QStringList>("expected");

        // From the operator nothing is announced: the playlist line goes ahead of "say hello",
        // then the game type and map exclusions follow it, without suffixes.
        QTest::newRow("team tactical with a map: nothing said, the playlist first")
            << PlaylistSelection{8, 1, 12, 18} << true
            << QStringList{playlistLine(49), "say hello", "playlist_excludeGametype \"dom ctf\"", allBut(18)};
        // A map row of 0 forces no map, so only the playlist and game type lines are queued.
        QTest::newRow("default rotation: no map forced") << PlaylistSelection{0, 0, 18, 0} << true
            << QStringList{playlistLine(1), "say hello", "playlist_excludeGametype \" \""};
        // The selection is refused: applySelection returns false, only "say hello" stays queued,
        // and no manual change is left pending.
        QTest::newRow("no such playlist: nothing") << PlaylistSelection{7, 2, 12, 5} << false << QStringList{"say hello"};
    }
    void setButton()
    {
        QFETCH(bool, applied);
        QFETCH(PlaylistSelection, selection);
        QFETCH(QStringList, expected);
        PlaylistFixture f;
        f.parts.state.CurrentPlaylist = 1;
        f.parts.queue.sendPublic(QStringLiteral("hello"));
        QCOMPARE(f.playlists().applySelection(selection, Source::Operator), applied);
        QCOMPARE(f.queued(), expected);
        QCOMPARE(f.nextMap().manualChangePending(), applied);
        if (applied)
            QVERIFY(f.reports().contains(QStringLiteral("The next playlist was set to: ") + playlistDisplay(f.playlists().nextPlaylist())));
    }

    void runningSelectionFollowsThePlaylistAndForcedMap()
    {
        PlaylistFixture f;
        // A fresh fixture has no running playlist and no forced map.
        QCOMPARE(f.playlists().runningSelection(), (PlaylistSelection{-1, -1, 0, 0}));
        f.parts.state.CurrentPlaylist = 49;
        f.nextMap().forceRow(25);
        // Playlist 49 yields its three fields, and the forced row fills the fourth.
        QCOMPARE(f.playlists().runningSelection(), (PlaylistSelection{8, 1, 12, 25}));
    }

    void pendingPlaylistIsResentUntilItRuns()
    {
        PlaylistFixture f;
        f.parts.state.CurrentPlaylist = 1;
        QSignalSpy reached(&f.playlists(), &Playlists::pendingReached);
        f.playlists().applySelection({0, 1, 12, 0}, Source::Operator);
        f.drain();
        // On a start under another playlist the pending playlist line is queued again with the
        // rotation and game type lines, and pendingReached is not emitted.
        QCOMPARE(f.mapStart(QStringLiteral("mp_cracked"), 1),
                 (QStringList{playlistLine(41), "playlist_excludeMap \"mp_hanoi\"", "playlist_excludeGametype \" \""}));
        QCOMPARE(reached.size(), 0);
        QCOMPARE(f.playlists().nextPlaylistText(), QStringLiteral("Next playlist: Hardcore Team Deathmatch [12 players] [41]"));
        f.drain();
        // A start under playlist 41 emits once and clears the next playlist to 0, with only the
        // rotation line queued.
        QCOMPARE(f.mapStart(QStringLiteral("mp_crisis"), 41), QStringList{"playlist_excludeMap \"mp_hanoi\""});
        QCOMPARE(reached.size(), 1);
        QCOMPARE(f.playlists().nextPlaylist(), 0);
        QCOMPARE(f.playlists().nextPlaylistText(), QStringLiteral("Next playlist: Default"));
        f.drain();
        f.mapStart(QStringLiteral("mp_crisis"), 41);
        // A later start under the same playlist emits nothing more, since nothing is pending.
        QCOMPARE(reached.size(), 1);
    }

    // Map and playlist reached together count once; a choice made when it is
    // heard is the one sent, once.
    void pendingReachedOncePerMapStart()
    {
        PlaylistFixture f;
        f.parts.state.CurrentPlaylist = 1;
        // The selection forces row 18, mp_nuked, along with playlist 41, so one map start reaches
        // both.
        f.playlists().applySelection({0, 1, 12, 18}, Source::Operator);
        f.drain();
        int heard = 0;
        // The handler runs during the map start, clears the manual flag and picks free for all as
        // an automatic choice.
        connect(&f.playlists(), &Playlists::pendingReached, &f.playlists(), [&] {
            ++heard;
            f.nextMap().setManualChangePending(false);
            f.playlists().changePlaylist(QStringLiteral("ffa"), Source::AutoPlaylist);
        });
        // Only the choice made in the handler, 42, is sent, once and without suffix, and the
        // signal is heard once though map and playlist both arrived.
        QCOMPARE(f.mapStart(QStringLiteral("mp_nuked"), 41),
                 (QStringList{playlistLine(42), "playlist_excludeMap \"mp_hanoi\"", "playlist_excludeGametype \" \""}));
        QCOMPARE(heard, 1);
        QCOMPARE(f.playlists().nextPlaylist(), 42);
        QVERIFY(!f.nextMap().manualChangePending());
    }

    // Asked "playlist" at start-up, the answer would read back a choice made
    // meanwhile: it is not taken.
    void choiceAfterTheQueryVoidsItsAnswer()
    {
        PlaylistFixture f;
        f.parts.state.CurrentPlaylist = 1;
        f.parts.state.AwaitPlaylistReply = true;
        f.playlists().changePlaylist(QStringLiteral("hc dom"), Source::Operator);
        // The operator's choice clears the awaited reply, so a late answer cannot overwrite it.
        QVERIFY(!f.parts.state.AwaitPlaylistReply);
    }

    void tacticalExclusionWaitsForTheRunningPlaylist()
    {
        PlaylistFixture f;
        f.playlists().started();
        // With no running playlist, ticks queue nothing.
        f.clock.advance(Playlists::TacticalTickMs * 3);
        QCOMPARE(f.queued(), QStringList{});
        f.parts.state.CurrentPlaylist = 25;
        f.clock.advance(Playlists::TacticalTickMs);
        // Once a playlist runs, the next tick queues the stored game types.
        QCOMPARE(f.queued(), QStringList{"playlist_excludeGametype \"dom ctf\""});
        f.clock.advance(Playlists::TacticalTickMs * 5);
        // Further ticks do not send the line again.
        QCOMPARE(f.queued().size(), 1);
    }

    void tacticalEditSettlesThenSends()
    {
        PlaylistFixture f;
        f.parts.state.CurrentPlaylist = 1;
        f.playlists().saveTacticalExclusions(QStringLiteral("sd  tdm bogus"));
        // Saving drops the unknown word and extra blanks and stores the types in a fixed order,
        // not the order typed.
        QCOMPARE(f.playlists().tacticalExclusions(), QStringLiteral("tdm sd"));
        QVERIFY(f.home.settings().contains("\r\nDefault GMT = tdm sd\r\n"));
        f.clock.advance(Playlists::TacticalTickMs);
        // One tick after the edit nothing is queued yet.
        QCOMPARE(f.queued(), QStringList{});
        f.clock.advance(Playlists::TacticalTickMs);
        // The second tick sends the line, which with playlist 1 running holds an empty list
        // instead of the saved types.
        QCOMPARE(f.queued(), QStringList{"playlist_excludeGametype \"\""});
    }

    void mapPacks_data()
    {
        QTest::addColumn<int>("pack");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("report");
        // Enabling a pack queues 0 and disabling it 1, ahead of "say hello"; the report's ending
        // is matched exactly, its uneven blanks included.
        QTest::newRow("first strike on") << 2 << true << "playlist_excludeDlc2 0"
                                         << "First Strike Maps Enabled - You may need to restart your server to apply changes";
        QTest::newRow("first strike off") << 2 << false << "playlist_excludeDlc2 1"
                                          << "First Strike Maps Disabled  - You may need to restart your server to apply changes";
        QTest::newRow("escalation on") << 3 << true << "playlist_excludeDlc3 0"
                                       << "Escalation Maps Enabled  - You may need to restart your server to apply changes";
        QTest::newRow("escalation off") << 3 << false << "playlist_excludeDlc3 1"
                                        << "Escalation Maps Disabled  - You may need to restart your server to apply changes";
        QTest::newRow("annihilation on") << 4 << true << "playlist_excludeDlc4 0"
                                         << "Annihilation Maps Enabled  - You may need to restart your server to apply changes";
        QTest::newRow("annihilation off") << 4 << false << "playlist_excludeDlc4 1"
                                          << "Annihilation Maps Disabled  - You may need to restart your server to apply changes";
    }
    void mapPacks()
    {
        QFETCH(int, pack);
        QFETCH(bool, enabled);
        QFETCH(QString, line);
        QFETCH(QString, report);
        PlaylistFixture f;
        f.parts.queue.sendPublic(QStringLiteral("hello"));
        f.playlists().setMapPack(pack, enabled);
        QCOMPARE(f.queued(), (QStringList{line, "say hello"}));
        QVERIFY(f.lastReport().endsWith(report));
    }
};

QTEST_GUILESS_MAIN(TestPlaylists)
#include "tst_playlists.moc"
