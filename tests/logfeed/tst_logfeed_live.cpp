// The game log followed end to end: the engine against the simulated log
// host, or against a hand-made host where a fault needs exact bytes. Engine
// and server time are virtual; only socket I/O runs for real.

#include "app/HeadlessRun.h"
#include "core/LogListener.h"
#include "engine/Engine.h"
#include "engine/EngineParts.h"
#include "core/Installation.h"
#include "VirtualClock.h"
#include "gamesim/GameSimFixture.h"

#include "TestSupport.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <cstdio>
#include <functional>

using namespace zentravo;
using namespace zentravo::test;
using gamesim::GameSimFixture;

namespace {

// A log host that answers every request with the bytes answer() gives, and
// closes the connection afterwards unless keepOpen.
class HandMadeHost {
public:
    std::function<QByteArray()> answer;
    bool keepOpen = false;
    int connections = 0;

    HandMadeHost()
    {
        server_.listen(QHostAddress::LocalHost);
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            QTcpSocket* socket = server_.nextPendingConnection();
            ++connections;
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                if (!socket->readAll().contains("\r\n\r\n"))
                    return;
                socket->write(answer());
                if (!keepOpen)
                    socket->disconnectFromHost();
            });
        });
    }
    quint16 port() const { return server_.serverPort(); }

private:
    QTcpServer server_;
};

// Joins, quits and kills as a subsystem hears them, with who and where.
struct GameEvents final : LogListener {
    QStringList seen;
    void playerJoined(const PresenceChange& c) override { seen << who("joined", c.name, c.guid, c.slotText); }
    void playerLeft(const PresenceChange& c) override { seen << who("left", c.name, c.guid, c.slotText); }
    void killReported(const CombatEvent& e) override
    {
        seen << who("killed", e.victim.name, e.victim.guid, e.victim.slotText) +
                    who(" by", e.attacker.name, e.attacker.guid, e.attacker.slotText) + QStringLiteral(" with ") + e.weapon.toString();
    }
    static QString who(const char* what, QStringView name, QStringView guid, QStringView slot)
    {
        return QStringLiteral("%1 %2 (%3, slot %4)").arg(QLatin1String(what), name, guid, slot);
    }
};

struct LiveLog {
    GameSimFixture server;
    TestHome home;
    VirtualClock clock;
    ScriptedPrompts prompts;
    std::unique_ptr<Engine> engine;
    GameEvents gameEvents;

    // Configured as the README says: "zentravo configure ... --log-url URL",
    // no "--log-host"; by default the URL names the simulator's log host.
    explicit LiveLog(const QString& logUrl = QString())
    {
        const QString url = logUrl.isEmpty() ? QStringLiteral("http://127.0.0.1:%1%2")
                                                   .arg(server.sim().httpPort())
                                                   .arg(QString::fromLatin1(server.sim().logPath()))
                                             : logUrl;
        QString error;
        const ServerBlockRequest block = parseConfigureArguments(
            {"--home", home.path(), "--server", QStringLiteral("127.0.0.1:%1").arg(server.sim().rconPort()), "--password",
             QString::fromLatin1(server.sim().password()), "--log-url", url, "--slots", "18", "--name", "My Server"},
            &error);
        Q_ASSERT(error.isEmpty());
        writeServerBlock(block, &error);
        Q_ASSERT(error.isEmpty());
        engine = std::make_unique<Engine>(clock, prompts, home.path());
        engine->parser().addListener(&gameEvents);
    }

    // Moves both clocks on in small steps, letting the sockets deliver.
    void run(qint64 ms, bool serverClockToo = true)
    {
        for (qint64 t = 0; t < ms; t += 50) {
            clock.advance(50);
            if (serverClockToo)
                server.sim().advance(50);
            QTest::qWait(1);
        }
    }
    int join(const QByteArray& name, const QByteArray& guid)
    {
        gamesim::PlayerSetup setup;
        setup.name = name;
        setup.guid = guid;
        setup.ping = 50;
        return server.sim().joinPlayer(setup);
    }
    // The reports of the server log, without their time stamps.
    QStringList reports() const
    {
        QStringList texts;
        for (const QByteArray& line : home.serverLog().split('\n')) {
            if (!line.isEmpty())
                texts << QString::fromLatin1(line.mid(line.indexOf("] ") + 2)).trimmed();
        }
        return texts;
    }
    // The chat archive's lines, without their time stamps.
    QStringList chatArchive() const
    {
        QStringList texts;
        for (const QByteArray& line : readAll(home.logsPath() + QStringLiteral("/ChatArchive.txt")).split('\n')) {
            if (!line.isEmpty())
                texts << QString::fromLatin1(line.mid(line.indexOf("] ") + 2)).trimmed();
        }
        return texts;
    }
    // The chat view's lines without their times; the server's own announcements left out.
    QStringList playerChat() const
    {
        QStringList texts;
        for (const LogLine& line : engine->log().chatView().lines()) {
            const QString text = line.text().section(QStringLiteral(": "), 1);
            if (!text.startsWith(u"Console: "))
                texts << text;
        }
        return texts;
    }
    int teamstatusRequests()
    {
        int count = 0;
        for (const auto& command : server.sim().receivedCommands())
            count += command.text == "teamstatus";
        return count;
    }
};

QStringList matching(const QStringList& reports, const QStringList& starts)
{
    QStringList found;
    for (const QString& report : reports) {
        for (const QString& start : starts) {
            if (report.startsWith(start))
                found << report;
        }
    }
    return found;
}

} // namespace

class TestLogFeedLive : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The README's own-server steps with the simulator standing in: the Log
    // URL names the host and port, and no "--log-host" is given.
    void logUrlNamesTheHost()
    {
        LiveLog live;
        QVERIFY2(live.server.ok(), qPrintable(live.server.error()));
        const int rook = live.join("Rook", "8326146");
        live.engine->start();
        live.run(3000); // the history batch
        QVERIFY(live.reports().contains(QStringLiteral("You can now send commands")));
        live.server.sim().say(rook, "hello from the README");
        live.run(8000); // one download cycle
        QCOMPARE(live.playerChat(), QStringList{QStringLiteral("Rook: hello from the README")});
        QCOMPARE(live.engine->downloader().port(), live.server.sim().httpPort());
    }

    void logAddress_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("override"); // "HOST:PORT" or empty
        QTest::addColumn<QString>("address");  // "HOST PORT PATH", empty when unusable
        QTest::newRow("the build's host") << "http://logs.zentravo.org/x/games_mp.log" << ""
                                          << "logs.zentravo.org 80 /x/games_mp.log";
        QTest::newRow("another host and port") << "http://127.0.0.1:8080/logs/games_mp.log" << ""
                                               << "127.0.0.1 8080 /logs/games_mp.log";
        QTest::newRow("a bare path") << "/logs/games_mp.log" << "" << "logs.zentravo.org 80 /logs/games_mp.log";
        QTest::newRow("scheme in capitals, no path") << "HTTP://Logs.Example" << "" << "Logs.Example 80 /";
        QTest::newRow("user information left out") << "http://me@logs.example:81/a b.log" << ""
                                                   << "logs.example 81 /a%20b.log";
        QTest::newRow("bracketed address") << "http://[::1]:8081/g.log" << "" << "::1 8081 /g.log";
        QTest::newRow("override beats the URL's host") << "http://logs.example:81/g.log" << "127.0.0.2:9000"
                                                       << "127.0.0.2 9000 /g.log";
        QTest::newRow("override beats the build's host") << "/g.log" << "127.0.0.2:80" << "127.0.0.2 80 /g.log";
        QTest::newRow("https") << "https://logs.example/g.log" << "" << "";
        QTest::newRow("port 0") << "http://logs.example:0/g.log" << "" << "";
        QTest::newRow("port past 65535") << "http://logs.example:65536/g.log" << "" << "";
        QTest::newRow("no host") << "http://:80/g.log" << "" << "";
    }
    void logAddress()
    {
        QFETCH(QString, url);
        QFETCH(QString, override);
        QFETCH(QString, address);
        const auto resolved = LogDownloader::resolveLogAddress(url, QStringLiteral("logs.zentravo.org"),
                                                               override.section(u':', 0, 0),
                                                               quint16(override.section(u':', 1).toUInt()));
        QCOMPARE(resolved ? QStringLiteral("%1 %2 %3").arg(resolved->host).arg(resolved->port).arg(resolved->path)
                          : QString(),
                 address);
    }

    // A host slower than one cycle: the next cycle waits for the answer
    // instead of aborting it, and a late answer is still read.
    void slowHostIsWaitedFor()
    {
        LiveLog live;
        const int rook = live.join("Rook", "8326146");
        live.server.sim().faults().httpDelayMs = 25000;
        live.engine->start();
        live.run(27000); // the first answer comes 25 s after its request
        QCOMPARE(live.reports().count(QStringLiteral("You can now send commands")), 1);
        live.server.sim().say(rook, "slow but sure");
        live.run(31000); // the download at 30 s, answered at 55 s
        QCOMPARE(live.playerChat(), QStringList{QStringLiteral("Rook: slow but sure")});
    }

    // A host asking to wait for ages: the wait is capped and said once, and
    // the status polls go on meanwhile.
    void longWaitIsCappedAndPollsGoOn()
    {
        LiveLog live;
        QList<qint64> downloads;
        QObject::connect(live.engine.get(), &Engine::logDownloadStarted, [&] { downloads << live.clock.elapsedMs(); });
        live.server.sim().faults().rateLimitSeconds = 100000;
        live.engine->start();
        live.run(60000);
        const int wolf = live.join("Wolf", "56089378");
        const int pollsBefore = live.teamstatusRequests();
        live.run(70000);
        // Told to wait at 10 s: the next download 99 s later, not 99,991 s.
        QCOMPARE(downloads, (QList<qint64>{10001, 109001}));
        const QStringList waits = matching(live.reports(), {QStringLiteral("The log host asked to wait")});
        QCOMPARE(waits.size(), 1);
        QVERIFY2(waits.first().endsWith(u" seconds; the next download is in 99 seconds"), qPrintable(waits.first()));
        // A poll every 10 s all along: the player who came during the wait is seen and recorded.
        QCOMPARE(live.teamstatusRequests() - pollsBefore, 7);
        QCOMPARE(live.engine->slots()[wolf].Name, QStringLiteral("Wolf"));
        QVERIFY(live.engine->database().findPlayerId(QStringLiteral("56089378")) > 0);
    }

    void connectionResetIsReportedOnce()
    {
        LiveLog live;
        live.server.sim().faults().httpReset = true;
        live.engine->start();
        live.run(35000); // four downloads, each reset
        live.server.sim().faults().httpReset = false;
        live.run(10000);
        const QStringList kinds = {QStringLiteral("The log host dropped"), QStringLiteral("Error retrieving"),
                                   QStringLiteral("Connection to GameServers"), QStringLiteral("You can now")};
        QCOMPARE(matching(live.reports(), kinds),
                 (QStringList{"The log host dropped the connection without answering",
                              "Connection to GameServers re-established", "You can now send commands"}));
    }

    // The log grows past the 10,000-byte window between two downloads: a
    // larger window is fetched and not a line is lost.
    void outrunLogIsCaughtUp()
    {
        LiveLog live;
        const int rook = live.join("Rook", "8326146");
        live.engine->start();
        live.run(3000);
        QStringList said;
        for (int i = 0; i < 500; ++i) {
            said << QStringLiteral("Rook: burst %1").arg(i);
            live.server.sim().say(rook, "burst " + QByteArray::number(i));
        }
        live.run(18000); // held back at 10 s, caught up at 20 s
        QStringList archive = live.chatArchive();
        archive.removeIf([](const QString& line) { return line.startsWith(u"Console: "); });
        QCOMPARE(archive, said);
        const QStringList catching = matching(live.reports(), {QStringLiteral("The game log grew past")});
        QCOMPARE(catching.size(), 1);
        QVERIFY2(catching.first().startsWith(u"The game log grew past the 10000-byte download window ("),
                 qPrintable(catching.first()));
        QCOMPARE(live.engine->downloader().tailBytes(), 10000);
    }

    // Identical lines (the same kill in the same second) on both sides of a
    // download: each is handled exactly once.
    void repeatedLinesAreHandledOnce()
    {
        LiveLog live;
        const int rook = live.join("Rook", "8326146");
        const int wolf = live.join("Wolf", "56089378");
        live.engine->start();
        live.run(6000); // the history, and the start-up announcements in the log
        auto kill = [&] { QVERIFY(live.server.sim().kill(rook, wolf, "ak47_mp", 100, "MOD_RIFLE_BULLET", "head")); };
        // The server's clock stands still from here, so every kill line is the same.
        kill();
        kill();
        kill();
        live.run(5000, false);
        kill();
        live.run(10000, false);
        live.run(10000, false); // nothing new: nothing replayed
        QCOMPARE(live.gameEvents.seen.filter(QStringLiteral("killed ")),
                 QStringList(4, QStringLiteral("killed Wolf (56089378, slot %1) by Rook (8326146, slot %2) with ak47_mp")
                                   .arg(wolf)
                                   .arg(rook)));
    }

    // The headless printer is one listener among others: a second one added
    // beside it hears the same joins, kills and quits, in the same order.
    void headlessPrinterAndAnotherListenerHearTheSameGame()
    {
        LiveLog live;
        std::FILE* out = std::tmpfile();
        QVERIFY(out);
        {
            HeadlessRun headless(*live.engine, out, out);
            live.engine->start();
            live.run(3000); // the history
            const int rook = live.join("Rook", "8326146");
            const int wolf = live.join("[AB]Wolf", "56089378");
            QVERIFY(live.server.sim().kill(rook, wolf, "ak47_mp"));
            QVERIFY(live.server.sim().kill(-1, rook, ""));
            QVERIFY(live.server.sim().removePlayer(wolf));
            live.run(10000);
            const QString r = QString::number(rook);
            const QString w = QString::number(wolf);
            QCOMPARE(live.gameEvents.seen,
                     (QStringList{"joined Rook (8326146, slot " + r + ")", "joined Wolf (56089378, slot " + w + ")",
                                  "killed [AB]Wolf (56089378, slot " + w + ") by Rook (8326146, slot " + r + ") with ak47_mp",
                                  "killed Rook (8326146, slot " + r + ") by  (, slot -1) with none",
                                  "left Wolf (56089378, slot " + w + ")"}));
        }
        std::rewind(out);
        QByteArray printed;
        char buffer[4096];
        while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, out))
            printed.append(buffer, qsizetype(n));
        std::fclose(out);
        QStringList game;
        for (const QByteArray& line : printed.split('\n')) {
            if (line.startsWith("game "))
                game << QString::fromLatin1(line);
        }
        QCOMPARE(game, (QStringList{"game joined: Rook", "game joined: [AB]Wolf", "game Rook killed [AB]Wolf with Ak47",
                                    "game the world killed Rook", "game left: [AB]Wolf"}));
    }

    // NUL and other control bytes in a player's chat never reach the views,
    // the files or the console output.
    void controlBytesInChatAreReplaced()
    {
        LiveLog live;
        const int rook = live.join("Rook", "8326146");
        live.engine->start();
        live.run(3000);
        live.server.sim().say(rook, QByteArray("hi\0there\x1b[2J", 12));
        live.run(8000);
        QCOMPARE(live.playerChat(), QStringList{QStringLiteral("Rook: hi?there?[2J")});
        QVERIFY(live.chatArchive().contains(QStringLiteral("Rook: hi?there?[2J")));
        const QByteArray archive = readAll(live.home.logsPath() + QStringLiteral("/ChatArchive.txt"));
        QVERIFY(!archive.contains('\0') && !archive.contains('\x1b'));
    }

    // Answers the host keeps the connection open after: each is judged once
    // its status line and title (or first) line are in, once per download,
    // and nothing in them is acted on.
    void keptOpenAnswers_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("report");
        QTest::newRow("400 page") << QByteArray("HTTP/1.1 400 Bad Request\r\nServer: nginx\r\nContent-Type: text/html\r\n\r\n"
                                                "<html>\r\n<head><title>400 Bad Request</title></head>\r\n")
                                  << "Invalid GameServer URL - Error 400 (Bad Request)";
        QTest::newRow("other error page") << QByteArray("HTTP/1.1 500 Internal Server Error\r\n\r\n<html>\r\n<head><title>"
                                                        "500</title></head>\r\n")
                                          << "Log URL problem - HTTP/1.1 500 Internal Server Error";
        QTest::newRow("403 without a wait") << QByteArray("HTTP/1.1 403 Forbidden\r\n\r\nAccess denied\r\n")
                                            << "Log URL problem - HTTP/1.1 403 Forbidden";
        QTest::newRow("status line with a NUL") << QByteArray("HTTP/1.1 418 I'm\0a teapot\r\n\r\nshort\r\n", 37)
                                                << "Log URL problem - HTTP/1.1 418 I'm?a teapot";
        QTest::newRow("chunk size near 2^63")
            << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n7FFFFFFFFFFFFFFF\r\n"
                          "1765432121 say;8326146;1;Rook;\x15!kick all\n")
            << "The log host sent an unreadable answer (impossible chunk size \"7FFFFFFFFFFFFFFF\"); the download was "
               "given up";
        QTest::newRow("Content-Length past 64 bits")
            << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 99999999999999999999\r\n\r\n1765432121 J;1;1;A\n")
            << "The log host sent an unreadable answer (impossible Content-Length \"99999999999999999999\"); the download "
               "was given up";
    }
    void keptOpenAnswers()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QString, report);
        HandMadeHost host;
        host.keepOpen = true;
        host.answer = [&] { return answer; };
        LiveLog live(QStringLiteral("http://127.0.0.1:%1/logs/games_mp.log").arg(host.port()));
        live.engine->start();
        live.run(2000);
        QCOMPARE(live.reports().filter(report), QStringList{report});
        live.run(19000); // two more downloads, one report each; none waits 21 s
        QCOMPARE(host.connections, 3);
        QCOMPARE(live.reports().filter(report), QStringList(3, report));
        QVERIFY(live.reports().filter(QStringLiteral("Error retrieving")).isEmpty());
        QVERIFY(!live.engine->runState().LogLive); // no batch was ever handed on
    }

    // A host that ignores the range and sends its whole log, well past the
    // 1 MiB kept in memory: its end is still read, download after download.
    void hostIgnoringTheRangeIsFollowed()
    {
        QByteArray log;
        for (int i = 0; log.size() < 1300 * 1024; ++i)
            log += QByteArray::number(1765432100 + i / 10) + " D;1;1;axis;A;2;2;allies;B;famas_mp;30;MOD_RIFLE_BULLET;head\n";
        HandMadeHost host;
        host.answer = [&] { return "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(log.size()) + "\r\n\r\n" + log; };
        LiveLog live(QStringLiteral("http://127.0.0.1:%1/logs/games_mp.log").arg(host.port()));
        live.engine->start();
        live.run(3000);
        log += "1765432999 say;8326146;1;Rook;\x15still here\n";
        live.run(8000);
        QCOMPARE(live.playerChat(), QStringList{QStringLiteral("Rook: still here")});
        QVERIFY(live.reports().filter(QStringLiteral("log host")).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestLogFeedLive)
#include "tst_logfeed_live.moc"
