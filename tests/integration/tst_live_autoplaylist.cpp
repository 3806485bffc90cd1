// The automatic playlist against the simulated game server on loopback: the
// exact lines the server receives as the cycle runs over several maps, and
// a player's map played for one map before the cycle resumes. Both clocks
// are virtual.

#include "engine/Engine.h"
#include "core/Installation.h"
#include "maps/AutoPlaylist.h"
#include "maps/MapTable.h"
#include "maps/NextMap.h"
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

const QString Rotation = QStringLiteral("playlist_excludeMap \"mp_hanoi mp_silo\"");
const QString NoTactical = QStringLiteral("playlist_excludeGametype \" \"");
constexpr int Array = 1;
constexpr int Convoy = 5;
constexpr int NukeTown = 18;

struct LiveCycle {
    GameSimFixture server;
    TestHome home;
    VirtualClock clock;
    ScriptedPrompts prompts;
    std::unique_ptr<Engine> engine;
    int rook = -1;

    explicit LiveCycle(const QByteArray& entries)
    {
        home.setLine("Default Maps", "Default Maps = mp_hanoi mp_silo");
        home.setLine("PlaylistData", "PlaylistData = " + entries);
        ServerBlockRequest block;
        block.home = home.path();
        block.host = QStringLiteral("127.0.0.1");
        block.port = server.sim().rconPort();
        block.password = QString::fromLatin1(server.sim().password());
        block.logUrl = QStringLiteral("http://127.0.0.1") + QString::fromLatin1(server.sim().logPath());
        block.slots = 18;
        block.name = QStringLiteral("Live Cycle");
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
    QStringList after(const std::function<void()>& action)
    {
        action();
        run(5000);
        return received();
    }
    QStringList nextMapStarts()
    {
        server.sim().endMap();
        run(30000);
        return received();
    }
    QString running() { return server.sim().currentMap() + u' ' + QString::number(server.sim().currentPlaylist()); }
};

} // namespace

class TestLiveAutoPlaylist : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cycleOverSeveralMapsWithAPlayersChange()
    {
        LiveCycle live("Team Deathmatch - Hardcore - Nuke Town%Domination%Sabotage - Convoy");
        QVERIFY2(live.server.ok(), qPrintable(live.server.error()));
        QVERIFY(live.startWithOwner());
        QCOMPARE(live.server.sim().currentPlaylist(), 1);
        AutoPlaylist& cycle = live.engine->autoPlaylist();

        QCOMPARE(live.after([&] { cycle.start(); }), (QStringList{"Playlist \"9\"", allBut(NukeTown), NoTactical}));
        QCOMPARE(live.nextMapStarts(), (QStringList{"Playlist \"14\"", Rotation, NoTactical}));
        QCOMPARE(live.running(), QStringLiteral("mp_nuked 9"));
        QCOMPARE(cycle.markedEntry(), 0);

        // Rook forces a map while Domination waits: his map is played next.
        live.server.sim().say(live.rook, "!map array");
        live.run(15000);
        QCOMPARE(live.received(), (QStringList{allBut(Array), "say ^2The nextmap will be: Array"}));
        // Reached: the cycle queues Domination again instead of moving on.
        QCOMPARE(live.nextMapStarts(), (QStringList{"Playlist \"14\"", Rotation, NoTactical}));
        QCOMPARE(live.running(), QStringLiteral("mp_array 14"));
        QCOMPARE(cycle.currentIndex(), 2);

        // The cycle is in control again and resumes, then wraps to the first entry.
        QCOMPARE(live.nextMapStarts(), (QStringList{"Playlist \"15\"", allBut(Convoy), NoTactical}));
        QVERIFY(live.running().endsWith(QStringLiteral(" 14")));
        QCOMPARE(cycle.markedEntry(), 1);
        QCOMPARE(live.nextMapStarts(), (QStringList{"Playlist \"9\"", allBut(NukeTown), NoTactical}));
        QCOMPARE(live.running(), QStringLiteral("mp_gridlock 15"));
        QCOMPARE(cycle.markedEntry(), 2);
        QCOMPARE(live.nextMapStarts(), (QStringList{"Playlist \"14\"", Rotation, NoTactical}));
        QCOMPARE(live.running(), QStringLiteral("mp_nuked 9"));
    }

    // Run on startup: the cycle starts once the server's answer to the
    // start-up query names the running playlist, and builds on it.
    void runOnStartupStartsOnceThePlaylistIsKnown()
    {
        LiveCycle live("Hardcore - Nuke Town");
        live.home.setLine("AutoStartPL", "AutoStartPL = 1");
        QVERIFY2(live.server.ok(), qPrintable(live.server.error()));
        live.server.sim().setDvar("playlist", "35");
        live.engine->start();
        live.run(15000);
        QVERIFY(live.engine->autoPlaylist().running());
        const QStringList sent = live.received();
        // Asked first; the cycle's choice follows the answer.
        QVERIFY(sent.indexOf(QStringLiteral("playlist")) < sent.indexOf(QStringLiteral("Playlist \"44\"")));
        QStringList maps;
        for (const QString& line : sent) {
            if (line.startsWith(QStringLiteral("Playlist ")) || line.startsWith(QStringLiteral("playlist_")))
                maps << line;
        }
        QCOMPARE(maps, (QStringList{"Playlist \"44\"", allBut(NukeTown), NoTactical}));
    }
};

QTEST_GUILESS_MAIN(TestLiveAutoPlaylist)
#include "tst_live_autoplaylist.moc"
