// The game behind the simulated server: what it writes to its log, how maps
// follow each other, bots, scenario files and the control channel. Time is
// the server's manual clock throughout.

#include "SampleData.h"

#include "gamesim/GameSimFixture.h"
#include "gamesim/MapRotation.h"

#include <QTemporaryFile>
#include <QTest>

using namespace zentravo::gamesim;

namespace {

// This is the start time of the manual clock in milliseconds. Log time stamps in seconds are this
// value divided by 1000 plus the elapsed seconds, so a line written 45 s in carries 1765432145.
constexpr qint64 startMs = 1765432100000;

PlayerSetup newPlayer(const QByteArray& name, const QByteArray& guid)
{
    PlayerSetup s;
    s.name = name;
    s.guid = guid;
    return s;
}

// The clock is moved to an absolute second after the start by advancing the difference from the
// current time. For example, at 3 s, advanceTo(sim, 5) advances 2000 ms.
void advanceTo(GameSim& sim, int secondsAfterStart)
{
    sim.advance(startMs + secondsAfterStart * 1000LL - sim.nowMs());
}

// Splitting on '\n' leaves an empty element after the final line feed; removeAll drops it, along
// with any blank lines.
QList<QByteArray> logLines(const GameSim& sim)
{
    QList<QByteArray> lines = sim.logText().split('\n');
    lines.removeAll(QByteArray());
    return lines;
}

// "InitGame: \k\v\k\v..." as ordered pairs.
QList<QPair<QByteArray, QByteArray>> initPairs(const QByteArray& line)
{
    // Everything up to and including the first backslash is skipped, and the rest is read as
    // alternating keys and values. The i + 1 bound drops a trailing key that has no value.
    // "InitGame: \a\1\b\2" gives (a,1) and (b,2).
    const QList<QByteArray> parts = line.mid(line.indexOf('\\') + 1).split('\\');
    QList<QPair<QByteArray, QByteArray>> pairs;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        pairs.append({parts[i], parts[i + 1]});
    return pairs;
}

// The first matching key wins. A missing key gives an empty array, which differs from any
// non-empty expected value.
QByteArray initValue(const QByteArray& line, const QByteArray& key)
{
    for (const auto& [k, v] : initPairs(line)) {
        if (k == key)
            return v;
    }
    return {};
}

// The search runs backwards so that the most recent map start is returned; the result is empty
// when the log has none.
QByteArray lastInitGame(const GameSim& sim)
{
    const QList<QByteArray> lines = logLines(sim);
    for (qsizetype i = lines.size() - 1; i >= 0; --i) {
        if (lines[i].contains(" InitGame: "))
            return lines[i];
    }
    return {};
}

// Every map code but the ones named.
QByteArray allMapsBut(const QList<QByteArray>& keep)
{
    QList<QByteArray> codes;
    for (const QByteArray& code : mapCodes()) {
        if (!keep.contains(code))
            codes.append(code);
    }
    // The codes are wrapped in double quotes so they reach the exclusion dvar as one argument. An
    // empty keep list excludes every map.
    return '"' + codes.join(' ') + '"';
}

} // namespace

// The game is driven through the fixture and checked through its log text, map cycle, scenario
// loading and control channel; simulated time moves only through advance calls.
class TestGameSimGame : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A scripted session is replayed, and its log is compared line by line with the first 15 lines
    // of a recorded log sample.
    void logReproducesLiveServerLines()
    {
        Options options = GameSimFixture::testOptions();
        options.playlist = 12;
        options.hostname = "^1Friday ^7Night TDM";
        options.mapSeconds = 600;
        GameSimFixture server(options);
        QVERIFY(server.ok());
        GameSim& sim = server.sim();

        advanceTo(sim, 3);
        const int rook = sim.joinPlayer(newPlayer("Rook", "8326146"));
        advanceTo(sim, 5);
        const int wolf = sim.joinPlayer(newPlayer("^1big ^2 bad  wolf", "56089378"));
        const int tag = sim.joinPlayer(newPlayer("[TAG]Marauder", "69406003"));
        // The player who stays connecting takes slot 4, which is why the fourth joined player gets
        // slot 5 in the check below.
        sim.addPlayer(newPlayer("Newcomer", "11122233")); // stays connecting: no J line
        const int ren = sim.joinPlayer(newPlayer("Ren\xe9" "e", "41414141"));
        QCOMPARE(QList<int>({rook, wolf, tag, ren}), QList<int>({1, 2, 3, 5}));
        // Teams are set directly for these two players so that their kill line later carries the
        // team names of the recording.
        sim.player(tag)->team = 2;
        sim.player(ren)->team = 1;
        advanceTo(sim, 9);
        sim.say(rook, "hello all");
        advanceTo(sim, 12);
        sim.say(wolf, "cover me; going B", true);
        advanceTo(sim, 14);
        sim.say(tag, "!rules");
        advanceTo(sim, 20);
        sim.damage(rook, wolf, "ak47_gl_extclip_mp", 35, "MOD_RIFLE_BULLET", "torso_upper");
        advanceTo(sim, 21);
        sim.kill(rook, wolf, "ak47_gl_extclip_mp", 65, "MOD_HEAD_SHOT", "head");
        advanceTo(sim, 30);
        // An attacker of -1 is the world, as the control-channel test shows with its "-1;world"
        // kill line.
        sim.kill(-1, rook, {}, 100);
        advanceTo(sim, 33);
        sim.kill(ren, tag, "frag_grenade_mp", 150);
        advanceTo(sim, 40);
        sim.removePlayer(wolf);
        // Steer the next map the way an operator does.
        server.rcon("Playlist 5");
        server.rcon("playlist_excludeMap " + allMapsBut({"mp_cracked"}));
        // The map time is 600 s, so at 615 s the first map has ended and the next has started. The
        // excerpt therefore ends with ExitLevel, ShutdownGame and the new InitGame, whose settings
        // come from the commands above.
        advanceTo(sim, 615);

        QList<QByteArray> produced = logLines(sim);
        // The recorded excerpt has no join lines for these two GUIDs, so they are removed here;
        // every other line must match in count and order.
        produced.removeIf([](const QByteArray& l) { return l.contains("J;69406003;") || l.contains("J;41414141;"); });
        const QList<QByteArray> expected = sampleData("gamelog-excerpt.log").split('\n').mid(0, 15);
        QCOMPARE(produced.size(), expected.size());
        for (qsizetype i = 0; i < expected.size(); ++i) {
            if (!expected[i].contains("InitGame:")) {
                QCOMPARE(produced[i], expected[i]);
                continue;
            }
            // Game type and random seed are the server's own choice.
            QCOMPARE(produced[i].left(produced[i].indexOf('\\')), expected[i].left(expected[i].indexOf('\\')));
            const auto mine = initPairs(produced[i]);
            const auto live = initPairs(expected[i]);
            QCOMPARE(mine.size(), live.size());
            for (qsizetype k = 0; k < live.size(); ++k) {
                QCOMPARE(mine[k].first, live[k].first);
                // Only the values of these two keys may differ; the key order and every other
                // value must match the recording.
                if (live[k].first != "g_gametype" && live[k].first != "g_randomSeed")
                    QCOMPARE(mine[k].second, live[k].second);
            }
        }
    }

    // Each row gives the RCON commands sent during the first map, then the playlist and game type
    // expected in the next InitGame, and the maps that InitGame may choose.
    void mapCycleHonoursPlaylistAndExclusions_data()
    {
        QTest::addColumn<QList<QByteArray>>("commands");
        QTest::addColumn<QByteArray>("playlist");
        QTest::addColumn<QByteArray>("gametype"); // empty: any
        QTest::addColumn<QList<QByteArray>>("maps");   // empty: any but the running one

        QTest::newRow("playlist waits for the next map")
            << QList<QByteArray>{"Playlist \"12\""} << QByteArray("12") << QByteArray("sd") << QList<QByteArray>{};
        QTest::newRow("exclusions leave one map")
            << QList<QByteArray>{"playlist_excludeMap " + allMapsBut({"mp_hanoi"})} << QByteArray("1")
            << QByteArray("tdm") << QList<QByteArray>{"mp_hanoi"};
        const QList<QByteArray> lastPack{"mp_drivein", "mp_area51", "mp_golfcourse", "mp_silo"};
        QList<QByteArray> packMaps = lastPack;
        packMaps << "mp_berlinwall2" << "mp_discovery" << "mp_kowloon" << "mp_stadium" << "mp_gridlock" << "mp_hotel"
                 << "mp_outskirts" << "mp_zoo";
        QTest::newRow("map packs switched off")
            << QList<QByteArray>{"playlist_excludeMap " + allMapsBut(packMaps), "playlist_excludeDlc2 1",
                                 "playlist_excludeDlc3 1"}
            << QByteArray("1") << QByteArray() << lastPack;
        QTest::newRow("team tactical skips excluded game types")
            << QList<QByteArray>{"playlist 25", "playlist_excludeGametype \"tdm dom ctf dem\""} << QByteArray("25")
            << QByteArray("sd") << QList<QByteArray>{};
        // When every map is excluded, the cycle falls back to the running map, mp_nuked, rather
        // than failing.
        QTest::newRow("nothing left keeps the map")
            << QList<QByteArray>{"playlist_excludeMap " + allMapsBut({})} << QByteArray("1") << QByteArray()
            << QList<QByteArray>{"mp_nuked"};
    }

    // Dvar changes made during a map must not touch it and must take effect only at the next
    // InitGame.
    void mapCycleHonoursPlaylistAndExclusions()
    {
        QFETCH(QList<QByteArray>, commands);
        QFETCH(QByteArray, playlist);
        QFETCH(QByteArray, gametype);
        QFETCH(QList<QByteArray>, maps);
        Options options = GameSimFixture::testOptions();
        // With a 45-second map, ExitLevel comes at 45 s, ShutdownGame at 46 s and the next
        // InitGame at 57 s, as the tail checks below require.
        options.mapSeconds = 45;
        GameSimFixture server(options);
        GameSim& sim = server.sim();
        advanceTo(sim, 10);
        for (const QByteArray& command : commands)
            QCOMPARE(server.rcon(command).text(), QByteArray());
        QCOMPARE(sim.currentPlaylist(), 1); // the running map keeps its playlist
        QCOMPARE(sim.currentMap(), QByteArray("mp_nuked"));

        advanceTo(sim, 57);
        // The last three log lines are the map change, stamped 1765432145, 1765432146 and
        // 1765432157.
        const QList<QByteArray> tail = logLines(sim).mid(logLines(sim).size() - 3);
        QCOMPARE(tail.value(0), QByteArray("1765432145 ExitLevel: executed"));
        QCOMPARE(tail.value(1), QByteArray("1765432146 ShutdownGame:"));
        QVERIFY(tail.value(2).startsWith("1765432157 InitGame: "));

        const QByteArray init = tail.value(2);
        QCOMPARE(initValue(init, "playlist"), playlist);
        if (!gametype.isEmpty())
            QCOMPARE(initValue(init, "g_gametype"), gametype);
        const QByteArray map = initValue(init, "mapname");
        QCOMPARE(sim.currentMap(), map);
        // A row with no map list accepts any valid map code other than the one that just ended.
        if (maps.isEmpty())
            QVERIFY(map != "mp_nuked" && isMapCode(map));
        else
            QVERIFY2(maps.contains(map), map.constData());
    }

    // An unknown map is refused with a message and the game continues. A known map ends the
    // current map at once at 20 s, and the chosen map's InitGame is in the log by 32 s.
    void mapCommandEndsTheMapNow()
    {
        GameSimFixture server;
        GameSim& sim = server.sim();
        QCOMPARE(server.rcon("map mp_nowhere").text(), QByteArray("Can't find map mp_nowhere\n"));
        QVERIFY(sim.inGame());
        advanceTo(sim, 20);
        QCOMPARE(server.rcon("map mp_hanoi").text(), QByteArray());
        QCOMPARE(logLines(sim).last(), QByteArray("1765432120 ExitLevel: executed"));
        QVERIFY(!sim.inGame());
        advanceTo(sim, 32);
        QCOMPARE(initValue(lastInitGame(sim), "mapname"), QByteArray("mp_hanoi"));
        QVERIFY(sim.inGame());
    }

    // With the switch at 0, the stamp is minutes and seconds, right-aligned to six characters: 65
    // s gives "  1:05". With the switch at 1, the stamp is absolute seconds, 1765432165.
    void timeStampsFollowTheSecondsSwitch()
    {
        GameSimFixture server;
        GameSim& sim = server.sim();
        const int slot = sim.joinPlayer(newPlayer("Rook", "8326146"));
        server.rcon("g_logTimeStampInSeconds 0");
        advanceTo(sim, 65);
        sim.say(slot, "hi");
        QCOMPARE(logLines(sim).last(), QByteArray("  1:05 say;8326146;1;Rook;\x15hi"));
        server.rcon("g_logTimeStampInSeconds 1");
        sim.say(slot, "hi");
        QCOMPARE(logLines(sim).last(), QByteArray("1765432165 say;8326146;1;Rook;\x15hi"));
    }

    // Bot activity must follow from the seed alone: two runs with seed 11 must give identical
    // logs, and seed 12 must give a different one.
    void botsKeepTheServerLivelyAndRepeatWithTheSeed()
    {
        struct Run {
            QByteArray log;
            bool sawConnecting = false;
        };
        // GameSim is used without the fixture so that each run has its own fresh server. A sim
        // that fails to start returns an empty log, and the checks below then fail.
        auto run = [](quint32 seed) {
            Options options = GameSimFixture::testOptions();
            options.seed = seed;
            options.bots = 6;
            options.mapSeconds = 45;
            GameSim sim(options);
            Run result;
            if (!sim.start())
                return result;
            // Sixty one-second steps cover the 45-second map and the change to the next map, which
            // is why exactly two InitGame lines are expected.
            for (int second = 0; second < 60; ++second) {
                sim.advance(1000);
                // The connecting state is brief, so teamstatus is polled every second to catch a
                // bot in the CNCT state at least once.
                if (sim.runCommand("teamstatus").contains(" CNCT "))
                    result.sawConnecting = true;
            }
            result.log = sim.logText();
            return result;
        };
        const Run first = run(11);
        QVERIFY(first.sawConnecting);
        QVERIFY(first.log.count(";\x15!") >= 1); // "!" chat commands
        QVERIFY(first.log.count(" J;") >= 6);
        QVERIFY(first.log.count(" say") >= 3);
        QVERIFY(first.log.count(" K;") + first.log.count(" D;") >= 5);
        QVERIFY(first.log.contains("ExitLevel: executed"));
        QCOMPARE(first.log.count("InitGame:"), 2);

        QCOMPARE(run(11).log, first.log);
        QVERIFY(run(12).log != first.log);
    }

    void scenarioFilePlaysOnTheClock()
    {
        QTemporaryFile file;
        QVERIFY(file.open());
        // Each line is a time in seconds after loading, fractions allowed, followed by a command
        // and its arguments. Names with blanks are double-quoted, and comment and blank lines are
        // accepted.
        file.write("# a short evening\n"
                   "1 join Rook 8326146\n"
                   "1 connect \"big bad wolf\" 56089378\n"
                   "\n"
                   "4.2 ready \"big bad wolf\"\n"
                   "4.5 say Rook hello all\n"
                   "5 kill Rook \"big bad wolf\" ak47_gl_extclip_mp\n"
                   "6 ping Rook 250\n"
                   "7 leave 2\n"
                   "8 map mp_cracked\n");
        file.close();

        GameSimFixture server;
        GameSim& sim = server.sim();
        QString error;
        QVERIFY2(sim.loadScenario(file.fileName(), &error), qPrintable(error));
        sim.advance(3000);
        // At 3 s, the player added by "connect" is still connecting, because "ready" only comes at
        // 4.2 s.
        QVERIFY(server.rcon("teamstatus").text().contains(" CNCT   56089378 big bad wolf^7"));
        sim.advance(3500);
        // At 6.5 s, the ping command at 6 s has already set Rook's ping to 250.
        QVERIFY(server.rcon("teamstatus").text().contains("  250    8326146 Rook^7"));
        // This runs the clock to 20.5 s, past the map command at 8 s and the start of the new map.
        sim.advance(14000);

        QList<QByteArray> events = logLines(sim);
        // The J line for Rook's join at 1 s is stamped 1765432104, which matches the three seconds
        // a joining player spends connecting in the control-channel test.
        events.removeFirst(); // the first InitGame
        QCOMPARE(events.mid(0, 7),
                 QList<QByteArray>({
                     "1765432104 J;8326146;1;Rook",
                     "1765432104 J;56089378;2;big bad wolf",
                     "1765432104 say;8326146;1;Rook;\x15hello all",
                     "1765432105 K;56089378;2;allies;big bad wolf;8326146;1;axis;Rook;ak47_gl_extclip_mp;100;"
                     "MOD_RIFLE_BULLET;torso_upper",
                     "1765432107 Q;56089378;2;big bad wolf",
                     "1765432108 ExitLevel: executed",
                     "1765432109 ShutdownGame:",
                 }));
        // The eighth event is the InitGame for the map that the scenario asked for.
        QCOMPARE(initValue(events.value(7), "mapname"), QByteArray("mp_cracked"));
    }

    // A time that is not a number must make the load fail, and the message must name the offending
    // line, counting from 1.
    void badScenarioLineIsReported()
    {
        QTemporaryFile file;
        QVERIFY(file.open());
        file.write("1 join Rook 8326146\nsoon say Rook hi\n");
        file.close();
        GameSimFixture server;
        QString error;
        QVERIFY(!server.sim().loadScenario(file.fileName(), &error));
        QVERIFY2(error.contains(QLatin1String("line 2")), qPrintable(error));
    }

    // The TCP control channel is driven one line at a time, and each answer is checked against the
    // state of the server.
    void controlChannelSession()
    {
        GameSimFixture server;
        GameSim& sim = server.sim();
        QTcpSocket control;
        control.connectToHost(QHostAddress::LocalHost, sim.controlPort());
        QTRY_VERIFY_WITH_TIMEOUT(control.state() == QAbstractSocket::ConnectedState, 2000);
        // Answers are one ok/error line; listings end with ".".
        auto ask = [&control](const QByteArray& line, bool listing = false) {
            // Answer lines are collected for up to two seconds. One line is enough, unless listing
            // is set; then collection continues until the "." terminator.
            control.write(line + '\n');
            QList<QByteArray> answer;
            QElapsedTimer clock;
            clock.start();
            while (clock.elapsed() < 2000) {
                while (control.canReadLine())
                    answer.append(control.readLine().trimmed());
                if (!answer.isEmpty() && (!listing || answer.last() == "."))
                    break;
                // A local event loop lets the in-process server run. It wakes on new data or after
                // 100 ms, so the two-second limit is checked again each time.
                QEventLoop loop; // the server answers from this same thread
                QTimer::singleShot(100, &loop, &QEventLoop::quit);
                QObject::connect(&control, &QTcpSocket::readyRead, &loop, &QEventLoop::quit);
                loop.exec();
            }
            return answer;
        };

        QCOMPARE(ask("join Rook 8326146"), QList<QByteArray>{"ok 1"});
        // A player who has just joined is still connecting and cannot chat until three seconds
        // have passed.
        QCOMPARE(ask("say Rook hi"), QList<QByteArray>{"error player cannot chat yet"});
        QCOMPARE(ask("advance 3"), QList<QByteArray>{"ok"});
        QCOMPARE(ask("say Rook hi"), QList<QByteArray>{"ok"});
        QCOMPARE(ask("kill world 1"), QList<QByteArray>{"ok"});
        QVERIFY(logLines(sim).last().endsWith(" K;8326146;1;axis;Rook;;-1;world;;none;100;MOD_FALLING;none"));
        QCOMPARE(ask("leave Nobody"), QList<QByteArray>{"error no such player Nobody"});

        // One good command and one with a wrong password fill the command record. The listing
        // shows each command's clock time in seconds with milliseconds, followed by ok or denied.
        server.rcon("teamstatus");
        server.rconRaw(GameSimFixture::rconRequest("wrong", "status"));
        QCOMPARE(ask("commands", true),
                 QList<QByteArray>({"1765432103.000 ok teamstatus", "1765432103.000 denied status", "."}));

        QCOMPARE(ask("fault rcon-silent on"), QList<QByteArray>{"ok"});
        QVERIFY(sim.faults().rconSilent);
        QCOMPARE(ask("fault rate-limit 8"), QList<QByteArray>{"ok"});
        QCOMPARE(sim.faults().rateLimitSeconds, 8);
        // An unknown fault name is refused with a usage error.
        QVERIFY(ask("fault warp on").value(0).startsWith("error usage: fault"));
        // The ping is read back from the sim because the server chooses it.
        const QByteArray rook = "1 8326146 " + QByteArray::number(sim.player(1)->ping) + " Rook";
        // The listing starts with slot 0, the democlient, followed by slot, GUID, ping and name
        // for each player.
        QCOMPARE(ask("players", true), QList<QByteArray>({"0 0 0 democlient", rook, "."}));
    }
};

QTEST_GUILESS_MAIN(TestGameSimGame)
#include "tst_gamesim_game.moc"
