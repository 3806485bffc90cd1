/*
 * Checks the online player table model. Each cell keeps the text the server sent, while the
 * display role puts team codes and CNCT into words and the sort role turns cells into numbers or
 * lower-case names. A second test counts the dataChanged signals that setStale sends as the stale
 * flag flips.
 */
#include "players/OnlineList.h"

#include <QTest>

using namespace zentravo;

class TestOnlineList : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The cell keeps the server's text; the display and sort roles put it in words and numbers.
    void cellsShownAndSorted_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QVariant>("sortKey");
        QTest::newRow("team 0") << int(OnlineList::Team) << "0" << "None" << QVariant(0);
        QTest::newRow("team 1") << int(OnlineList::Team) << "1" << "Allies" << QVariant(1);
        QTest::newRow("team 2") << int(OnlineList::Team) << "2" << "Axis" << QVariant(2);
        QTest::newRow("team 3") << int(OnlineList::Team) << "3" << "Spectator" << QVariant(3);
        QTest::newRow("unknown team as written") << int(OnlineList::Team) << "7" << "7" << QVariant(7);
        // CNCT sorts as the largest int, so connecting players fall after any real ping, while 999
        // stays an ordinary number.
        QTest::newRow("connecting after every ping")
            << int(OnlineList::Ping) << "CNCT" << "connecting" << QVariant(std::numeric_limits<int>::max());
        QTest::newRow("a real 999 stays a ping") << int(OnlineList::Ping) << "999" << "999" << QVariant(999);
        QTest::newRow("score as a number") << int(OnlineList::Score) << "1360" << "1360" << QVariant(1360);
        // An empty score sorts as -1, below a score of 0.
        QTest::newRow("free row sorts first") << int(OnlineList::Score) << "" << "" << QVariant(-1);
        QTest::newRow("names ignore case") << int(OnlineList::Username) << "Rook" << "Rook" << QVariant(QStringLiteral("rook"));
    }
    void cellsShownAndSorted()
    {
        QFETCH(int, column);
        QFETCH(QString, cell);
        QFETCH(QString, shown);
        QFETCH(QVariant, sortKey);
        OnlineList list;
        list.createRows(4);
        QVERIFY(list.setCell(2, OnlineList::Column(column), cell));
        // Slot 2's row is found through rowOfSlot rather than assumed to be row 2.
        const QModelIndex index = list.index(list.rowOfSlot(2), column);
        QCOMPARE(index.data().toString(), shown);
        QCOMPARE(index.data(OnlineList::SortRole), sortKey);
        // Setting a cell keeps the raw text for cell(), whatever the display role shows.
        QCOMPARE(list.cell(2, OnlineList::Column(column)), cell);
    }

    // Going stale redraws every cell once; saying it again redraws nothing.
    void staleRedrawsOnce()
    {
        OnlineList list;
        list.createRows(4);
        QStringList changes;
        connect(&list, &OnlineList::dataChanged, this, [&](const QModelIndex& from, const QModelIndex& to) {
            changes << QStringLiteral("%1,%2-%3,%4").arg(from.row()).arg(from.column()).arg(to.row()).arg(to.column());
        });
        list.setStale(true);
        list.setStale(true);
        list.setStale(false);
        // Two setStale(true) calls give one full-table signal and setStale(false) gives the
        // second; after createRows(4) that span is rows 0 to 2, columns 0 to 9.
        QCOMPARE(changes, (QStringList{"0,0-2,9", "0,0-2,9"}));
    }
};

QTEST_GUILESS_MAIN(TestOnlineList)
#include "tst_onlinelist.moc"
