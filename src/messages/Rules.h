#pragma once

#include "core/Subsystem.h"
#include "link/QueuedCommand.h"

#include <QStringList>

namespace zentravo {

class CommandQueue;
struct Config;
struct SubsystemContext;

// The operator's rules, sent on request: publicly, or told to the player who
// asked when the rules are announced privately. Each line is queued as a
// rule line, so the queue paces them when there are many. The chat command
// that asks for them runs at most once per log batch, so a burst of
// "!rules" does not flood the server.
class Rules final : public Subsystem {
public:
    explicit Rules(SubsystemContext& context);

    void settingsApplied() override;

    // Sends the rules up to the first empty line. Slot 0 means nobody asked
    // in game: the rules are said publicly.
    void sendRules(const ReplyTarget& asker);

private:
    const Config& config_;
    CommandQueue& queue_;
};

} // namespace zentravo
