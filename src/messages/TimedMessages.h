#pragma once

#include "core/Subsystem.h"

#include <QStringList>

#include <memory>

namespace zentravo {

class Clock;
class CommandQueue;
class Timer;
struct Config;
struct SubsystemContext;

// The operator's timed messages, said on the server one after the other,
// one every "Time In" seconds while "Time EN" is on. An empty entry ends the
// rotation: the entries after it are never said. The count runs on a
// one-second timer of its own from construction, so a settings reload does
// not shift it.
class TimedMessages final : public Subsystem {
public:
    // A delay below one second would say a message on every tick.
    static constexpr int DefaultDelay = 60;

    explicit TimedMessages(SubsystemContext& context);
    ~TimedMessages() override;

    void settingsApplied() override;
    void shuttingDown() override;

private:
    void tick();

    const Config& config_;
    CommandQueue& queue_;
    std::unique_ptr<Timer> timer_;
    QStringList messages_;
    bool enabled_ = false;
    int delay_ = DefaultDelay;
    int ticks_ = 0; // seconds counted since the last message
    int index_ = 0; // the entry said next
};

} // namespace zentravo
