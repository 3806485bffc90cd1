// "zentravo setup": the real binary, its answers piped to standard input,
// against the simulated game server and log host in this process: what the
// server received, what the tool said, and the whole [Server Settings]
// section afterwards.

#include "gamesim/GameSimFixture.h"

#include "ToolFixture.h"

#include "SettingsSection.h"
#include "TestSupport.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTest>

using namespace zentravo;
using namespace zentravo::test;
using gamesim::GameSimFixture;

namespace {

// The answers are piped to standard input, one line each, in prompt order: name, IP, port,
// password, log URL.
ToolRun runSetup(const QString& home, const QByteArray& input, const QStringList& more = {})
{
    return runTool(QStringList{QStringLiteral("setup"), QStringLiteral("--home"), home} + more, input);
}

} // namespace

class TestSetup : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void checksThenSaves_data()
    {
        QTest::addColumn<QByteArray>("answers"); // {rcon} and {http} stand for the simulator's ports
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QStringList>("received");
        QTest::addColumn<QString>("err");
        // An empty block means the shipped [Server Settings] section, left as it was.
        QTest::addColumn<QStringList>("block"); // empty: the shipped block, untouched
        QTest::addColumn<QStringList>("more");  // further arguments
        // The commands a full check sends, in this order.
        const QStringList all{"serverinfo", "playlist_excludeMap", "playlist_excludeGametype"};
        const QByteArray url = "http://127.0.0.1:{http}/logs/games_mp.log";
        // The host name comes from the server (Sim Server); the maps and game type are the ones
        // checksThenSaves sets on the simulator.
        QTest::newRow("checked and saved")
            << "Friday TDM\n127.0.0.1\n{rcon}\nsecret\n" + url + "\n" << 0 << all << QString()
            << QStringList{"[Server Settings]", "Server IP = 127.0.0.1", "Server Port = {rcon}",
                           "Rcon Password = secret", "Server Host Name = Sim Server", "Server DName = Friday TDM",
                           "Log URL = " + QString::fromLatin1(url), "Max Clients = 18",
                           "Default Maps = mp_array mp_cracked", "Default GMT = sd"}
            << QStringList{};
        // The provider's address, the log fetched from the simulator instead.
        QTest::newRow("log host given")
            << QByteArray("Friday TDM\n127.0.0.1\n{rcon}\nsecret\nhttp://127.0.0.1/logs/games_mp.log\n") << 0 << all
            << QString()
            << QStringList{"[Server Settings]", "Server IP = 127.0.0.1", "Server Port = {rcon}",
                           "Rcon Password = secret", "Server Host Name = Sim Server", "Server DName = Friday TDM",
                           "Log URL = http://127.0.0.1/logs/games_mp.log", "Max Clients = 18",
                           "Default Maps = mp_array mp_cracked", "Default GMT = sd"}
            << QStringList{"--log-host", "127.0.0.1:{http}"};
        // With a wrong password, only serverinfo is sent before the tool stops.
        QTest::newRow("wrong password")
            << "Friday TDM\n127.0.0.1\n{rcon}\nwrong\n" + url + "\n" << 2 << QStringList{"serverinfo"}
            << QStringLiteral("zentravo setup: Error: Invalid RCON Password! Nothing was written.\n") << QStringList{} << QStringList{};
        // All three commands are sent; only fetching this log path from the simulated host fails.
        QTest::newRow("log path the host does not know")
            << QByteArray("Friday TDM\n127.0.0.1\n{rcon}\nsecret\nhttp://127.0.0.1:{http}/logs/other.log\n") << 2 << all
            << QStringLiteral("zentravo setup: Error: Invalid GameServer Log URL! Nothing was written.\n") << QStringList{} << QStringList{};
        // The URL scheme is checked before any traffic, so the server receives nothing.
        QTest::newRow("not http: refused before any traffic")
            << QByteArray("Friday TDM\n127.0.0.1\n{rcon}\nsecret\nftp://127.0.0.1/logs/games_mp.log\n") << 2 << QStringList{}
            << QStringLiteral("zentravo setup: Invalid URL: Check GameServer Log URL! Nothing was written.\n") << QStringList{} << QStringList{};
        // The input ends after one empty line, so every later answer is missing, and the empty log
        // URL is refused.
        QTest::newRow("input ends early: the name stays unset")
            << QByteArray("\n") << 2 << QStringList{}
            << QStringLiteral("zentravo setup: Invalid URL: Check GameServer Log URL! Nothing was written.\n") << QStringList{} << QStringList{};
    }
    void checksThenSaves()
    {
        QFETCH(QByteArray, answers);
        QFETCH(int, exitCode);
        QFETCH(QStringList, received);
        QFETCH(QString, err);
        QFETCH(QStringList, block);
        QFETCH(QStringList, more);
        GameSimFixture server;
        QVERIFY2(server.ok(), qPrintable(server.error()));
        // These set the excluded maps and game type that the saved block expects as Default Maps
        // and Default GMT.
        server.sim().runCommand("playlist_excludeMap \"mp_array mp_cracked\"");
        server.sim().runCommand("playlist_excludeGametype sd");
        // The received commands are counted here, so only the ones the tool sends are compared
        // below.
        const qsizetype before = server.sim().receivedCommands().size();
        TestHome home;
        const QByteArray rcon = QByteArray::number(server.sim().rconPort());
        const QByteArray http = QByteArray::number(server.sim().httpPort());
        answers.replace("{rcon}", rcon).replace("{http}", http);

        // Only --log-host needs the HTTP port filled in.
        for (QString& arg : more)
            arg.replace(QStringLiteral("{http}"), QString::fromLatin1(http));
        const ToolRun run = runSetup(home.path(), answers, more);
        QCOMPARE(run.err, err);
        QCOMPARE(run.exitCode, exitCode);
        QStringList heard;
        for (const auto& command : server.sim().receivedCommands().mid(before))
            heard << QString::fromLatin1(command.text);
        QCOMPARE(heard, received);
        for (QString& line : block)
            line.replace(QStringLiteral("{rcon}"), QString::fromLatin1(rcon)).replace(QStringLiteral("{http}"), QString::fromLatin1(http));
        // An empty block compares with ShippedServerSettings; a failed run must leave the section
        // as shipped.
        QCOMPARE(section(home.settings(), "[Server Settings]"), block.isEmpty() ? ShippedServerSettings : block);
    }

    // The progress a successful run prints (an unranked server is taken,
    // with the warning), and a second run that keeps every stored value by
    // empty answers.
    void storedValuesAreTheDefaults()
    {
        gamesim::Options unranked = GameSimFixture::testOptions();
        // A server with ranked set to 0 makes the tool print the ranked-server warning but still
        // accept the server.
        unranked.ranked = 0;
        GameSimFixture server(unranked);
        QVERIFY(server.ok());
        TestHome home;
        const QByteArray rcon = QByteArray::number(server.sim().rconPort());
        const QByteArray url = "http://127.0.0.1:" + QByteArray::number(server.sim().httpPort()) + "/logs/games_mp.log";
        const ToolRun first = runSetup(home.path(), "Friday TDM\n127.0.0.1\n" + rcon + "\nsecret\n" + url + "\n");
        QCOMPARE(first.exitCode, 0);
        // The prompts have no newlines because the answers come from a pipe; Port [3074] is the
        // default it offers on a first run.
        QCOMPARE(first.out,
                 "Server Name: Ip [127.0.0.1]: Port [3074]: Rcon Password: Log File URL: "
                 "Testing Connection...\n"
                 "Connected to RCON... Sending Password\n"
                 "RCON Login Success!\n"
                 "Server Name: Sim Server\n"
                 "! Warning this mod has only been tested on ranked servers!\n"
                 "Checking Default Maps...\n"
                 "Checking Gametypes...\n"
                 "Server Information Read!\n"
                 "Checking Logs URL...\n"
                 "Configuration complete!\n"
                 "Saved the server Sim Server (127.0.0.1:" + QString::fromLatin1(rcon) + ") in " + home.settingsPath() + "\n");
        const QByteArray saved = home.settings();

        // Five empty answers, one per prompt, each keep the stored value.
        const ToolRun second = runSetup(home.path(), "\n\n\n\n\n");
        QCOMPARE(second.err, QString());
        QCOMPARE(second.exitCode, 0);
        // The prompts now offer the stored values; the password appears only as [keep].
        QVERIFY(second.out.startsWith("Server Name [Friday TDM]: Ip [127.0.0.1]: Port [" + QString::fromLatin1(rcon)
                                      + "]: Rcon Password [keep]: Log File URL [" + QString::fromLatin1(url) + "]: "));
        // The settings file must be byte-identical to what the first run saved.
        QCOMPARE(home.settings(), saved);
    }
};

QTEST_MAIN(TestSetup)
#include "tst_setup.moc"
