/*
 * Simulated time for tests: each timer a clock makes registers itself on construction and
 * unregisters on destruction, and advance() repeatedly picks the earliest due active timer, moves
 * time to its due point and fires it, then lands exactly on the target. Repeating timers
 * reschedule themselves inside fire(), so one advance can fire the same timer several times.
 */
#include "VirtualClock.h"

#include <algorithm>

namespace zentravo {

class VirtualClock::VirtualTimer final : public Timer {
public:
    explicit VirtualTimer(VirtualClock& clock) : clock_(clock) { clock_.registerTimer(this); }
    ~VirtualTimer() override { clock_.unregisterTimer(this); }

    void start() override
    {
        active_ = true;
        // The 1 ms floor keeps a zero interval from firing forever at one instant: a repeating 0
        // ms timer fires 50 times during advance(50).
        due_ = clock_.elapsed_ + std::max(1, interval_);
        // The sequence records start order, breaking ties between timers due at the same moment.
        sequence_ = clock_.nextSequence();
    }
    void start(int intervalMs) override
    {
        interval_ = intervalMs;
        start();
    }
    void stop() override { active_ = false; }
    bool isActive() const override { return active_; }
    void setInterval(int intervalMs) override { interval_ = intervalMs; }
    int interval() const override { return interval_; }
    void setSingleShot(bool singleShot) override { singleShot_ = singleShot; }
    bool isSingleShot() const override { return singleShot_; }
    void setCallback(std::function<void()> callback) override { callback_ = std::move(callback); }

    void fire()
    {
        if (singleShot_) {
            active_ = false;
        } else {
            // Rescheduled from the old due time, not from now, so repeats keep a fixed beat; done
            // before the callback so the callback can stop or restart the timer.
            due_ += std::max(1, interval_);
            sequence_ = clock_.nextSequence();
        }
        if (callback_)
            callback_();
    }

    VirtualClock& clock_;
    int interval_ = 0;
    bool singleShot_ = false;
    bool active_ = false;
    qint64 due_ = 0;
    std::uint64_t sequence_ = 0;
    std::function<void()> callback_;
};

VirtualClock::VirtualClock(QDateTime start) : start_(std::move(start)), startMs_(start_.toMSecsSinceEpoch()) {}

VirtualClock::~VirtualClock() = default;

QDateTime VirtualClock::now() const
{
    return start_.addMSecs(elapsed_);
}

std::unique_ptr<Timer> VirtualClock::createTimer()
{
    return std::make_unique<VirtualTimer>(*this);
}

void VirtualClock::registerTimer(VirtualTimer* timer)
{
    timers_.push_back(timer);
}

void VirtualClock::unregisterTimer(VirtualTimer* timer)
{
    std::erase(timers_, timer);
}

void VirtualClock::advance(qint64 ms)
{
    const qint64 target = elapsed_ + ms;
    for (;;) {
        VirtualTimer* next = nullptr;
        for (VirtualTimer* t : timers_) {
            if (!t->active_ || t->due_ > target)
                continue;
            if (!next || t->due_ < next->due_ || (t->due_ == next->due_ && t->sequence_ < next->sequence_))
                next = t;
        }
        if (!next)
            break;
        // Never moves time backwards.
        elapsed_ = std::max(elapsed_, next->due_);
        next->fire();
    }
    // Ends on the target whether or not any timer fired.
    elapsed_ = target;
}

} // namespace zentravo
