// The setup wizard on the offscreen platform against the simulated game
// server and log host in this process: the check sequence as the operator
// sees it (progress lines, message boxes, the main button) and the whole
// [Server Settings] section it leaves behind.

#include "ui/SetupWizard.h"

#include "core/Config.h"
#include "engine/Engine.h"
#include "link/CommandQueue.h"

#include "gamesim/GameSimFixture.h"

#include "SettingsSection.h"
#include "TestSupport.h"
#include "VirtualClock.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QUdpSocket>

using namespace zentravo;
using namespace zentravo::test;
using gamesim::GameSimFixture;

namespace {

// A UDP port nothing listens on.
quint16 silentPort()
{
    // Binding to port 0 lets the system pick a free port. The socket closes when probe goes out of
    // scope, so the returned port has no listener.
    QUdpSocket probe;
    probe.bind(QHostAddress::LocalHost, 0);
    return probe.localPort();
}

// Presses the main button and lets the checks run: replies come over real
// loopback sockets, the pauses between queries pass on the virtual clock.
void runChecks(SetupWizard& wizard, VirtualClock& clock)
{
    ServerCheck& check = wizard.check();
    // The spy is attached before the click so that no stepChanged is lost.
    QSignalSpy steps(&check, &ServerCheck::stepChanged);
    QTest::mouseClick(wizard.mainButton(), Qt::LeftButton);
    qsizetype seen = 0;
    // seen counts the steps already handled. When no new step is pending, the loop waits up to 5
    // s; if nothing comes it returns quietly and leaves the failure to the comparisons that
    // follow.
    while (check.running()) {
        if (steps.size() == seen && !steps.wait(5000))
            return;
        for (; seen < steps.size(); ++seen) {
            const auto step = steps[seen][0].value<ServerCheck::Step>();
            // Only the two exclusion queries are preceded by a pause on the virtual clock. The
            // other steps wait for socket replies, which arrive without any clock step.
            if (step == ServerCheck::Step::MapExclusion || step == ServerCheck::Step::GametypeExclusion)
                clock.advance(ServerCheck::QueryPauseMs);
        }
    }
}

// A simulated server with map and gametype exclusions, a fresh home, and a first-run wizard on
// that home's Settings.txt.
struct Rig {
    GameSimFixture server;
    TestHome home;
    VirtualClock clock;
    ScriptedPrompts prompts;
    std::unique_ptr<SetupWizard> wizard;
    qsizetype heardBefore = 0;

    Rig()
    {
        // These exclusions come back later as "Default Maps = mp_array mp_cracked" and "Default
        // GMT = sd" in the saved section.
        server.sim().runCommand("playlist_excludeMap \"mp_array mp_cracked\"");
        server.sim().runCommand("playlist_excludeGametype sd");
        // The count of commands received so far, so that heard() lists only what arrives after
        // this point.
        heardBefore = server.sim().receivedCommands().size();
        wizard = std::make_unique<SetupWizard>(clock, prompts, home.settingsPath(), SetupWizard::Mode::FirstRun);
        wizard->show();
    }
    // Fields are found by object name, so the checks depend on the wizard keeping these names.
    QLineEdit* field(const char* name) { return wizard->findChild<QLineEdit*>(QLatin1String(name)); }
    QString logUrl(const char* path = "/logs/games_mp.log")
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(server.sim().httpPort()).arg(QLatin1String(path));
    }
    // The address is always loopback. The port parameter lets the failure tests aim at
    // silentPort() instead of the sim.
    void fill(const QString& name, quint16 port, const QString& password, const QString& url)
    {
        field("serverName")->setText(name);
        field("serverAddress")->setText(QStringLiteral("127.0.0.1"));
        field("serverPort")->setText(QString::number(port));
        field("rconPassword")->setText(password);
        field("logUrl")->setText(url);
    }
    void save() { runChecks(*wizard, clock); }

    // The command texts the sim received since the Rig was built, in order of arrival.
    QStringList heard()
    {
        QStringList lines;
        for (const auto& command : server.sim().receivedCommands().mid(heardBefore))
            lines << QString::fromLatin1(command.text);
        return lines;
    }
    // Each prompt shown, as "title: text", in the same form as the expected message strings.
    QStringList boxes()
    {
        QStringList all;
        for (const Prompt& p : prompts.asked)
            all << p.title + QStringLiteral(": ") + p.text;
        return all;
    }
};

} // namespace

class TestSetupWizard : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void opensWithTheStoredValues()
    {
        Rig rig;
        QVERIFY(rig.server.ok());
        QCOMPARE(rig.wizard->windowTitle(), QStringLiteral("Zentravo - Server Creation"));
        QCOMPARE(QStringList({rig.field("serverName")->text(), rig.field("serverAddress")->text(),
                              rig.field("serverPort")->text(), rig.field("rconPassword")->text(),
                              rig.field("logUrl")->text()}),
                 QStringList({"", "127.0.0.1", "3074", "", ""})); // FIRST shows as no name
        QCOMPARE(rig.field("rconPassword")->echoMode(), QLineEdit::Password);
        QCOMPARE(rig.wizard->mainButton()->text(), QStringLiteral("Save"));
        // A wizard in Normal mode on the same file differs here only in its window title.
        SetupWizard normal(rig.clock, rig.prompts, rig.home.settingsPath(), SetupWizard::Mode::Normal);
        QCOMPARE(normal.windowTitle(), QStringLiteral("Zentravo - Server Settings"));
    }

    void passesAndSaves()
    {
        Rig rig;
        QVERIFY(rig.server.ok());
        rig.fill(QStringLiteral("Friday TDM"), rig.server.sim().rconPort(), QStringLiteral("secret"), rig.logUrl());
        rig.save();
        // A successful run shows no message box at all.
        QCOMPARE(rig.boxes(), QStringList());
        QCOMPARE(rig.wizard->progressLines(),
                 QStringList({"Testing Connection...", "Connected to RCON... Sending Password", "RCON Login Success!",
                              "Server Name: Sim Server", "Checking Default Maps...", "Checking Gametypes...",
                              "Server Information Read!", "Checking Logs URL...", "Configuration complete!"}));
        // The wizard sends exactly these three commands to the sim, in this order.
        QCOMPARE(rig.heard(), QStringList({"serverinfo", "playlist_excludeMap", "playlist_excludeGametype"}));
        // The whole section is written. The host name comes from the server's serverinfo reply,
        // the display name from the field, and the default maps and gametype from the exclusions
        // set up in Rig.
        QCOMPARE(section(rig.home.settings(), "[Server Settings]"),
                 QStringList({"[Server Settings]", "Server IP = 127.0.0.1",
                              QStringLiteral("Server Port = %1").arg(rig.server.sim().rconPort()),
                              "Rcon Password = secret", "Server Host Name = Sim Server", "Server DName = Friday TDM",
                              "Log URL = " + rig.logUrl(), "Max Clients = 18", "Default Maps = mp_array mp_cracked",
                              "Default GMT = sd"}));
        // After success the main button turns into "Continue", and pressing it accepts the dialog.
        QCOMPARE(rig.wizard->mainButton()->text(), QStringLiteral("Continue"));
        QTest::mouseClick(rig.wizard->mainButton(), Qt::LeftButton);
        QCOMPARE(rig.wizard->result(), int(QDialog::Accepted));
    }

    // Every failure ends in one message box, the button back at "Save" and
    // the settings untouched.
    void failsWithNothingWritten_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("silentServer");
        // The "ftp" row is the one case with no progress line and no command sent: the URL is
        // refused before any connection, so value() on an empty progress list yields an empty
        // QString.
        QTest::addColumn<QString>("urlPath"); // "ftp": an address that is not http://
        QTest::addColumn<QStringList>("heard");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("lastLine");
        const QStringList all{"serverinfo", "playlist_excludeMap", "playlist_excludeGametype"};
        // With the wrong password only serverinfo reaches the sim before the run stops.
        QTest::newRow("wrong password") << "wrong" << false << "/logs/games_mp.log" << QStringList{"serverinfo"}
                                        << "Error: Invalid RCON Password!" << "Connected to RCON... Sending Password";
        QTest::newRow("unreachable server") << "secret" << true << "/logs/games_mp.log" << QStringList{}
                                            << "Error: Error connecting - please check server info or network connection!"
                                            << "Error timeout!";
        // All three commands are heard, so the log URL is checked only after the server queries
        // succeed.
        QTest::newRow("log path unknown to the host") << "secret" << false << "/logs/nothing.log" << all
                                                      << "Error: Invalid GameServer Log URL!"
                                                      << "Invalid GameServer URL - please fix!";
        QTest::newRow("not http") << "secret" << false << "ftp" << QStringList{}
                                  << "Invalid URL: Check GameServer Log URL!" << QString();
    }
    void failsWithNothingWritten()
    {
        QFETCH(QString, password);
        QFETCH(bool, silentServer);
        QFETCH(QString, urlPath);
        QFETCH(QStringList, heard);
        QFETCH(QString, box);
        QFETCH(QString, lastLine);
        Rig rig;
        QVERIFY(rig.server.ok());
        const QString url = urlPath == u"ftp" ? QStringLiteral("ftp://127.0.0.1/logs/games_mp.log")
                                              : rig.logUrl(urlPath.toLatin1().constData());
        rig.fill(QStringLiteral("Friday TDM"), silentServer ? silentPort() : rig.server.sim().rconPort(), password, url);
        // No reply ever comes from a silent port, so runChecks would hang. Instead the test
        // clicks, sees "Cancel" while the check runs, steps the clock to 1 ms before TimeoutMs to
        // show that no box has appeared yet, and then lets the final millisecond fire the
        // time-out.
        if (silentServer) {
            QTest::mouseClick(rig.wizard->mainButton(), Qt::LeftButton);
            QCOMPARE(rig.wizard->mainButton()->text(), QStringLiteral("Cancel"));
            rig.clock.advance(ServerCheck::TimeoutMs - 1);
            QVERIFY(rig.prompts.asked.isEmpty());
            rig.clock.advance(1);
        } else {
            rig.save();
        }
        QCOMPARE(rig.boxes(), QStringList{box});
        QCOMPARE(rig.wizard->progressLines().value(rig.wizard->progressLines().size() - 1), lastLine);
        QCOMPARE(rig.heard(), heard);
        QCOMPARE(rig.wizard->mainButton()->text(), QStringLiteral("Save"));
        // ShippedServerSettings is the section as it is first installed, so this comparison shows
        // that nothing was written.
        QCOMPARE(section(rig.home.settings(), "[Server Settings]"), ShippedServerSettings);
    }

    void cancelStopsTheChecks()
    {
        Rig rig;
        QVERIFY(rig.server.ok());
        rig.fill(QStringLiteral("Friday TDM"), silentPort(), QStringLiteral("secret"), rig.logUrl());
        QTest::mouseClick(rig.wizard->mainButton(), Qt::LeftButton);
        // The second click on the "Cancel" button stops the check before any reply or time-out.
        QTest::mouseClick(rig.wizard->mainButton(), Qt::LeftButton);
        QCOMPARE(rig.wizard->mainButton()->text(), QStringLiteral("Save"));
        QCOMPARE(rig.wizard->check().step(), ServerCheck::Step::Idle);
        rig.clock.advance(ServerCheck::TimeoutMs); // the time-out went with the checks
        QVERIFY(rig.prompts.asked.isEmpty());
        QCOMPARE(section(rig.home.settings(), "[Server Settings]"), ShippedServerSettings);
    }

    // From the running program's menu: the command queue rests while the
    // wizard is open and runs again afterwards; saved settings are loaded.
    void fromTheMenu_data()
    {
        QTest::addColumn<bool>("save");
        QTest::newRow("saved, then Continue") << true;
        QTest::newRow("closed") << false;
    }
    // The wizard opens modally inside openFromMenu, so its fields are filled from a zero-delay
    // timer that runs inside that modal loop and finds the wizard as the active modal widget.
    void fromTheMenu()
    {
        QFETCH(bool, save);
        GameSimFixture server;
        QVERIFY(server.ok());
        TestHome home;
        home.setLine("Server DName", "Server DName = Old Name");
        home.setLine("Server Host Name", "Server Host Name = Old Host");
        VirtualClock clock;
        ScriptedPrompts prompts;
        Engine engine(clock, prompts, home.path());
        engine.start();
        clock.advance(1);
        QVERIFY(engine.queue().isRunning());
        const QString url = QStringLiteral("http://127.0.0.1:%1/logs/games_mp.log").arg(server.sim().httpPort());
        bool queueRestedWhileOpen = false;
        QTimer::singleShot(0, this, [&] {
            auto* wizard = qobject_cast<SetupWizard*>(QApplication::activeModalWidget());
            // If no wizard is found, queueRestedWhileOpen stays false and the check after
            // openFromMenu fails.
            if (!wizard)
                return;
            queueRestedWhileOpen = !engine.queue().isRunning();
            if (!save) {
                wizard->reject();
                return;
            }
            // Only port, password and URL are set, so the name field keeps the loaded "Old Name".
            // That is why DisplayName is "Old Name" in both rows.
            wizard->findChild<QLineEdit*>(QStringLiteral("serverPort"))->setText(QString::number(server.sim().rconPort()));
            wizard->findChild<QLineEdit*>(QStringLiteral("rconPassword"))->setText(QStringLiteral("secret"));
            wizard->findChild<QLineEdit*>(QStringLiteral("logUrl"))->setText(url);
            runChecks(*wizard, clock);
            QTest::mouseClick(wizard->mainButton(), Qt::LeftButton); // Continue
        });
        // openFromMenu returns true only when the settings were saved and Continue was pressed. A
        // rejected wizard returns false.
        QCOMPARE(SetupWizard::openFromMenu(engine, nullptr), save);
        QVERIFY(queueRestedWhileOpen);
        QVERIFY(engine.queue().isRunning());
        // ServerName is replaced by the server's reply only when the saved settings are loaded
        // back into the engine.
        QCOMPARE(engine.config().ServerName, save ? QStringLiteral("Sim Server") : QStringLiteral("Old Host"));
        QCOMPARE(engine.config().DisplayName, QStringLiteral("Old Name"));
    }
};

QTEST_MAIN(TestSetupWizard)
#include "tst_setupwizard.moc"
