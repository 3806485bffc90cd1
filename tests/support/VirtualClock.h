#pragma once

#include "core/Clock.h"

#include <cstdint>
#include <vector>

namespace zentravo {

// Test clock: time stands still until advance() moves it; due timers fire in
// order of their due time (ties in the order they were started).
class VirtualClock final : public Clock {
public:
    explicit VirtualClock(QDateTime start = QDateTime(QDate(2026, 1, 5), QTime(12, 0, 0)));
    ~VirtualClock() override;

    QDateTime now() const override;
    qint64 nowMs() const override { return startMs_ + elapsed_; }
    std::unique_ptr<Timer> createTimer() override;
    using Clock::createTimer;

    // Moves time forward by ms, firing every timer that falls due on the way.
    void advance(qint64 ms);
    qint64 elapsedMs() const { return elapsed_; }

private:
    friend class VirtualTimer;
    class VirtualTimer;

    void registerTimer(VirtualTimer* timer);
    void unregisterTimer(VirtualTimer* timer);
    std::uint64_t nextSequence() { return ++sequence_; }

    QDateTime start_;
    qint64 startMs_ = 0;
    qint64 elapsed_ = 0;
    std::uint64_t sequence_ = 0;
    std::vector<VirtualTimer*> timers_;
};

} // namespace zentravo
