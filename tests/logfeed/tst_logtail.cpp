#include "logfeed/LogTail.h"
#include "logfeed/LogTime.h"

#include <QDateTime>
#include <QTest>

#include <ctime>

using namespace zentravo;

namespace {

QByteArray logOf(const QStringList& lines)
{
    return lines.isEmpty() ? QByteArray() : (lines.join(u'\n') + u'\n').toLatin1();
}

// The window a host answers for the last tail bytes of the log, saying
// where it lies (Content-Range) or not.
LogWindow windowOf(const QByteArray& log, qint64 tail, bool withRange = true)
{
    const qint64 start = std::max<qint64>(0, log.size() - tail);
    const QByteArray body = log.mid(start);
    QByteArray head = "HTTP/1.1 206 Partial Content\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n";
    if (withRange)
        head += "Content-Range: bytes " + QByteArray::number(start) + '-' + QByteArray::number(log.size() - 1) + '/' +
                QByteArray::number(log.size()) + "\r\n";
    const HttpAnswer answer = HttpAnswer::parse(head + "\r\n" + body, false);
    Q_ASSERT(answer.state == HttpAnswer::State::Complete);
    return logWindow(answer, tail);
}

QStringList numbered(const QString& text, int from, int count)
{
    QStringList lines;
    for (int i = from; i < from + count; ++i)
        lines << QStringLiteral("%1 %2 %3").arg(1765432100 + i).arg(text).arg(i);
    return lines;
}

} // namespace

class TestLogTail : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void onlyNewLinesAreHandedOn()
    {
        LogTail tail;
        QCOMPARE(tail.newLines({"1 a", "2 b", "3 c"}), (QStringList{"1 a", "2 b", "3 c"})); // history
        QCOMPARE(tail.newLines({"2 b", "3 c", "4 d", "5 e"}), (QStringList{"4 d", "5 e"}));
        QCOMPARE(tail.newLines({"3 c", "4 d", "5 e"}), QStringList());
        QCOMPARE(tail.LastLogLine(), QStringLiteral("5 e"));
    }

    void repeatedLineIsNotMistakenForTheMark()
    {
        LogTail tail;
        tail.newLines({"1 x", "2 say;1;1;A;gg", "3 say;1;1;A;gg"});
        // The same text again at the end is a new line, not the old end.
        QCOMPARE(tail.newLines({"1 x", "2 say;1;1;A;gg", "3 say;1;1;A;gg", "4 J;5;5;B", "3 say;1;1;A;gg"}),
                 (QStringList{"4 J;5;5;B", "3 say;1;1;A;gg"}));
    }

    void windowThatMovedPastTheMark()
    {
        LogTail tail;
        tail.newLines({"1 a", "2 b", "3 c"});
        // Only the last mark line is still in the window.
        QCOMPARE(tail.newLines({"3 c", "4 d"}), QStringList{"4 d"});
        // None of it: the log was restarted, everything is new.
        QCOMPARE(tail.newLines({"1 new", "2 log"}), (QStringList{"1 new", "2 log"}));
    }

    // A window that begins inside the last line read still finds it by its
    // offset, wherever the cut falls; at the chat mark, the piece is cleaned
    // without the ";" before it and shows '?' where the whole line kept the mark.
    void windowCutInsideTheLastLineRead_data()
    {
        QTest::addColumn<int>("fromMark"); // the window's start, in bytes after the chat mark
        QTest::newRow("at the field separator") << -1;
        QTest::newRow("at the chat mark") << 0;
        QTest::newRow("just after it") << 1;
    }
    void windowCutInsideTheLastLineRead()
    {
        QFETCH(int, fromMark);
        const QByteArray read = "1765432100 J;8326146;1;Rook\n1765432101 say;8326146;1;Rook;\x15hello all\n";
        LogTail tail;
        QCOMPARE(tail.take(windowOf(read, 10000)).lines.size(), 2);
        const QByteArray grown = read + "1765432102 Q;8326146;1;Rook\n";
        const LogTail::Step step = tail.take(windowOf(grown, grown.size() - read.indexOf('\x15') - fromMark));
        QCOMPARE(step.lines, QStringList{"1765432102 Q;8326146;1;Rook"});
        QCOMPARE(step.report, QString());
        QVERIFY(step.handOn);
    }

    // Runs of identical lines (the same chat, kill or damage in one second)
    // are told apart by where they lie in the log.
    void repeatedLines_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QStringList>("added");
        QTest::addColumn<qint64>("tail");
        QTest::addColumn<bool>("withRange");
        QTest::addColumn<QStringList>("fresh");
        const QString gg = QStringLiteral("5 say;1;1;A;gg");
        const QString hit = QStringLiteral("5 D;1;1;axis;A;2;2;allies;B;famas_mp;30;MOD_RIFLE_BULLET;head");
        QTest::newRow("three alike, a fourth arrives")
            << QStringList{"1 x", gg, gg, gg} << QStringList{gg} << qint64(10000) << true << QStringList{gg};
        QTest::newRow("three alike, three more") << QStringList{"1 x", hit, hit, hit} << QStringList{hit, hit, hit}
                                                 << qint64(10000) << true << QStringList{hit, hit, hit};
        QTest::newRow("window starts inside the run")
            << QStringList{gg, gg, gg, gg, gg, gg} << QStringList{gg, gg} << qint64(50) << true << QStringList{gg, gg};
        QTest::newRow("a pair repeated") << QStringList{"1 x", "2 a", "2 b", "2 a", "2 b"} << QStringList{"2 a", "2 b"}
                                         << qint64(10000) << true << QStringList{"2 a", "2 b"};
        QTest::newRow("window starts right after the mark")
            << QStringList{"1 x", gg, gg} << QStringList{gg, "6 y"} << qint64(logOf({gg, "6 y"}).size()) << true
            << QStringList{gg, "6 y"};
        QTest::newRow("nothing new") << QStringList{"1 x", gg, gg, gg} << QStringList{} << qint64(10000) << true
                                     << QStringList{};
        QTest::newRow("no range: the line match") << QStringList{"1 x", "2 y", "3 z"} << QStringList{"4 w", "5 v"}
                                                  << qint64(10000) << false << QStringList{"4 w", "5 v"};
    }
    void repeatedLines()
    {
        QFETCH(QStringList, before);
        QFETCH(QStringList, added);
        QFETCH(qint64, tail);
        QFETCH(bool, withRange);
        QFETCH(QStringList, fresh);
        LogTail tail_;
        const QByteArray first = logOf(before);
        QCOMPARE(tail_.take(windowOf(first, 10000, withRange)).lines, before); // history
        const LogTail::Step step = tail_.take(windowOf(first + logOf(added), tail, withRange));
        QCOMPARE(step.lines, fresh);
        QVERIFY(step.handOn);
        QCOMPARE(step.report, QString());
        QCOMPARE(step.nextTailBytes, LogTail::TailBytes);
    }

    void logStartedAfresh()
    {
        LogTail tail;
        tail.take(windowOf(logOf(numbered("J;1;1;A", 0, 50)), 10000));
        // Shorter than what was read before: a new log, all of it new.
        const QStringList fresh = numbered("say;1;1;A;new", 0, 3);
        const LogTail::Step step = tail.take(windowOf(logOf(fresh), 10000));
        QCOMPARE(step.lines, fresh);
        QCOMPARE(step.report, QString());
    }

    // The log outran the window: the window is held back and larger ones
    // are asked for until the last seen line is in one again.
    void outrunLogIsCaughtUp()
    {
        LogTail tail;
        QByteArray log = logOf(numbered("J;1;1;A", 0, 20));
        tail.take(windowOf(log, 10000));
        const qint64 seen = log.size();

        const QStringList burst = numbered("say;1;1;A;burst", 100, 450); // about 14,000 bytes
        log += logOf(burst);
        LogTail::Step step = tail.take(windowOf(log, 10000));
        QCOMPARE(step.lines, QStringList());
        QVERIFY(!step.handOn);
        QCOMPARE(step.nextTailBytes, 40000);
        const qint64 unread = log.indexOf('\n', log.size() - 10000 - 1) + 1 - seen;
        QCOMPARE(step.report, QStringLiteral("The game log grew past the 10000-byte download window (%1 bytes unread); "
                                             "fetching a larger window to catch up")
                                  .arg(unread));

        const QStringList more = numbered("say;1;1;A;more", 400, 5);
        log += logOf(more);
        step = tail.take(windowOf(log, 40000));
        QCOMPARE(step.lines, burst + more); // nothing lost, in order
        QVERIFY(step.handOn);
        QCOMPARE(step.nextTailBytes, LogTail::TailBytes);
        QCOMPARE(step.report, QString());
    }

    void catchingUpGivesUpAtTheLargestWindow()
    {
        LogTail tail;
        QByteArray log = logOf(numbered("J;1;1;A", 0, 20));
        tail.take(windowOf(log, 10000));
        const qint64 seen = log.size();
        log += logOf(numbered("K;1;1;axis;A;2;2;allies;B;famas_mp;30;MOD_RIFLE_BULLET;head", 1000, 4000)); // ~360 KB

        QStringList reports;
        qint64 asked = 10000;
        LogTail::Step step;
        for (int i = 0; i < 4; ++i) {
            step = tail.take(windowOf(log, asked));
            reports << step.report;
            if (step.handOn)
                break;
            asked = step.nextTailBytes;
        }
        QCOMPARE(asked, LogTail::MaxTailBytes);
        QVERIFY(step.handOn);
        // The window's first whole line is where reading goes on; what lies before it is missed.
        const qint64 windowStart = log.size() - LogTail::MaxTailBytes;
        const qint64 firstWhole = log.indexOf('\n', windowStart - 1) + 1;
        QCOMPARE(reports.size(), 4);
        QVERIFY(reports[0].startsWith(u"The game log grew past the 10000-byte download window"));
        QCOMPARE(reports.mid(1, 2), (QStringList{QString(), QString()})); // said once
        QCOMPARE(reports[3], QStringLiteral("%1 bytes of the game log were missed").arg(firstWhole - seen));
        QCOMPARE(logOf(step.lines), log.mid(firstWhole));
        QCOMPARE(step.nextTailBytes, LogTail::TailBytes);
    }

    void outrunWithoutRangeIsCaughtUpByLineMatch()
    {
        LogTail tail;
        QByteArray log = logOf(numbered("J;1;1;A", 0, 20));
        tail.take(windowOf(log, 10000, false));
        const QStringList burst = numbered("say;1;1;A;burst", 100, 450);
        log += logOf(burst);
        LogTail::Step step = tail.take(windowOf(log, 10000, false));
        QVERIFY(!step.handOn);
        QCOMPARE(step.report, QStringLiteral("The game log grew past the 10000-byte download window; fetching a larger "
                                             "window to catch up"));
        step = tail.take(windowOf(log, step.nextTailBytes, false));
        QCOMPARE(step.lines, burst);
    }

    void displayTime_data()
    {
        QTest::addColumn<QString>("stamp");
        QTest::addColumn<int>("gmt");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("shown");
        QTest::newRow("epoch one hour east") << "0" << 13 << "yyyy-MM-dd HH:mm:ss" << "1970-01-01 01:00:00";
        QTest::newRow("default pattern") << "1765432109" << 12 << "" << "05:48:29";
        QTest::newRow("west") << "1765432109" << 7 << "HH:mm" << "00:48";
        QTest::newRow("not a number") << "12:34" << 12 << "HH" << "12:34";
    }
    void displayTime()
    {
        QFETCH(QString, stamp);
        QFETCH(int, gmt);
        QFETCH(QString, pattern);
        QFETCH(QString, shown);
        QCOMPARE(chatTimeText(stamp, gmt, pattern), shown);
    }

    // Chat times are never built as the machine's local time: one that falls
    // into its daylight-saving gap would come out empty.
    void chatTimeInTheDaylightSavingGap_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("shown");
        QTest::newRow("date and time") << "yyyy-MM-dd HH:mm:ss" << "2025-03-30 02:30:00";
        QTest::newRow("twelve-hour") << "h:mm AP" << "2:30 AM";
    }
    void chatTimeInTheDaylightSavingGap()
    {
        QFETCH(QString, pattern);
        QFETCH(QString, shown);
        const QByteArray zone = qgetenv("TZ");
        qputenv("TZ", "Europe/Berlin");
        tzset();
        // 01:30 UTC one hour east is 02:30 on the night Berlin skips from 02:00 to 03:00.
        const qint64 stamp = QDateTime(QDate(2025, 3, 30), QTime(1, 30), Qt::UTC).toSecsSinceEpoch();
        const QString text = chatTimeText(QString::number(stamp), 13, pattern);
        qputenv("TZ", zone);
        tzset();
        QCOMPARE(text, shown);
    }

    void timeSinceLastStamp()
    {
        QString last;
        QCOMPARE(secondsSinceLastStamp(QStringLiteral(" 100 D;x"), last), 6);
        QCOMPARE(secondsSinceLastStamp(QStringLiteral("103"), last), 3);
        QCOMPARE(secondsSinceLastStamp(QStringLiteral("1:50"), last), 47); // minute:second stamps as digits
    }
};

QTEST_GUILESS_MAIN(TestLogTail)
#include "tst_logtail.moc"
