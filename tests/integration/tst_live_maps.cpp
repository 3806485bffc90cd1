// Maps and playlists against the simulated game server on loopback: the exact
// lines the server receives for players' commands and the operator's choices,
// and what its map cycle then does with them. Both clocks are virtual.

#include "engine/Engine.h"
#include "core/Installation.h"
#include "core/RunState.h"
#include "link/CommandQueue.h"
#include "maps/MapTable.h"
#include "maps/NextMap.h"
#include "maps/PlaylistTable.h"
#include "maps/Playlists.h"
#include "players/PlayerDatabase.h"
#include "VirtualClock.h"
#include "gamesim/GameSimFixture.h"

#include "TestSupport.h"

#include <QTest>

using namespace zentravo;
using namespace zentravo::test;
using gamesim::GameSimFixture;

namespace {

QString allBut(int row)
{
    QStringList codes;
    for (int r = MapTable::RowCount - 1; r >= 1; --r) {
        if (r != row)
            codes << MapTable::row(r).code;
    }
    return QStringLiteral("playlist_excludeMap \"%1\"").arg(codes.join(u' '));
}

struct LiveMaps {
    GameSimFixture server;
    TestHome home;
    VirtualClock clock;
    ScriptedPrompts prompts;
    std::unique_ptr<Engine> engine;
    int rook = -1;

    explicit LiveMaps(const QByteArray& defaultMaps = "mp_hanoi mp_silo")
    {
        home.setLine("Default Maps", "Default Maps = " + defaultMaps);
        ServerBlockRequest block;
        block.home = home.path();
        block.host = QStringLiteral("127.0.0.1");
        block.port = server.sim().rconPort();
        block.password = QString::fromLatin1(server.sim().password());
        block.logUrl = QStringLiteral("http://127.0.0.1") + QString::fromLatin1(server.sim().logPath());
        block.slots = 18;
        block.name = QStringLiteral("Live Maps");
        QString error;
        writeServerBlock(block, &error);
        engine = std::make_unique<Engine>(clock, prompts, home.path());
        engine->setLogHost(QStringLiteral("127.0.0.1"), server.sim().httpPort());
    }
    void run(qint64 ms)
    {
        for (qint64 t = 0; t < ms; t += 50) {
            clock.advance(50);
            server.sim().advance(50);
            QTest::qWait(1);
        }
    }
    // Started, with Rook in game as an Owner, and nothing received yet.
    bool startWithOwner()
    {
        gamesim::PlayerSetup setup;
        setup.name = "Rook";
        setup.guid = "8326146";
        setup.ping = 50;
        rook = server.sim().joinPlayer(setup);
        engine->start();
        run(5000);
        PlayerDatabase& db = engine->database();
        if (!db.setGroup(db.findPlayerId(QStringLiteral("8326146")), QStringLiteral("0")))
            return false;
        run(2000);
        server.sim().clearReceivedCommands();
        return true;
    }
    // What the server received, status polls left out.
    QStringList received()
    {
        QStringList commands;
        for (const auto& command : server.sim().receivedCommands()) {
            const QString text = QString::fromLatin1(command.text);
            if (text != u"teamstatus")
                commands << text;
        }
        server.sim().clearReceivedCommands();
        return commands;
    }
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
