// The automatic playlist against the simulated game server on loopback: the
// exact lines the server receives as the cycle runs over several maps, and
// a player's map played for one map before the cycle resumes. Both clocks
// are virtual.

#include "MapLines.h"
#include "maps/AutoPlaylist.h"
#include "maps/MapTable.h"
#include "maps/NextMap.h"

#include "LiveServer.h"

#include <QTest>

using namespace zentravo;
using namespace zentravo::test;

namespace {

const QString Rotation = QStringLiteral("playlist_excludeMap \"mp_hanoi mp_silo\"");
const QString NoTactical = QStringLiteral("playlist_excludeGametype \" \"");
constexpr int Array = 1;
constexpr int Convoy = 5;
constexpr int NukeTown = 18;

struct LiveCycle : LiveServer {
    explicit LiveCycle(const QByteArray& entries) : LiveServer({}, QStringLiteral("Live Cycle"))
    {
        home.setLine("Default Maps", "Default Maps = mp_hanoi mp_silo");
        home.setLine("PlaylistData", "PlaylistData = " + entries);
    }
    QStringList received() { return takeReceived(); }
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
