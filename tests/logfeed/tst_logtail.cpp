#include "logfeed/LogTail.h"
#include "logfeed/LogTime.h"
#include "players/PlayerSlot.h"

#include <QTest>

using namespace zentravo;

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
        QCOMPARE(ReturnUnixTime(stamp, gmt, pattern), shown);
    }

    void timeSinceLastStamp()
    {
        PlayerSlot slot;
        QCOMPARE(SubtrackTime(QStringLiteral(" 100 D;x"), slot), 6);
        QCOMPARE(SubtrackTime(QStringLiteral("103"), slot), 3);
        QCOMPARE(SubtrackTime(QStringLiteral("1:50"), slot), 47); // minute:second stamps as digits
    }
};

QTEST_GUILESS_MAIN(TestLogTail)
#include "tst_logtail.moc"
