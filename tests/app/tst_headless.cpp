/*
 * Tests the program's command line and its headless mode. parseRunOptions and consoleLine are
 * checked in process. Every other test starts the real binary with chosen arguments, environment
 * and test home, then compares its exit code, standard output, standard error and the files it
 * left behind. The expected exit codes are 0 for a normal end, 1 for refused arguments or a
 * missing display, 2 for an error that stops a run, and 3 for an installation that still needs
 * configure.
 */
#include "app/ConsoleLine.h"
#include "app/Options.h"

#include "TestSupport.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <csignal>

#include <sys/stat.h>

using namespace zentravo;
using namespace zentravo::test;

namespace {

// Output is kept as raw bytes so it can be compared byte for byte with the expected text.
struct Run {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Blocks this thread while waiting, which is enough here since no in-process server has to answer;
// a run still going after 30 s is killed.
Run runTool(const QStringList& args, const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(ZENTRAVO_BIN), args);
    Run run;
    if (!process.waitForFinished(30000))
        process.kill();
    // A crash or kill is reported as -1 rather than as an exit code.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

// A complete configure command line. One test edits the value after --slots in place, so each
// value must directly follow its flag.
QStringList configureArgs(const QString& home)
{
    return {QStringLiteral("configure"), QStringLiteral("--home"), home, QStringLiteral("--server"),
            QStringLiteral("127.0.0.1:9"), QStringLiteral("--password"), QStringLiteral("secret"),
            QStringLiteral("--log-url"), QStringLiteral("http://127.0.0.1/games_mp.log"), QStringLiteral("--slots"),
            QStringLiteral("18"), QStringLiteral("--name"), QStringLiteral("Test Server")};
}

} // namespace

class TestHeadless : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void commandLine_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("headless");
        QTest::addColumn<QString>("home");
        QTest::addColumn<QString>("logHost");
        QTest::addColumn<int>("logPort");
        QTest::addColumn<bool>("valid");
        // Without --log-host, the host stays empty and the port reads 80.
        QTest::newRow("defaults") << QStringList{} << false << "" << "" << 80 << true;
        QTest::newRow("all options") << QStringList{"--headless", "--home", "/srv/z", "--log-host", "127.0.0.1:8080"}
                                     << true << "/srv/z" << "127.0.0.1" << 8080 << true;
        QTest::newRow("host without port") << QStringList{"--log-host", "logs.example"} << false << "" << "logs.example" << 80 << true;
        // Port 0 is refused, which makes the whole parse invalid.
        QTest::newRow("bad port") << QStringList{"--log-host", "h:0"} << false << "" << "" << 80 << false;
        // A flag missing its value is an error, not an empty value.
        QTest::newRow("missing value") << QStringList{"--home"} << false << "" << "" << 80 << false;
        QTest::newRow("unknown") << QStringList{"--window"} << false << "" << "" << 80 << false;
    }
    void commandLine()
    {
        QFETCH(QStringList, args);
        QFETCH(bool, headless);
        QFETCH(QString, home);
        QFETCH(QString, logHost);
        QFETCH(int, logPort);
        QFETCH(bool, valid);
        const RunOptions options = parseRunOptions(args);
        // An empty error means the row is valid, and the parsed fields are only checked for valid
        // rows.
        QCOMPARE(options.error.isEmpty(), valid);
        if (!valid)
            return;
        QCOMPARE(options.headless, headless);
        QCOMPARE(options.home, home);
        QCOMPARE(options.logHost, logHost);
        QCOMPARE(int(options.logPort), logPort);
    }

    // Every report is one line of plain text; for the journal it carries its priority.
    void consoleLines_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Severity>("severity");
        QTest::addColumn<bool>("journal");
        QTest::addColumn<QByteArray>("line");
        // Outside the journal, the severity adds no prefix.
        QTest::newRow("terminal") << "[21:30:01] Read Config File" << Severity::Error << false
                                  << QByteArray("[21:30:01] Read Config File\n");
        // Journal prefixes are syslog priorities: <3> error, <4> warning, <5> notice and <6> info.
        QTest::newRow("journal error") << "Critical Error!" << Severity::Error << true << QByteArray("<3>Critical Error!\n");
        QTest::newRow("journal warning") << "timeout" << Severity::Warning << true << QByteArray("<4>timeout\n");
        QTest::newRow("journal notice") << "banned" << Severity::Notice << true << QByteArray("<5>banned\n");
        QTest::newRow("journal info") << "chat hi" << Severity::Info << true << QByteArray("<6>chat hi\n");
        // Only a ^ followed by a digit up to 7 is a colour code: ^1 and ^7 are removed, while ^8,
        // ^9 and a final ^ stay.
        QTest::newRow("colour codes") << "^1Friday ^7Night^8 ^9TDM^" << Severity::Info << false
                                      << QByteArray("Friday Night^8 ^9TDM^\n");
        // CRLF lines are joined with " | ", blank and space-only lines are dropped, and colour
        // codes are stripped inside the lines too.
        QTest::newRow("console reply") << "Command Executed\r\n\"sv_hostname\" is: \"^1X^7\"\r\n\r\n  \r\nlast\r\n"
                                       << Severity::Info << true
                                       << QByteArray("<6>Command Executed | \"sv_hostname\" is: \"X\" | last\n");
        // A lone CR and a lone LF each end a line.
        QTest::newRow("bare line ends") << "one\rtwo\nthree" << Severity::Info << false
                                        << QByteArray("one | two | three\n");
        // The literals are split because a hex escape swallows every hex digit after it, and b and
        // d are hex digits. Each control character, ESC included, prints as ?.
        QTest::newRow("control characters") << "a\x07" "b\x1b[31mc\x1f" "d" << Severity::Warning << true
                                            << QByteArray("<4>a?b?[31mc?d\n");
        // Text beyond Latin-1 passes through unchanged as UTF-8.
        QTest::newRow("not Latin-1") << QString::fromUtf8("Sp\xc3\xa4tz \xe2\x82\xac") << Severity::Info << false
                                     << QByteArray("Sp\xc3\xa4tz \xe2\x82\xac\n");
    }
    void consoleLines()
    {
        QFETCH(QString, text);
        QFETCH(Severity, severity);
        QFETCH(bool, journal);
        QFETCH(QByteArray, line);
        QCOMPARE(consoleLine(text, severity, journal), line);
    }

    void helpVersionAndBadArguments()
    {
        const Run help = runTool({QStringLiteral("--help")});
        QCOMPARE(help.exitCode, 0);
        // The help text names both the headless run options and the configure command.
        QVERIFY(help.out.contains("--log-host HOST[:PORT]"));
        QVERIFY(help.out.contains("zentravo configure"));
        const Run version = runTool({QStringLiteral("--version")});
        QCOMPARE(version.exitCode, 0);
        QCOMPARE(version.out, QByteArray("zentravo 0.5.1\n"));
        const Run bad = runTool({QStringLiteral("--bogus")});
        // An unknown option exits with 1 and is named on standard error.
        QCOMPARE(bad.exitCode, 1);
        QVERIFY(bad.err.contains("--bogus"));
    }

    // Cases that end before anything runs, each with its message.
    void refusedBeforeRunning_data()
    {
        QTest::addColumn<QStringList>("args"); // HOME stands for a folder that must stay uncreated
        QTest::addColumn<QStringList>("env");  // NAME=value, or NAME= to remove it
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QByteArray>("out");
        QTest::addColumn<QByteArray>("err"); // contained in standard error; empty: nothing there
        // Clearing all three variables leaves Qt no display to use, so a window run must refuse to
        // start.
        const QStringList noDisplay{"DISPLAY=", "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM="};
        const QByteArray hint = "zentravo: no display found (neither DISPLAY nor WAYLAND_DISPLAY is usable), so the "
                                "window cannot open.\nRun without a window with: zentravo --headless\n";
        QTest::newRow("configure --help") << QStringList{"configure", "--help"} << QStringList{} << 0
                                          << configureUsageText().toLocal8Bit() << QByteArray();
        QTest::newRow("empty home") << QStringList{"--headless", "--home", ""} << QStringList{} << 1 << QByteArray()
                                    << QByteArray("zentravo: --home needs a folder, not an empty name\n");
        QTest::newRow("window without a display") << QStringList{"--home", "HOME"} << noDisplay << 1 << QByteArray() << hint;
        // DISPLAY is set but names a display the test expects to be unreachable, and the same hint
        // must come out.
        QTest::newRow("display that cannot be reached")
            << QStringList{"--home", "HOME"} << (QStringList(noDisplay) << "DISPLAY=:97") << 1 << QByteArray() << hint;
    }
    void refusedBeforeRunning()
    {
        QFETCH(QStringList, args);
        QFETCH(QStringList, env);
        QFETCH(int, exitCode);
        QFETCH(QByteArray, out);
        QFETCH(QByteArray, err);
        QTemporaryDir dir;
        const QString home = dir.path() + QStringLiteral("/home");
        // The pattern is anchored, so only an argument that is exactly HOME becomes the path
        // inside the temporary folder.
        args.replaceInStrings(QRegularExpression(QStringLiteral("^HOME$")), home);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Points the default home into the temporary folder, so the final check also catches a
        // default folder being created.
        environment.insert(QStringLiteral("XDG_DATA_HOME"), dir.path() + QStringLiteral("/data")); // the default folder
        for (const QString& entry : env) {
            const QString name = entry.section(u'=', 0, 0);
            const QString value = entry.section(u'=', 1);
            // An entry written as NAME= removes the variable instead of setting it to an empty
            // value.
            if (value.isEmpty())
                environment.remove(name);
            else
                environment.insert(name, value);
        }
        const Run run = runTool(args, environment);
        QCOMPARE(run.exitCode, exitCode);
        QCOMPARE(run.out, out);
        if (err.isEmpty())
            QCOMPARE(run.err, QByteArray());
        else
            QVERIFY2(run.err.contains(err), run.err.constData());
        // A refused run leaves the temporary folder empty: neither the given home nor the default
        // one was created.
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    }

    // A settings file converted to LF line ends is still the unconfigured one.
    void foreignLineEndsStillAskToBeConfigured()
    {
        QByteArray lf = shippedSettings();
        // The shipped file has CRLF line ends, and a copy with only LF ends must still be
        // recognised as unconfigured.
        lf.replace("\r\n", "\n");
        TestHome home(lf);
        const Run run = runTool({QStringLiteral("--headless"), QStringLiteral("--home"), home.path()});
        QCOMPARE(run.exitCode, 3);
        QCOMPARE(run.err, configureHint(home.path()).toLocal8Bit());
        // The run leaves the file byte for byte as it was, LF ends included.
        QCOMPARE(home.settings(), lf);
    }

    void freshHomeAsksToBeConfigured()
    {
        QTemporaryDir dir;
        // The folder does not exist yet, so the run has to create the installation itself.
        const QString home = dir.path() + QStringLiteral("/new");
        const Run run = runTool({QStringLiteral("--headless"), QStringLiteral("--home"), home});
        QCOMPARE(run.exitCode, 3);
        QVERIFY(run.out.contains("Created a new installation"));
        QVERIFY(run.err.contains("zentravo configure --home " + home.toLocal8Bit()));
        // The new home holds the shipped settings and a Logs folder, yet the run still exits with
        // 3 to ask for configure.
        QCOMPARE(readAll(home + QStringLiteral("/Data/Settings.txt")), shippedSettings());
        QVERIFY(QFileInfo(home + QStringLiteral("/Logs")).isDir());
    }

    void configureRejectsBadArgumentsAndKeepsTheFile()
    {
        TestHome home;
        QStringList args = configureArgs(home.path());
        // A value of 0 for --slots is refused, so configure must exit with 1 and name the flag.
        args[args.indexOf(QStringLiteral("--slots")) + 1] = QStringLiteral("0");
        const Run run = runTool(args);
        QCOMPARE(run.exitCode, 1);
        QVERIFY(run.err.contains("--slots"));
        // A refused configure writes nothing to the settings file.
        QCOMPARE(home.settings(), shippedSettings());
    }

    void configuredRunStartsAndStopsOnSigterm()
    {
        TestHome home;
        QCOMPARE(runTool(configureArgs(home.path())).exitCode, 0);

        QProcess process;
        process.start(QStringLiteral(ZENTRAVO_BIN), {QStringLiteral("--headless"), QStringLiteral("--home"), home.path(),
                                                     QStringLiteral("--log-host"), QStringLiteral("127.0.0.1:9")});
        QByteArray out;
        // readAll drains the pipe, so output is gathered across QTRY's polls before it is
        // searched.
        QTRY_VERIFY_WITH_TIMEOUT((out += process.readAllStandardOutput()).contains("Zentravo 0.5.1 Initalized"), 20000);
        ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
        // The SIGTERM sent just above asks for an orderly shutdown, which must end with exit code
        // 0.
        QVERIFY(process.waitForFinished(20000));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 0);
        out += process.readAllStandardOutput();
        // Output read before and after the exit is counted together.
        QCOMPARE(out.count("Shutting down..."), 2);

        const QByteArray log = home.serverLog();
        // The server log writes its lines with CRLF ends.
        QVERIFY(log.contains("] Read Config File\r\n"));
        QVERIFY(log.contains("] Zentravo 0.5.1 Initalized\r\n"));
        // The shut-down wrote the groups back as they were loaded.
        const QByteArray settings = home.settings();
        QVERIFY(settings.contains("\r\nGroups = Admin;Moderator;Member\r\n"));
        QVERIFY(settings.contains("\r\nServer DName = Test Server\r\n"));
    }

    void unusableDatabaseEndsHeadlessRun()
    {
        TestHome home;
        QCOMPARE(runTool(configureArgs(home.path())).exitCode, 0);
        // The explicit length of 20 keeps the embedded NUL bytes in the literal, and 2000 zero
        // bytes follow it.
        const QByteArray jet = QByteArray("\x00\x01\x00\x00Standard Jet DB\x00", 20) + QByteArray(2000, '\0');
        writeAll(home.path() + QStringLiteral("/Data/players.mdb"), jet);
        QByteArray settings = home.settings();
        // Points Datapath at this file instead of the SQLite database written by configure.
        settings.replace("Datapath = Data\\playerdb.sqlite", "Datapath = Data\\players.mdb");
        home.setSettings(settings);
        const Run run = runTool({QStringLiteral("--headless"), QStringLiteral("--home"), home.path()});
        // A database that cannot be used stops the headless run with exit code 2.
        QCOMPARE(run.exitCode, 2);
        QVERIFY(run.err.contains("critical error:"));
        QVERIFY(run.err.contains("Error Loading Database!"));
        QCOMPARE(readAll(home.path() + QStringLiteral("/Data/players.mdb")), jet); // never touched
    }

    // Under systemd the output stream is named in JOURNAL_STREAM: lines carry
    // their priority there, and only there (an output redirected elsewhere
    // inherits the variable but is not the journal).
    void journalPrioritiesOnlyOnTheJournalStream_data()
    {
        QTest::addColumn<bool>("journal");
        QTest::newRow("the journal") << true;
        QTest::newRow("redirected") << false;
    }
    void journalPrioritiesOnlyOnTheJournalStream()
    {
        QFETCH(bool, journal);
        TestHome home;
        QCOMPARE(runTool(configureArgs(home.path())).exitCode, 0);
        QByteArray broken = home.settings();
        // Deleting this line makes the settings file unreadable, which ends the run as a critical
        // error.
        broken.replace("Console Time = 100\r\n", "");
        home.setSettings(broken);
        const QString outPath = home.path() + QStringLiteral("/out.txt");
        // The file must exist before stat so that its device and inode numbers are known.
        QVERIFY(writeAll(outPath, {}));
        struct stat info {};
        QCOMPARE(::stat(QFile::encodeName(outPath).constData(), &info), 0);

        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // JOURNAL_STREAM holds device:inode. The redirected row adds 1 to the inode, so it names
        // another file while the output still goes to this one.
        env.insert(QStringLiteral("JOURNAL_STREAM"), QStringLiteral("%1:%2").arg(info.st_dev).arg(info.st_ino + (journal ? 0 : 1)));
        process.setProcessEnvironment(env);
        // Both streams go to the one file, in the order they are written.
        process.setProcessChannelMode(QProcess::MergedChannels);
        // Writes to the very file stat looked at, so in the journal row its identity matches
        // JOURNAL_STREAM.
        process.setStandardOutputFile(outPath, QIODevice::Append);
        process.start(QStringLiteral(ZENTRAVO_BIN), {QStringLiteral("--headless"), QStringLiteral("--home"), home.path()});
        QVERIFY(process.waitForFinished(30000));
        QCOMPARE(process.exitCode(), 2);

        // Every line as printed, its time stamp and the settings line number masked.
        QByteArrayList lines = readAll(outPath).split('\n');
        // The output ends with a line end, so the last piece of the split is empty.
        QCOMPARE(lines.takeLast(), QByteArray());
        // Masks the time stamp and the line number, which vary with the clock and with the shipped
        // settings.
        const QRegularExpression stamp(QStringLiteral("\\[\\d+ \\w+ \\d+ \\d\\d:\\d\\d:\\d\\d \\w+\\]"));
        const QRegularExpression lineNumber(QStringLiteral("Line \\d+ of"));
        QStringList printed;
        for (const QByteArray& line : lines)
            printed << QString::fromUtf8(line).replace(stamp, QStringLiteral("[T]")).replace(lineNumber, QStringLiteral("Line N of"));
        const QString reason = QStringLiteral("Line N of the settings file (\"\", in [Advanced]) has no value");
        // The reason is first printed as info, then the errors follow at priority 3, ending with
        // the critical prompt answered Abort.
        QStringList expected{
            QStringLiteral("<6>[T] ") + reason,
            QStringLiteral("<3>[T] Unable to access Config File!"),
            QStringLiteral("<3>critical error: ") + reason,
            QStringLiteral("<3>Critical Error!: WARNING: Zentravo has detected an error that prevents it from running, please "
                           "check all directories and make sure Data and Logs directories both exist and then restart! "
                           "[answered Abort]"),
        };
        // Redirected output carries the same lines without any priority prefix.
        if (!journal)
            expected.replaceInStrings(QRegularExpression(QStringLiteral("^<\\d>")), QString());
        QCOMPARE(printed, expected);
    }

    void criticalErrorEndsHeadlessRun()
    {
        TestHome home;
        QCOMPARE(runTool(configureArgs(home.path())).exitCode, 0);
        QByteArray broken = home.settings();
        broken.replace("Console Time = 100\r\n", "");
        home.setSettings(broken);
        // The same broken settings run again without the file redirection, so the critical report
        // must reach standard error.
        const Run run = runTool({QStringLiteral("--headless"), QStringLiteral("--home"), home.path()});
        QCOMPARE(run.exitCode, 2);
        QVERIFY(run.err.contains("critical error:"));
        QVERIFY(run.err.contains("Critical Error!"));
        // A headless run has no operator, so the critical prompt is answered with Abort and says
        // so.
        QVERIFY(run.err.contains("[answered Abort]"));
    }
};

QTEST_GUILESS_MAIN(TestHeadless)
#include "tst_headless.moc"
