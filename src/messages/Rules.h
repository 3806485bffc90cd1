#pragma once

#include "core/LogListener.h"
#include "core/Subsystem.h"
#include "link/QueuedCommand.h"

#include <QStringList>

namespace zentravo {

class CommandQueue;
struct Config;
struct SubsystemContext;

// The operator's rules, sent on request: publicly, or told to the player who
// asked when the rules are announced privately. Each line is queued as a
// rule line, so the queue paces them when there are many. A player's
// request is answered at most once per log batch, so a burst of "!rules"
// in one batch does not flood the server.
class Rules final : public Subsystem, public LogListener {
public:
    explicit Rules(SubsystemContext& context);

    void settingsApplied() override;
    void batchStarted() override { sentThisBatch_ = false; }

    // Sends the rules up to the first empty line. Slot 0 means nobody asked
    // in game: the rules are said publicly. False when they were already sent
    // in this batch.
    bool sendRules(const ReplyTarget& asker);

private:
    const Config& config_;
    CommandQueue& queue_;
    bool sentThisBatch_ = false;
};

} // namespace zentravo
