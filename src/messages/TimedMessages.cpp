/*
 * Runs the timed-message rotation off its own one-second timer: settingsApplied copies the list,
 * switch and delay from the configuration, and each tick counts toward the delay, then queues the
 * next entry publicly.
 */
#include "messages/TimedMessages.h"

#include "core/Clock.h"
#include "core/Config.h"
#include "core/SubsystemContext.h"
#include "link/CommandQueue.h"

namespace zentravo {

TimedMessages::TimedMessages(SubsystemContext& context)
    : config_(context.config), queue_(context.queue),
      timer_(context.clock.createTimer(1000, false, [this] { tick(); }))
{
    timer_->start();
}

TimedMessages::~TimedMessages() = default;

void TimedMessages::settingsApplied()
{
    // A changed list starts again from its first entry, as does switching on.
    if (config_.TimeList != messages_) {
        messages_ = config_.TimeList;
        ticks_ = 0;
        index_ = 0;
    }
    if (config_.TimeEN && !enabled_)
        index_ = 0;
    enabled_ = config_.TimeEN;
    delay_ = config_.TimeIn < 1 ? DefaultDelay : config_.TimeIn;
}

void TimedMessages::shuttingDown()
{
    timer_->stop();
}

void TimedMessages::tick()
{
    if (!enabled_)
        return;
    // For a delay of 60, ticks 1 to 59 return here; the 60th sends and restarts the count.
    if (++ticks_ < delay_)
        return;
    ticks_ = 0;
    // For the list a, b, "", c the order is a, b, a: index 2 is empty, so it wraps to 0 and c is
    // never reached.
    if (index_ >= messages_.size() || messages_.at(index_).isEmpty())
        index_ = 0;
    if (messages_.isEmpty() || messages_.constFirst().isEmpty())
        return;
    queue_.sendPublic(messages_.at(index_));
    ++index_;
}

} // namespace zentravo
