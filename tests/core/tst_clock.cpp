/*
 * Tests VirtualClock, whose timers fire only when advance() moves time forward. Due timers run in
 * time order, and ties run in the order the timers were started; elapsedMs() reads each timer's
 * due time. Timers started or stopped inside callbacks take effect within the same advance, and a
 * zero interval fires once per millisecond.
 */
#include "VirtualClock.h"

#include <QTest>

using namespace zentravo;

class TestClock : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void timersFireInDueOrder()
    {
        VirtualClock clock;
        QStringList fired;
        // The second argument marks a single-shot timer: slow fires once and is inactive
        // afterwards, while tick keeps repeating.
        auto slow = clock.createTimer(300, true, [&] { fired << QStringLiteral("slow@%1").arg(clock.elapsedMs()); });
        auto tick = clock.createTimer(100, false, [&] { fired << QStringLiteral("tick@%1").arg(clock.elapsedMs()); });
        slow->start();
        tick->start();
        clock.advance(350);
        // Equal due times fire in the order the timers were started.
        QCOMPARE(fired, (QStringList{"tick@100", "tick@200", "slow@300", "tick@300"}));
        QVERIFY(!slow->isActive());
        QVERIFY(tick->isActive());
    }

    void timerStartedInsideAnotherFiresInTheSameAdvance()
    {
        VirtualClock clock;
        int inner = 0;
        auto second = clock.createTimer(50, true, [&] { ++inner; });
        auto first = clock.createTimer(10, true, [&] { second->start(); });
        first->start();
        // first fires at 10 and starts second, due at 60, which still falls within this advance of
        // 60.
        clock.advance(60);
        QCOMPARE(inner, 1);
        // now() is the clock's fixed start time plus the milliseconds advanced.
        QCOMPARE(clock.now(), QDateTime(QDate(2026, 1, 5), QTime(12, 0, 0)).addMSecs(60));
    }

    void stoppingAndZeroIntervals()
    {
        VirtualClock clock;
        int count = 0;
        auto zero = clock.createTimer(0, false, [&] { ++count; });
        zero->start();
        clock.advance(5); // a zero interval repeats every millisecond, never spins in place
        QCOMPARE(count, 5);
        // Declared before it is assigned so the callback can capture it by reference and stop its
        // own timer.
        std::unique_ptr<Timer> self;
        self = clock.createTimer(1, false, [&] { self->stop(); ++count; });
        self->start();
        clock.advance(10);
        // The zero-interval timer adds 10 more calls and self fires once before stopping, so 5 +
        // 10 + 1 = 16.
        QCOMPARE(count, 16);
    }
};

QTEST_GUILESS_MAIN(TestClock)
#include "tst_clock.moc"
