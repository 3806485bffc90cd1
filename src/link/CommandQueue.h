#pragma once

#include "link/QueuedCommand.h"

#include <QList>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

namespace zentravo {

class ActivityLog;
class Clock;
class CommandSink;
class Reasons;
class SlotOccupancy;
class Timer;
struct RunState;
struct StatusState;

// Everything sent to the game server leaves through this queue, one line per
// tick, so the server is never flooded. A line bound to a player leaves only
// while his slot still holds him; rule lines are throttled when there are
// many rules.
class CommandQueue : public QObject {
    Q_OBJECT
public:
    // Letters of one private message before a long one is split.
    static constexpr int MaxPmLetters = 40;
    // With more rules than this, rule lines leave on every second tick.
    static constexpr int RulesSentEveryTick = 4;

    CommandQueue(Clock& clock, const RunState& state, const StatusState& status, CommandSink& sink,
                 const SlotOccupancy& occupancy, const Reasons& reasons, ActivityLog& log, QObject* parent = nullptr);
    ~CommandQueue() override;

    void append(const QueuedCommand& command) { commands_.append(command); }
    // Goes before every line already waiting.
    void prepend(const QueuedCommand& command) { commands_.prepend(command); }
    // Where a server variable's new value goes.
    enum class Placement { Back, Front };
    // Sets a server variable: a setting of the same variable still waiting
    // is dropped first, so an older value is never sent after a newer one.
    // Queries of the variable (its name alone) stay.
    void setVariable(const QueuedCommand& command, Placement placement);
    // Sent straight away when the queue shuts down, after the waiting lines
    // are discarded: what the server must be left with when the program ends.
    void setFinalCommand(const QueuedCommand& command) { finalCommand_ = command; }
    const QList<QueuedCommand>& commands() const { return commands_; }
    bool isEmpty() const { return commands_.isEmpty(); }

    // The queue timer: interval "Queue Time"; stopped for good at shut-down.
    void setInterval(int ms);
    void start();
    void stop();
    void shutDown();
    bool isRunning() const;

    // One tick: sends at most one line.
    void pump();
    // A fresh player list was read: the slots show again who is where. Until
    // then a player this queue removed (kick or ban) is taken as gone, though
    // the table still lists him: his slot may already hold a newcomer.
    void playerListRead() { removed_.clear(); }

    // How many lines the rules text holds.
    void setRuleCount(int rules) { ruleCount_ = rules; }

    // "say" and the text, with whatever could end the command removed.
    void sendPublic(const QString& text);
    // Bound to the player now in the target slot; kicks and bans so bound
    // overtake every waiting line. Slot 0 queues the command unbound.
    void enqueueGuarded(const QString& command, const PlayerRef& target);
    // A line already bound to its player: removals go first, the rest last.
    void enqueueGuarded(const QueuedCommand& command);
    // A private reply to the player whose chat command is answered; nothing
    // when there is no such player (slot 0).
    void sendPrivate(const ReplyTarget& to, const QString& text);
    // The same, split into messages of about forty letters at blanks.
    void sendPrivateLong(const ReplyTarget& to, const QString& text);
    // The reply to a chat command that is not known.
    void sendUnknownCommandReply(const ReplyTarget& to);

private:
    void queuePrivate(const ReplyTarget& to, const QString& safeText);

    const RunState& state_;
    const StatusState& status_;
    CommandSink& sink_;
    const SlotOccupancy& occupancy_;
    const Reasons& reasons_;
    ActivityLog& log_;
    QList<QueuedCommand> commands_;
    std::unique_ptr<Timer> timer_;
    int ruleCount_ = 0;
    bool ruleLineSkip_ = false; // the last line sent was a throttled rule line
    bool shutDown_ = false;
    std::optional<QueuedCommand> finalCommand_;
    QList<PlayerRef> removed_; // since the last player list
};

} // namespace zentravo
