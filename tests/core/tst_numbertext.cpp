/*
 * Checks, from one table of strings, that isINT, isLong, toInt16 and toInt32 agree on which texts
 * are whole numbers. isINT and toInt16 accept only the signed 16-bit range, isLong accepts the
 * 32-bit range, blanks around the number are allowed, and one decimal point is rounded half to
 * even. Each row gives the expected verdicts and, where the 32-bit conversion succeeds, its value.
 */
#include "core/NumberText.h"

#include <QTest>

using namespace zentravo;

class TestNumberText : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void conversions_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("isInt");
        QTest::addColumn<bool>("isLong");
        QTest::addColumn<int>("value"); // of the 32-bit conversion, when it succeeds

        QTest::newRow("padded") << "  12 " << true << true << 12;
        QTest::newRow("negative") << "-7" << true << true << -7;
        QTest::newRow("beyond 16 bits") << "40000" << false << true << 40000;
        QTest::newRow("16-bit edge") << "32767" << true << true << 32767;
        QTest::newRow("16-bit low edge") << "-32768" << true << true << -32768;
        QTest::newRow("beyond 32 bits") << "2147483648" << false << false << 0;
        QTest::newRow("empty") << "" << false << false << 0;
        QTest::newRow("blanks only") << "   " << false << false << 0;
        QTest::newRow("word") << "ten" << false << false << 0;
        QTest::newRow("trailing junk") << "12abc" << false << false << 0;
        // A tie goes to the even neighbour, so 2.5 gives 2 and 3.5 gives 4.
        QTest::newRow("half to even down") << "2.5" << true << true << 2;
        QTest::newRow("half to even up") << "3.5" << true << true << 4;
        QTest::newRow("two points") << "1.2.3" << false << false << 0;
        QTest::newRow("inner blank") << "1 2" << false << false << 0;
    }
    void conversions()
    {
        QFETCH(QString, text);
        QFETCH(bool, isInt);
        QFETCH(bool, isLong);
        QFETCH(int, value);
        QCOMPARE(isINT(text), isInt);
        // Qualified because the fetched local bool isLong hides the function of the same name.
        QCOMPARE(zentravo::isLong(text), isLong);
        QCOMPARE(toInt16(text).has_value(), isInt);
        // The value column is only compared when the 32-bit conversion is expected to succeed; for
        // the other rows it is never read.
        if (isLong)
            QCOMPARE(*toInt32(text), value);
    }
};

QTEST_GUILESS_MAIN(TestNumberText)
#include "tst_numbertext.moc"
