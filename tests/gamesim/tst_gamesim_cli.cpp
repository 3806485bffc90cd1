// The zentravo-gamesim program as a child process: its announcement lines,
// a live RCON answer, and a clean end on SIGINT and SIGTERM.

#include "gamesim/RconServer.h"

#include <QNetworkDatagram>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QUdpSocket>

#include <csignal>

using namespace zentravo::gamesim;

// Each test starts the built program as a child process from the GAMESIM_EXE path, so it checks
// the command line, the printed lines and the exit code rather than calls into the library.
class TestGameSimCli : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The main test runs once for each row, so SIGTERM and SIGINT must each end the program with
    // exit code 0.
    void announcesItselfAndEndsCleanly_data()
    {
        QTest::addColumn<int>("signalNumber");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
    }

    void announcesItselfAndEndsCleanly()
    {
        QFETCH(int, signalNumber);
        QProcess process;
        process.start(QStringLiteral(GAMESIM_EXE),
                      {"--password", "pw", "--slots", "12", "--hostname", "^1My ^7Server", "--bots", "2"});
        QVERIFY(process.waitForStarted());
        QByteArray out;
        // Standard output is read again on each retry and appended until three line feeds have
        // arrived, because the child writes on its own schedule and a single read can return a
        // partial announcement; the test fails after five seconds.
        QTRY_VERIFY_WITH_TIMEOUT((out += process.readAllStandardOutput()).count('\n') >= 3, 5000);

        const QList<QByteArray> lines = out.split('\n');
        // The program picks its own three ports, so they are captured rather than fixed, and the
        // next two lines must repeat the captured RCON and HTTP ports.
        const QRegularExpression ready(
            QStringLiteral("^ready rcon=(\\d+) http=(\\d+) control=(\\d+) log=/logs/games_mp\\.log$"));
        const QRegularExpressionMatch m = ready.match(QString::fromLatin1(lines[0]));
        QVERIFY2(m.hasMatch(), lines[0].constData());
        const QByteArray rcon = m.captured(1).toLatin1();
        const QByteArray http = m.captured(2).toLatin1();
        QVERIFY(rcon.toInt() > 0 && http.toInt() > 0 && m.captured(3).toInt() > 0);
        // The hostname "^1My ^7Server" must come back as "My Server" in double quotes, with the
        // caret colour codes removed.
        QCOMPARE(lines[1], "configure: --server 127.0.0.1:" + rcon
                               + " --password pw --log-url http://127.0.0.1/logs/games_mp.log --slots 12"
                                 " --name \"My Server\"");
        QCOMPARE(lines[2], "log-host 127.0.0.1:" + http);

        // It really serves on the announced port.
        QUdpSocket socket;
        // The length is given as 21 because the zero byte would otherwise end the literal early: 4
        // marker bytes, the zero byte, "pw", a blank and the 13 letters of "sv_maxclients" make
        // 21.
        socket.writeDatagram(QByteArray("\xff\xff\xff\xff\x00pw sv_maxclients", 21), QHostAddress::LocalHost,
                             quint16(rcon.toInt()));
        QTRY_VERIFY_WITH_TIMEOUT(socket.hasPendingDatagrams(), 3000);
        // The reported value of 12 comes from the --slots option, which shows that the option
        // reached the running server.
        QCOMPARE(socket.receiveDatagram().data(),
                 rconReplyHeader() + "\"sv_maxclients\" is: \"12^7\" default: \"18^7\"\n");

        ::kill(pid_t(process.processId()), signalNumber);
        // Five seconds allow the signal handler to shut the servers down before the exit status
        // and code are checked.
        QVERIFY(process.waitForFinished(5000));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 0);
    }

    // Each row breaks one option rule: a port above 65535, a word where a number belongs, a GUID
    // with a letter, and a scenario file that does not exist.
    void refusesBadOptions_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("port out of range") << QStringList{"--rcon-port", "70000"};
        QTest::newRow("not a number") << QStringList{"--bots", "many"};
        QTest::newRow("admin GUID not digits") << QStringList{"--admin-guid", "31x5"};
        QTest::newRow("missing scenario") << QStringList{"--scenario", "/nonexistent/scenario.txt"};
    }

    void refusesBadOptions()
    {
        QFETCH(QStringList, arguments);
        QProcess process;
        process.start(QStringLiteral(GAMESIM_EXE), arguments);
        QVERIFY(process.waitForFinished(5000));
        QVERIFY(process.exitCode() != 0);
        // A refused start must not print the "ready" line, so a caller waiting for it never sees a
        // half-started server.
        QVERIFY(!process.readAllStandardOutput().startsWith("ready"));
        QVERIFY(!process.readAllStandardError().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestGameSimCli)
#include "tst_gamesim_cli.moc"
