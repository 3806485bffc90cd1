// The command-line tools beside a running instance: the real program runs
// headless against the simulated game server (in this process, real sockets,
// real time) on one database, and a second process changes a player's group;
// the running program answers that player's next command with the new group.

#include "app/PlayersCommand.h"
#include "gamesim/GameSimFixture.h"

#include "ToolFixture.h"

#include <QScopeGuard>

#include <csignal>

using namespace zentravo;
using namespace zentravo::test;
using gamesim::GameSimFixture;

namespace {

gamesim::Options realTimeServer()
{
    gamesim::Options options;
    options.mapSeconds = 3600; // no map change while the test runs
    return options;
}

} // namespace

class TestBesideRunning : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void setGroupSeenByTheRunningProgram_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::newRow("sqlite") << "sqlite";
        QTest::newRow("postgresql") << "postgresql";
    }
    void setGroupSeenByTheRunningProgram()
    {
        QFETCH(QString, engine);
        if (engine == u"postgresql" && testPostgresUrl().isEmpty())
            QSKIP("no PostgreSQL test server (scripts/postgres.sh)");
        EngineFixture fx(engine);
        QVERIFY2(fx.opened.ok, qPrintable(fx.opened.error));
        GameSimFixture server(realTimeServer());
        QVERIFY2(server.ok(), qPrintable(server.error()));
        QVERIFY(prepareToolHome(fx, server.sim().rconPort(), QString::fromLatin1(server.sim().password())));
        SettingsFile settings(fx.home() + QStringLiteral("/Data/Settings.txt"));
        // A log download every 2 s, so the test waits seconds, not tens of them.
        QVERIFY(settings.saveValue(QStringLiteral("Timeout"), QStringLiteral("2")));
        QVERIFY(settings.saveValue(QStringLiteral("Log URL"),
                                   QStringLiteral("http://127.0.0.1") + QString::fromLatin1(server.sim().logPath())));
        fx.db.close(); // from here on only the two programs use the database

        gamesim::PlayerSetup viper;
        viper.name = "Viper";
        viper.guid = "41414141";
        viper.ping = 50;
        const int slot = server.sim().joinPlayer(viper);
        QVERIFY(slot > 0);

        QProcess running;
        running.start(QStringLiteral(ZENTRAVO_BIN),
                      {QStringLiteral("--headless"), QStringLiteral("--home"), fx.home(), QStringLiteral("--log-host"),
                       QStringLiteral("127.0.0.1:%1").arg(server.sim().httpPort())});
        QByteArray out;
        QByteArray err;
        const auto cleanup = qScopeGuard([&] {
            if (running.state() != QProcess::NotRunning) {
                running.kill();
                running.waitForFinished();
            }
        });
        const auto saw = [&](const QByteArray& text) { return (out += running.readAllStandardOutput()).contains(text); };
        QTRY_VERIFY2_WITH_TIMEOUT(saw("You can now send commands"),
                                  (out + (err += running.readAllStandardError())).constData(), 15000);

        const QByteArray reply = "sent tell " + QByteArray::number(slot)
            + " PM: GUID: 41414141 NAME: Viper GROUP: "; // printed without its colour codes
        server.sim().say(slot, "!whoami");
        QTRY_VERIFY2_WITH_TIMEOUT(saw(reply + "Member [3]\n"), out.constData(), 10000);

        // The second program, while the first one runs on the same database.
        const ToolRun set = runTool({"setgroup", "--home", fx.home(), "41414141", "admin"});
        QCOMPARE(set.err, QString());
        QVERIFY2(set.out.startsWith(QStringLiteral("Set player 41414141 (\"Viper\", record 1) to group Admin, was "
                                                   "Member (the default group)\n")),
                 qPrintable(set.out));
        QCOMPARE(set.exitCode, 0);
        const ToolRun admins = runTool({"players", "--home", fx.home(), "--group", "Admin"});
        QCOMPARE(admins.exitCode, 0);
        QCOMPARE(admins.out.section(u'\n', 0, 0) + u'\n', playersHeader());
        QVERIFY2(admins.out.section(u'\n', 1).startsWith(QStringLiteral("1\tViper\tAdmin\t41414141\t")),
                 qPrintable(admins.out));
        QCOMPARE(admins.out.count(u'\n'), 2);

        server.sim().say(slot, "!WhoAmI");
        QTRY_VERIFY2_WITH_TIMEOUT(saw(reply + "Admin [1]\n"), out.constData(), 10000);
        QCOMPARE(out.count(reply), 2);

        ::kill(static_cast<pid_t>(running.processId()), SIGTERM);
        QSignalSpy finished(&running, &QProcess::finished);
        QVERIFY(running.state() == QProcess::NotRunning || finished.wait(20000));
        QCOMPARE(running.exitStatus(), QProcess::NormalExit);
        QCOMPARE(running.exitCode(), 0);
    }
};

QTEST_GUILESS_MAIN(TestBesideRunning)
#include "tst_beside_running.moc"
