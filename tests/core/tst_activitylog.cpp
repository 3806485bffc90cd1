/*
 * Tests ActivityLog, which turns reports into lines in on-screen views and in files under the logs
 * folder, stamped from a VirtualClock. The fixture gathers critical errors instead of prompting.
 * LogView is also driven directly, in both trim modes: how many lines it keeps, how containsText
 * stays in step with trims, and how its signals let a mirror follow the lines. Further tests cover
 * the console's one-extra-line limit, server mode writing no files, and how unwritable Server.txt
 * and Console.txt are handled.
 */
#include "core/Config.h"
#include "core/RunState.h"
#include "VirtualClock.h"
#include "logs/ActivityLog.h"

#include "TestSupport.h"

#include <QSignalSpy>
#include <QTest>

using namespace zentravo;
using namespace zentravo::test;

namespace {

// Members are initialised in declaration order, so home, clock, config and state all exist before
// log is built from them.
struct Fixture {
    TestHome home;
    VirtualClock clock;
    Config config;
    RunState state;
    ActivityLog log{clock, config, state, home.logsPath()};
    QStringList criticals;

    Fixture()
    {
        // Reports are silent while ConfigError is set, so it is cleared for the tests to see
        // output.
        state.ConfigError = false;
        // Reasons are collected here so tests can count critical errors.
        log.setCriticalErrorHandler([this](const QString& reason) { criticals.append(reason); });
    }
    // Strips each line's "[stamp] " prefix by cutting after the first "] ". serverView() is
    // reached through const_cast because this helper is const.
    QStringList serverTexts() const
    {
        QStringList texts;
        for (const LogLine& line : const_cast<ActivityLog&>(log).serverView().lines())
            texts.append(line.text().mid(line.text().indexOf(u"] ") + 2));
        return texts;
    }
};

} // namespace

class TestActivityLog : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void reportsGoToViewAndFile()
    {
        Fixture f;
        // Each line carries the local time it was written at, to the second.
        const auto stampNow = [&f] {
            const QLocale locale = QLocale::system();
            const QDateTime now = f.clock.now();
            return "[" + locale.toString(now.date(), QLocale::ShortFormat).toLatin1() + ' ' +
                   locale.toString(now.time(), QLocale::LongFormat).toLatin1() + "] ";
        };
        const QByteArray firstStamp = stampNow();
        f.log.report(Severity::Error, QStringLiteral("first"));
        // 1500 ms moves the clock into a different second, so the second stamp must differ from
        // the first.
        f.clock.advance(1500);
        f.log.report(Severity::Info, QStringLiteral("second"));
        // The file gets both reports, each ending in CRLF.
        QCOMPARE(f.home.serverLog(), firstStamp + "first\r\n" + stampNow() + "second\r\n");
        QVERIFY(firstStamp != stampNow());
        const auto& lines = f.log.serverView().lines();
        QCOMPARE(lines.size(), 2);
        // Error reports are red and Info reports black.
        QCOMPARE(lines[0].segments.first().colour, colour::Red);
        QCOMPARE(lines[1].segments.first().colour, colour::Black);
        QVERIFY(f.log.serverView().banner().startsWith(u"-Zentravo 0.5.1"));
    }

    void viewKeepsNewestWithinLimit()
    {
        Fixture f;
        // The server view's limit only takes effect once applyLimits() is called.
        f.config.ServerTime = 3;
        f.log.applyLimits();
        for (const char* text : {"r1", "r2", "r3", "r4", "r5"})
            f.log.report(Severity::Info, QLatin1String(text));
        QCOMPARE(f.serverTexts(), (QStringList{"r3", "r4", "r5"}));
        // The file keeps everything.
        QCOMPARE(f.home.serverLog().count("\r\n"), 5);
    }

    void repeatsSurviveUntilTheNextTrim()
    {
        Fixture f;
        f.config.ServerTime = 3;
        f.log.applyLimits();
        for (const char* text : {"a", "b", "b"})
            f.log.report(Severity::Info, QLatin1String(text));
        // Three lines are within the limit of 3, so the repeated "b" stays.
        QCOMPARE(f.serverTexts(), (QStringList{"a", "b", "b"}));
        f.log.report(Severity::Info, QStringLiteral("c"));
        // The fourth line forces a trim that drops both the oldest line and the repeat, leaving
        // two lines: fewer than the limit.
        QCOMPARE(f.serverTexts(), (QStringList{"b", "c"}));
    }

    // What a view answers to containsText() follows its lines through every
    // trim, in both trimming modes.
    void lookupFollowsTrims()
    {
        // The same check runs for both trim modes.
        for (const LogView::Trim mode : {LogView::Trim::DropRepeats, LogView::Trim::OldestFirst}) {
            LogView view(mode);
            view.setLimit(3);
            for (const char* text : {"a", "b", "b", "c", "d", "e"}) {
                view.append(LogLine::plain(QLatin1String(text)));
                // Trimming after every append means containsText must stay right through each
                // trim, not just at the end.
                view.trim();
            }
            QStringList shown;
            for (const LogLine& line : view.lines())
                shown << line.text();
            QStringList found;
            for (const char* text : {"a", "b", "c", "d", "e"}) {
                if (view.containsText(QLatin1String(text)))
                    found << QLatin1String(text);
            }
            // The texts are queried in the order they were sent, so the found list can equal the
            // shown lines only if exactly the shown texts are reported.
            QCOMPARE(found, shown);
        }
    }

    // A window follows a view only through its signals: replaying them must
    // give the view's lines after every trim, whichever lines a trim drops
    // (from the top, repeats among the newest, a repeat of the last kept line).
    void signalsFollowTheLines_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QStringList>("sent");
        QTest::addColumn<QStringList>("kept");
        // The flood includes an empty line and runs of repeats, so every kind of drop occurs
        // during the run.
        const QStringList flood{"a", "b", "c", "d", "d", "", "e", "e", "e", "f", "f", "g"};
        QTest::newRow("drop repeats") << int(LogView::Trim::DropRepeats) << flood << QStringList{"f", "g"};
        // Oldest-first keeps the last three lines as they are, repeats included.
        QTest::newRow("oldest first") << int(LogView::Trim::OldestFirst) << flood << QStringList{"f", "f", "g"};
        QTest::newRow("repeat of the last kept line")
            << int(LogView::Trim::DropRepeats) << QStringList{"a", "b", "c", "d", "d", "d", "e"} << QStringList{"d", "e"};
    }
    void signalsFollowTheLines()
    {
        QFETCH(int, mode);
        QFETCH(QStringList, sent);
        QFETCH(QStringList, kept);
        LogView view{LogView::Trim(mode)};
        view.setLimit(3);
        QStringList mirror;
        // Each appended line is added to the end of the mirror.
        connect(&view, &LogView::lineAppended, this, [&](const LogLine& line) { mirror << line.text(); });
        // A trim from the top removes count lines from the front.
        connect(&view, &LogView::removedFromTop, this, [&](int count) { mirror.remove(0, count); });
        // Any other change is announced as a reset, after which the mirror is rebuilt from the
        // view.
        connect(&view, &LogView::contentReset, this, [&] {
            mirror.clear();
            for (const LogLine& line : view.lines())
                mirror << line.text();
        });
        QStringList shown;
        for (const QString& text : sent) {
            view.append(LogLine::plain(text));
            view.trim();
            shown.clear();
            for (const LogLine& line : view.lines())
                shown << line.text();
            // The mirror is compared after every step, so a single missed or wrong signal fails at
            // once.
            QCOMPARE(mirror, shown);
        }
        QCOMPARE(shown, kept);
    }

    // The console keeps one line more than "Console Time"; repeats and empty
    // lines go whenever it is trimmed.
    void consoleKeepsOneLineMoreThanItsLimit_data()
    {
        QTest::addColumn<int>("limit");
        QTest::addColumn<QStringList>("sent");
        QTest::addColumn<QStringList>("kept");
        // With limit 3 the console keeps four lines; with limit 0 it keeps one.
        QTest::newRow("limit 3") << 3 << QStringList{"c1", "c2", "c3", "c4", "c5", "c6"}
                                 << QStringList{"c3", "c4", "c5", "c6"};
        QTest::newRow("limit 0") << 0 << QStringList{"c1", "c2"} << QStringList{"c2"};
        // Four lines exceed the limit of 3, so a trim runs and removes the repeated "b", leaving
        // three.
        QTest::newRow("repeat dropped at the first trim") << 3 << QStringList{"a", "b", "b", "c"}
                                                          << QStringList{"a", "b", "c"};
        // Three lines do not exceed the limit, so no trim runs and the repeat stays.
        QTest::newRow("below the limit nothing goes") << 3 << QStringList{"a", "a", "b"}
                                                      << QStringList{"a", "a", "b"};
    }
    void consoleKeepsOneLineMoreThanItsLimit()
    {
        QFETCH(int, limit);
        QFETCH(QStringList, sent);
        QFETCH(QStringList, kept);
        Fixture f;
        f.config.ConsoleTime = limit;
        f.log.applyLimits();
        for (const QString& text : sent)
            f.log.reportConsole(text);
        QStringList texts;
        for (const LogLine& line : f.log.consoleView().lines())
            texts << line.text().mid(f.log.timeText().size() + 2);
        QCOMPARE(texts, kept);
    }

    void serverModeWritesNoFiles()
    {
        Fixture f;
        f.config.ServerMode = true;
        f.log.report(Severity::Info, QStringLiteral("shown only"));
        f.log.reportConsole(QStringLiteral("]teamstatus"));
        f.log.reportConsole(QStringLiteral("reply"));
        // The chat archive writes nothing in server mode either.
        f.log.archiveChat(QStringLiteral("Player: hi"));
        QCOMPARE(f.serverTexts(), QStringList{QStringLiteral("shown only")});
        QCOMPARE(f.log.consoleView().lines().size(), 1); // the reply, not the command
        // No file at all is created in the logs folder.
        QVERIFY(QDir(f.home.logsPath()).entryList(QDir::Files).isEmpty());
    }

    void unwritableServerLogIsCritical()
    {
        Fixture f;
        // Without the logs folder Server.txt cannot be written.
        QVERIFY(QDir(f.home.logsPath()).removeRecursively());
        QSignalSpy reported(&f.log, &ActivityLog::reported);
        f.log.report(Severity::Info, QStringLiteral("lost"));
        // Exactly one critical error names Server.txt, and the reported signal is not emitted for
        // the lost line.
        QCOMPARE(f.criticals.size(), 1);
        QVERIFY(f.criticals.first().contains(u"Server.txt"));
        QCOMPARE(reported.count(), 0);
        // Once the error state is set, reports are silent.
        f.state.ConfigError = true;
        f.log.report(Severity::Info, QStringLiteral("silent"));
        QCOMPARE(f.criticals.size(), 1);
    }

    void unwritableConsoleLogIsReportedOnceAndNeverBlocks()
    {
        Fixture f;
        QVERIFY(QDir(f.home.logsPath()).mkpath(QStringLiteral("Console.txt"))); // a folder where the file belongs
        f.log.reportConsole(QStringLiteral("]say hi"));
        f.log.reportConsole(QStringLiteral("]say again"));
        QCOMPARE(f.log.consoleView().lines().size(), 2);
        // Two console reports fail to reach Console.txt, but Server.txt mentions it only once and
        // no critical error is raised.
        QCOMPARE(f.home.serverLog().count("Console.txt"), 1);
        QVERIFY(f.criticals.isEmpty());
    }

    void consoleLinesCarryTimeAndText()
    {
        Fixture f;
        f.log.reportConsole(QStringLiteral("]status"));
        QCOMPARE(f.log.consoleView().lines().first().text(), f.log.timeText() + QStringLiteral(": ]status"));
        // The file stamps the line in brackets, while the view uses timeText() followed by a
        // colon.
        QVERIFY(readAll(f.home.logsPath() + QStringLiteral("/Console.txt")).endsWith("] ]status\r\n"));
    }
};

QTEST_GUILESS_MAIN(TestActivityLog)
#include "tst_activitylog.moc"
