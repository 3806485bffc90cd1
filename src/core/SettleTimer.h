#pragma once

#include "core/Clock.h"

#include <functional>
#include <memory>

namespace zentravo {

// Holds back the save of an edit until the typing settles: the save runs
// settleMs after the last change, or at once when a pending one is flushed.
// The save calls cancel() itself, so a save reached some other way (focus
// lost, page switch) does not run a second time when the wait ends.
class SettleTimer {
public:
    SettleTimer(Clock& clock, int settleMs, std::function<void()> save)
        : save_(std::move(save)), timer_(clock.createTimer(settleMs, true, [this] { save_(); }))
    {
    }
    SettleTimer(const SettleTimer&) = delete; // the timer's callback holds this
    SettleTimer& operator=(const SettleTimer&) = delete;

    // A change: the save is due settleMs from now.
    void restart() { timer_->start(); }
    // The change was saved or given up.
    void cancel() { timer_->stop(); }
    bool pending() const { return timer_->isActive(); }
    // Saves now when a save is due (page left, shut-down, settings reload).
    void flush()
    {
        if (timer_->isActive())
            save_();
    }

private:
    std::function<void()> save_;
    std::unique_ptr<Timer> timer_;
};

} // namespace zentravo
