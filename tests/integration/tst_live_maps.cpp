// Maps and playlists against the simulated game server on loopback: the exact
// lines the server receives for players' commands and the operator's choices,
// and what its map cycle then does with them. Both clocks are virtual.

#include "MapLines.h"
#include "core/RunState.h"
#include "link/CommandQueue.h"
#include "maps/MapTable.h"
#include "maps/NextMap.h"
#include "maps/PlaylistTable.h"
#include "maps/Playlists.h"

#include "LiveServer.h"

#include <QTest>

using namespace zentravo;
using namespace zentravo::test;

namespace {

struct LiveMaps : LiveServer {
    explicit LiveMaps(const QByteArray& defaultMaps = "mp_hanoi mp_silo") : LiveServer({}, QStringLiteral("Live Maps"))
    {
        home.setLine("Default Maps", "Default Maps = " + defaultMaps);
    }
    QStringList received() { return takeReceived(); }
    // Rook types a line; the log, the parser and the queue take their time.
    QStringList command(const QByteArray& text)
    {
        server.sim().say(rook, text);
        run(15000);
        return received();
    }
    // The running map ends; the next one starts and the tool hears of it.
    QStringList nextMapStarts()
    {
        server.sim().endMap();
        run(30000);
        return received();
    }
};

} // namespace

class TestLiveMaps : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void forcedMapIsPlayedOnceThenTheRotationReturns()
    {
        LiveMaps live;
        QVERIFY2(live.server.ok(), qPrintable(live.server.error()));
        QVERIFY(live.startWithOwner());

        QCOMPARE(live.command("!map nuketown"), (QStringList{allBut(18), "say ^2The nextmap will be: Nuke Town"}));
        QCOMPARE(live.command("!nextmap"), QStringList{"say ^2The nextmap will be: Nuke Town"});
        QCOMPARE(live.server.sim().dvar("playlist_excludeMap"), allBut(18).section(u'"', 1, 1).toLatin1());

        QCOMPARE(live.nextMapStarts(), QStringList{"playlist_excludeMap \"mp_hanoi mp_silo\""});
        QCOMPARE(live.server.sim().currentMap(), QByteArray("mp_nuked"));
        QCOMPARE(live.engine->nextMap().nextMapCode(), QStringLiteral("Default"));
        QCOMPARE(live.server.sim().dvar("playlist_excludeMap"), QByteArray("mp_hanoi mp_silo"));
        // The server log (and so the headless output) tells the choice and the map start.
        const QByteArray log = live.home.serverLog();
        QVERIFY2(log.contains("] The nextmap was set to mp_nuked (Nuke Town)\r\n"), log.constData());
        QVERIFY2(log.contains(QStringLiteral("] Map started: Nuke Town (mp_nuked), playlist %1\r\n")
                                  .arg(playlistDisplay(live.server.sim().currentPlaylist()))
                                  .toLatin1()),
                 log.constData());

        // With no forced map every start re-sends the rotation, and the server keeps to it.
        QCOMPARE(live.nextMapStarts(), QStringList{"playlist_excludeMap \"mp_hanoi mp_silo\""});
        const QByteArray map = live.server.sim().currentMap();
        QVERIFY2(map != "mp_hanoi" && map != "mp_silo", map.constData());
    }

    void pendingPlaylistIsResentUntilItRuns()
    {
        LiveMaps live;
        QVERIFY2(live.server.ok(), qPrintable(live.server.error()));
        QVERIFY(live.startWithOwner());
        const int running = live.server.sim().currentPlaylist();
        QVERIFY(running != 41);

        QCOMPARE(live.command("!playlist hc tdm 12"),
                 (QStringList{"Playlist \"41\"", "say ^2The next playlist is: Hardcore Team Deathmatch [12 players] [41]",
                              "playlist_excludeGametype \" \""}));
        QCOMPARE(live.engine->playlists().nextPlaylist(), 41);
        QVERIFY(live.home.serverLog().contains("] The next playlist was set to: Hardcore Team Deathmatch [12 players] [41]\r\n"));

        // Someone else puts the server back before the map ends: not reached, sent again.
        live.server.sim().setDvar("playlist", QByteArray::number(running));
        QCOMPARE(live.nextMapStarts(),
                 (QStringList{"Playlist \"41\"", "playlist_excludeMap \"mp_hanoi mp_silo\"", "playlist_excludeGametype \" \""}));
        QCOMPARE(live.server.sim().currentPlaylist(), running);

        QCOMPARE(live.nextMapStarts(), QStringList{"playlist_excludeMap \"mp_hanoi mp_silo\""});
        QCOMPARE(live.server.sim().currentPlaylist(), 41);
        QCOMPARE(live.engine->runState().CurrentPlaylist, 41);
        QCOMPARE(live.engine->playlists().nextPlaylist(), 0);
    }

    // The start-up "playlist" query is still waiting when the operator picks a
    // playlist, which goes first: the answer would name that choice.
    void operatorChoiceBeforeTheQueryAnswerIsNotTakenAsRunning()
    {
        LiveMaps live;
        QVERIFY2(live.server.ok(), qPrintable(live.server.error()));
        live.engine->start();
        live.clock.advance(1); // the start-up sequence: the queries wait in the queue
        QVERIFY(live.engine->runState().AwaitPlaylistReply);
        QVERIFY(live.engine->playlists().applySelection({0, 1, 12, 0}, Playlists::PlaylistSource::Operator));
        live.run(5000);
        const QStringList sent = live.received();
        QCOMPARE(sent.mid(0, 2), (QStringList{"Playlist \"41\"", "playlist"}));
        QCOMPARE(live.server.sim().currentPlaylist(), 1);
        QCOMPARE(live.engine->runState().CurrentPlaylist, 0); // unknown until the next map start
        QCOMPARE(live.nextMapStarts().first(), QStringLiteral("playlist_excludeMap \"mp_hanoi mp_silo\""));
        QCOMPARE(live.engine->runState().CurrentPlaylist, 41);
    }

    void shutDownLeavesTheServerOnItsRotation()
    {
        LiveMaps live("mp_zoo");
        QVERIFY2(live.server.ok(), qPrintable(live.server.error()));
        QVERIFY(live.startWithOwner());
        QCOMPARE(live.command("!map array"), (QStringList{allBut(1), "say ^2The nextmap will be: Array"}));
        // Lines still waiting are dropped at shut-down; the rotation is not.
        live.engine->queue().sendPublic(QStringLiteral("never sent"));
        live.engine->beginShutdown();
        live.run(3000);
        QCOMPARE(live.received(), QStringList{"playlist_excludeMap \"mp_zoo\""});
        QCOMPARE(live.server.sim().dvar("playlist_excludeMap"), QByteArray("mp_zoo"));
    }
};

QTEST_GUILESS_MAIN(TestLiveMaps)
#include "tst_live_maps.moc"
