/*
 * Tests Engine with a VirtualClock, scripted prompts and a test home folder holding the shipped
 * settings. Start-up work runs on a 1 ms tick, then a schedule drives log downloads and status
 * polls, which the fixture records by elapsed time. Further tests cover shutdown, which finishes a
 * second after it begins and leaves the settings file as it was. They also cover critical errors
 * answered through prompts, saving from the advanced editor, restoring the chat view and toggling
 * server mode.
 */
#include "engine/Engine.h"
#include "engine/EngineParts.h"
#include "VirtualClock.h"

#include "TestSupport.h"

#include <QSignalSpy>
#include <QTest>

using namespace zentravo;
using namespace zentravo::test;

namespace {

// An empty Log URL line is given a loopback address so the download schedule has a target.
QByteArray withLogUrl(QByteArray bytes)
{
    bytes.replace("Log URL = \r\n", "Log URL = http://127.0.0.1/games_mp.log\r\n");
    return bytes;
}

struct Fixture {
    TestHome home;
    VirtualClock clock;
    ScriptedPrompts prompts;
    Engine engine{clock, prompts, home.path()};
    QList<qint64> downloads;
    QList<qint64> polls;

    // Defaults to the shipped settings, and every fixture gets the Log URL filled in.
    explicit Fixture(const QByteArray& settings = shippedSettings()) : home(withLogUrl(settings))
    {
        // Downloads go to a closed loopback port: nothing leaves the machine.
        engine.setLogHost(QStringLiteral("127.0.0.1"), 9);
        // Downloads and polls are recorded by elapsed milliseconds, so schedules can be compared
        // as lists of numbers.
        QObject::connect(&engine, &Engine::logDownloadStarted, [this] { downloads.append(clock.elapsedMs()); });
        QObject::connect(&engine, &Engine::playerListRequested, [this] { polls.append(clock.elapsedMs()); });
    }
    // The start-up work runs on a 1 ms tick, so one millisecond must pass after start().
    void startUp()
    {
        engine.start();
        clock.advance(1);
    }
    QStringList reports() const
    {
        QStringList texts;
        // The file's lines end in CRLF; splitting on LF leaves a CR, which trimmed() removes along
        // with the stamp.
        for (const QByteArray& line : home.serverLog().split('\n')) {
            if (!line.isEmpty())
                texts.append(QString::fromLatin1(line.mid(line.indexOf("] ") + 2)).trimmed());
        }
        return texts;
    }
};

QByteArray withLine(QByteArray bytes, const QByteArray& from, const QByteArray& to)
{
    bytes.replace(from, to);
    return bytes;
}

} // namespace

class TestEngine : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void startupLoadsSettingsAndReports()
    {
        Fixture f;
        QSignalSpy title(&f.engine, &Engine::titleChanged);
        f.startUp();
        const QStringList reports = f.reports();
        QCOMPARE(reports.first(), QStringLiteral("Read Config File"));
        QVERIFY(reports.contains(QStringLiteral("Created a new player database at %1/Data/playerdb.sqlite").arg(f.home.path())));
        QCOMPARE(reports.last(), QStringLiteral("Zentravo 0.5.1 Initalized"));
        QCOMPARE(f.engine.log().serverView().lines().last().segments.first().colour, colour::Blue);
        QVERIFY(f.engine.state().GameRunning);
        QVERIFY(!f.engine.state().ConfigError);
        QVERIFY(f.engine.scheduleRunning());
        QCOMPARE(title.count(), 1);
        QCOMPARE(title.first().first().toString(), QStringLiteral("Zentravo - Version: 0.5"));
        // The first status poll goes out on the start-up tick itself.
        QCOMPARE(f.polls, QList<qint64>{1});
    }

    // Download times are counted from the schedule's start (the start-up tick).
    void scheduleDrivesDownloadsAndPolls_data()
    {
        QTest::addColumn<QByteArray>("timeout");
        QTest::addColumn<QList<qint64>>("downloads");
        QTest::addColumn<QList<qint64>>("polls");
        QTest::newRow("timeout 10, status 5: poll every cycle")
            << QByteArray("10") << QList<qint64>{10000, 20000, 30000} << QList<qint64>{1525, 11525, 21525};
        QTest::newRow("timeout 2, status 5: poll every second cycle")
            << QByteArray("2") << QList<qint64>{2000, 4000, 6000, 8000, 10000}
            << QList<qint64>{3525, 7525};
    }
    void scheduleDrivesDownloadsAndPolls()
    {
        QFETCH(QByteArray, timeout);
        QFETCH(QList<qint64>, downloads);
        QFETCH(QList<qint64>, polls);
        Fixture f(withLine(shippedSettings(), "Timeout = 10", "Timeout = " + timeout));
        f.startUp();
        // The start-up poll is dropped so only scheduled polls are compared.
        f.polls.clear();
        // Running 100 ms past the last expected download catches it without reaching the next one.
        f.clock.advance(downloads.last() + 100);
        // One millisecond is taken off each time so it counts from the schedule's start.
        for (qint64& t : f.downloads)
            t -= 1;
        for (qint64& t : f.polls)
            t -= 1;
        QCOMPARE(f.downloads, downloads);
        QCOMPARE(f.polls, polls);
    }

    // A log host's wait moves the downloads only; the status polls keep their
    // own cadence, and no wait is longer than 99 s.
    void logWaitMovesDownloadsOnly()
    {
        Fixture f;
        f.startUp();
        f.polls.clear();
        f.clock.advance(5000);
        // logTick counts whole seconds into the current download cycle.
        QCOMPARE(f.engine.logTick(), 5);
        f.engine.setLogDelay(3); // the log host asked to wait 3 seconds
        f.clock.advance(1000);
        QCOMPARE(f.engine.logTick(), 0); // 6 is past the new delay: restart
        f.clock.advance(3000);
        // The delayed cycle has ended with a download at 9000, and the following cycle uses the
        // normal 10 s.
        QCOMPARE(f.engine.logDelay(), 10); // the next cycle is a normal one again
        f.engine.setLogDelay(99999);
        // A requested wait is capped at 99 seconds.
        QCOMPARE(f.engine.logDelay(), 99);
        f.clock.advance(120000);
        for (qint64& t : f.downloads)
            t -= 1;
        for (qint64& t : f.polls)
            t -= 1;
        // After the download at 9000, the 99 s wait puts the next one at 108000; normal 10 s
        // cycles follow at 118000 and 128000.
        QCOMPARE(f.downloads, (QList<qint64>{9000, 108000, 118000, 128000}));
        QList<qint64> polls;
        // Polls never move: every 10 s from 1525, through the whole run.
        for (qint64 t = 1525; t < 129000; t += 10000)
            polls << t;
        QCOMPARE(f.polls, polls);
    }

    void shutdownReportsTwiceAndKeepsSettings()
    {
        Fixture f;
        f.startUp();
        const QByteArray before = f.home.settings();
        QSignalSpy finished(&f.engine, &Engine::finished);
        f.engine.beginShutdown();
        f.engine.beginShutdown(); // a second close while shutting down changes nothing
        QCOMPARE(f.engine.log().serverView().lines().last().segments.first().colour, colour::Red);
        // The finished signal comes exactly 1000 ms after shutdown began, with exit code 0.
        f.clock.advance(999);
        QCOMPARE(finished.count(), 0);
        f.clock.advance(1);
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.first().first().toInt(), 0);
        // A single shutdown reports "Shutting down..." twice: red when it begins and black when it
        // ends.
        QCOMPARE(f.reports().count(QStringLiteral("Shutting down...")), 2);
        QCOMPARE(f.engine.log().serverView().lines().last().segments.first().colour, colour::Black);
        QVERIFY(!f.engine.scheduleRunning());
        QCOMPARE(f.home.settings(), before);
    }

    // SIGTERM or a close before the 1 ms start-up tick.
    void shutdownBeforeStartupChangesNothing()
    {
        Fixture f;
        const QByteArray before = f.home.settings();
        QSignalSpy finished(&f.engine, &Engine::finished);
        f.engine.start();
        f.engine.beginShutdown();
        f.clock.advance(30000);
        QCOMPARE(f.home.settings(), before);
        QCOMPARE(f.reports(), (QStringList{"Shutting down...", "Shutting down..."}));
        QCOMPARE(finished.count(), 1);
        // With start-up never run, no player database is created; Settings.txt is the only file in
        // Data.
        QCOMPARE(QDir(f.home.path() + QStringLiteral("/Data")).entryList(QDir::Files), QStringList{"Settings.txt"});
        QVERIFY(!f.engine.state().GameRunning);
        QVERIFY(f.downloads.isEmpty());
        QVERIFY(f.polls.isEmpty());
    }

    // Once the shut-down began nothing new goes out: no download, no poll,
    // even when the schedule was due in its last second.
    void nothingStartsOnceShutdownBegan()
    {
        Fixture f;
        f.startUp();
        f.clock.advance(9500); // a download and a poll are due within the next second
        const QList<qint64> downloads = f.downloads;
        const QList<qint64> polls = f.polls;
        f.engine.beginShutdown();
        f.clock.advance(5000);
        QCOMPARE(f.downloads, downloads);
        QCOMPARE(f.polls, polls);
    }

    // A section that was not read this run is never written back over the file.
    void shutdownSavesOnlyWhatWasLoaded()
    {
        // Misspelling the section header means Permissions is never read, and shutdown must not
        // write it back.
        Fixture f(withLine(shippedSettings(), "[Permissions]", "[Permission]"));
        f.startUp();
        const QByteArray before = f.home.settings();
        f.engine.beginShutdown();
        f.clock.advance(1000);
        QCOMPARE(f.home.settings(), before);
        QVERIFY(f.reports().contains(QStringLiteral("The settings file has no [Permissions] section; its values were not read")));
    }

    void criticalErrorAnswers_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("exitCode");     // -1: no exit
        QTest::addColumn<bool>("menusDisabled");
        QTest::newRow("abort ends the program") << int(PromptAnswer::Abort) << 2 << false;
        QTest::newRow("ignore disables the menus") << int(PromptAnswer::Ignore) << -1 << true;
    }
    void criticalErrorAnswers()
    {
        QFETCH(int, answer);
        QFETCH(int, exitCode);
        QFETCH(bool, menusDisabled);
        // Without the Console Time line the settings cannot be read, which raises the critical
        // error.
        Fixture f(withLine(shippedSettings(), "Console Time = 100\r\n", ""));
        // Prompts take the scripted answers in order.
        f.prompts.answers = {PromptAnswer(answer)};
        QSignalSpy finished(&f.engine, &Engine::finished);
        QSignalSpy menus(&f.engine, &Engine::menusEnabledChanged);
        QSignalSpy critical(&f.engine, &Engine::configErrorRaised);
        f.startUp();
        QCOMPARE(f.prompts.titles(), QStringList{QStringLiteral("Critical Error!")});
        QCOMPARE(f.prompts.asked.first().buttons, PromptButtons::AbortRetryIgnore);
        QCOMPARE(critical.count(), 1);
        QVERIFY(f.engine.state().ConfigError);
        QCOMPARE(finished.isEmpty() ? -1 : finished.first().first().toInt(), exitCode);
        // Ignore sends menusEnabledChanged(false); Abort ends with exit 2 and leaves the menus
        // alone.
        QCOMPARE(!menus.isEmpty() && !menus.first().first().toBool(), menusDisabled);
        // The error state keeps the operator on the Status page.
        QVERIFY(f.engine.mayShowPage(0));
        QVERIFY(!f.engine.mayShowPage(3));
        QCOMPARE(f.prompts.asked.last().title, QStringLiteral("ERROR!"));
        QCOMPARE(f.prompts.asked.last().text, QStringLiteral("Critical errors have occured! Please restart!"));
        // Reports are silent, and a shut-down does not save groups over the file.
        const QByteArray before = f.home.settings();
        f.engine.beginShutdown();
        f.clock.advance(1000);
        QCOMPARE(f.home.settings(), before);
    }

    void retryRerunsTheWholeStartup()
    {
        const QByteArray good = shippedSettings();
        // Retry leaves the error state set until the next start-up attempt.
        Fixture f(withLine(good, "Console Time = 100\r\n", ""));
        f.prompts.answers = {PromptAnswer::Retry};
        f.startUp();
        QVERIFY(f.engine.state().ConfigError);
        QVERIFY(f.reports().contains(QStringLiteral("Unable to access Config File!")));
        f.home.setSettings(good); // the operator mends the file
        // The next 1 ms tick reruns start-up, which now reads the mended file.
        f.clock.advance(1);
        QVERIFY(!f.engine.state().ConfigError);
        const QStringList reports = f.reports();
        // The new "Read Config File" comes after the earlier failure, proving start-up ran again.
        QVERIFY(reports.lastIndexOf(QStringLiteral("Read Config File")) > reports.indexOf(QStringLiteral("Unable to access Config File!")));
        QCOMPARE(reports.last(), QStringLiteral("Zentravo 0.5.1 Initalized"));
    }

    void advancedEditorSaves_data()
    {
        // The editor shows "TimeOut" while the file spells the key "Timeout".
        QTest::addColumn<QString>("edit");  // replaces "TimeOut = 10" in the editor text
        QTest::addColumn<bool>("saved");
        QTest::newRow("new timeout") << "TimeOut = 4" << true;
        QTest::newRow("two lines joined") << "TimeOut = 4 DataPath = x" << false;
        QTest::newRow("label removed") << "4" << false;
    }
    void advancedEditorSaves()
    {
        QFETCH(QString, edit);
        QFETCH(bool, saved);
        Fixture f;
        f.startUp();
        QString text = f.engine.advancedEditorText();
        QVERIFY(text.contains(u"\r\nTimeOut = 10\r\n"));
        text.replace(QStringLiteral("TimeOut = 10"), edit);
        // For the joined case, the original DataPath line (up to the Status line) is removed, so
        // the joined line is the only one that names DataPath.
        if (edit.contains(u"DataPath"))
            text.remove(text.indexOf(u"\r\nDataPath"), text.indexOf(u"\r\nStatus") - text.indexOf(u"\r\nDataPath"));
        const QByteArray before = f.home.settings();
        QCOMPARE(f.engine.saveAdvanced(text), saved);
        // Exactly one prompt appears either way: a notice on success, or an error.
        QCOMPARE(f.prompts.asked.size(), 1);
        if (saved) {
            QCOMPARE(f.prompts.asked.first().text, QStringLiteral("Advanced Settings Saved!"));
            QCOMPARE(f.engine.config().LogTimeout, 4);
            QVERIFY(f.home.settings().contains("\r\nTimeout = 4\r\n"));
        } else {
            QCOMPARE(f.prompts.asked.first().icon, PromptIcon::Error);
            QCOMPARE(f.home.settings(), before);
        }
    }

    void chatViewIsRestoredAtStartup()
    {
        Fixture f;
        f.engine.log().chatView().append({{{"12:00:00: ", colour::Black, true}, {"Rook: ", colour::Blue, true}, {"gg", colour::Black, false}}});
        // The chat view is saved to its RTF file, which is copied into a second home built from
        // the same settings.
        f.engine.saveChatView();
        Fixture again(f.home.settings());
        QFile::copy(f.engine.log().chatRtfPath(), again.engine.log().chatRtfPath());
        again.startUp();
        const auto& lines = again.engine.log().chatView().lines();
        QCOMPARE(lines.size(), 1);
        QCOMPARE(lines.first().text(), QStringLiteral("12:00:00: Rook: gg"));
        QCOMPARE(lines.first().segments[1].colour, colour::Blue);
    }

    void serverModeSwitchesLimits()
    {
        Fixture f;
        f.startUp();
        // Server mode lowers ServerTime to 10 and saves ServerMode = True; leaving it restores
        // 100.
        f.engine.toggleServerMode();
        QVERIFY(f.engine.config().ServerMode);
        QCOMPARE(f.engine.config().ServerTime, 10);
        QVERIFY(f.home.settings().contains("\r\nServerMode = True\r\n"));
        const QByteArray logBefore = f.home.serverLog();
        f.engine.toggleServerMode();
        QVERIFY(!f.engine.config().ServerMode);
        QCOMPARE(f.engine.config().ServerTime, 100);
        QVERIFY(f.reports().contains(QStringLiteral("Server Mode has been disabled")));
        // In server mode nothing is written to Server.txt, so the enabling report never reaches
        // the file.
        QVERIFY(!logBefore.contains("Server Mode has been enabled")); // no file while in server mode
    }
};

QTEST_GUILESS_MAIN(TestEngine)
#include "tst_engine.moc"
