/*
 * Holds the lines bound for the game server and lets at most one out to the command sink each time
 * its clock timer fires. pump waits while the run state or a busy status forbids sending, voids a
 * line whose target slot no longer holds the same GUID or whose player this queue already removed,
 * rewrites kicks to show a reason, throttles rule lines and expands reasons before sending.
 * shutDown stops the timer, drops waiting lines and sends the final command once.
 */
#include "link/CommandQueue.h"

#include "core/Clock.h"
#include "core/RunState.h"
#include "link/CommandSink.h"
#include "link/RconText.h"
#include "link/Reasons.h"
#include "link/SlotOccupancy.h"
#include "link/StatusState.h"
#include "logs/ActivityLog.h"

namespace zentravo {

namespace {

const QString KickReason = QStringLiteral(" \" - ^1Reason: ^7");

// "clientkick 5 reason" -> "clientkick 5 \" - ^1Reason: ^7reason": the
// unclosed quote shows the reason on the player's screen.
void rewriteKick(QString& command, const QString& keyword)
{
    if (!command.startsWith(keyword))
        return;
    // The slot is the two characters after the keyword, trimmed: "clientkick 5 cheat" gives "5"
    // and rest "cheat"; "clientkick 12 x" gives "12" and rest " x".
    const qsizetype at = keyword.size();
    const QString slotText = command.mid(at, 2).trimmed();
    const QString rest = command.mid(at + 2);
    command = keyword + slotText + KickReason + rest;
}

} // namespace

CommandQueue::CommandQueue(Clock& clock, const RunState& state, const StatusState& status, CommandSink& sink,
                           const SlotOccupancy& occupancy, const Reasons& reasons, ActivityLog& log, QObject* parent)
    : QObject(parent), state_(state), status_(status), sink_(sink), occupancy_(occupancy), reasons_(reasons),
      log_(log)
{
    timer_ = clock.createTimer(525, false, [this] { pump(); });
}

CommandQueue::~CommandQueue() = default;

void CommandQueue::setInterval(int ms)
{
    // Clamped to at least 1 ms, so a zero or negative setting still gives a usable interval.
    timer_->setInterval(std::max(1, ms));
}

void CommandQueue::start()
{
    // After shutDown the timer never starts again, whoever asks.
    if (!shutDown_)
        timer_->start();
}

void CommandQueue::stop()
{
    timer_->stop();
}

bool CommandQueue::isRunning() const
{
    return timer_->isActive();
}

void CommandQueue::shutDown()
{
    shutDown_ = true;
    timer_->stop();
    commands_.clear();
    // Waiting lines are discarded, not sent; the final command goes straight to the sink,
    // bypassing pump's checks, and is withheld while ConfigError is set.
    if (finalCommand_ && !state_.ConfigError) {
        const QString text = finalCommand_->text;
        finalCommand_.reset(); // once, though shut-down runs twice
        sink_.sendCommand(text);
    }
}

namespace {

// "name value" -> "name"; a query (the name alone) has no value.
QString variableName(const QString& text)
{
    return text.section(u' ', 0, 0);
}

bool setsVariable(const QueuedCommand& command, const QString& name)
{
    // Text without a blank is a query and never matches; names compare ignoring case, so
    // "sv_Hostname x" replaces a waiting "sv_hostname y".
    return command.kind == QueuedCommand::Kind::ServerVariable && command.text.contains(u' ')
        && variableName(command.text).compare(name, Qt::CaseInsensitive) == 0;
}

} // namespace

void CommandQueue::setVariable(const QueuedCommand& command, Placement placement)
{
    const QString name = variableName(command.text);
    commands_.removeIf([&](const QueuedCommand& waiting) { return setsVariable(waiting, name); });
    if (placement == Placement::Front)
        prepend(command);
    else
        append(command);
}

void CommandQueue::pump()
{
    // While the configuration is in error, the game is not running or a status request is busy,
    // nothing is sent or dropped; the line waits for a later tick.
    if (state_.ConfigError || !state_.GameRunning || status_.StatusBusy || commands_.isEmpty())
        return;
    // A copy: whatever the reports below set off may queue lines of its own.
    const QueuedCommand next = commands_.first();

    if (next.target) {
        const std::optional<QString> holder = occupancy_.guidInSlot(next.target->slot);
        if (!holder) {
            // Nothing builds such a line; a target we cannot check is not sent.
            commands_.removeFirst();
            log_.report(Severity::Error, QStringLiteral("Dropped a queued command with an unusable slot (%1): %2")
                         .arg(next.target->slot)
                         .arg(next.text));
            return;
        }
        if (*holder != next.target->guid || removed_.contains(*next.target)) {
            commands_.removeFirst(); // the slot changed hands, or he was removed: the line is void
            return;
        }
    }

    QString command = next.text;
    rewriteKick(command, QStringLiteral("clientkick "));
    rewriteKick(command, QStringLiteral("tempbanclient "));

    if (next.isRuleLine()) {
        // With 5 rules (over 4), a rule line is sent and sets the skip flag; the next tick finds a
        // rule line and the flag, clears it and waits; the one after sends again. Any other line
        // clears the flag and is sent at once.
        if (ruleCount_ > RulesSentEveryTick) {
            if (ruleLineSkip_) {
                ruleLineSkip_ = false;
                return; // the rule line waits one tick
            }
            ruleLineSkip_ = true;
        }
    } else {
        ruleLineSkip_ = false;
    }

    command = reasons_.expand(command);
    // Remove before sending: the send reports into the logs, and nothing it
    // triggers may see this line still queued.
    commands_.removeFirst();
    // Only a guarded removal is remembered, so later guarded lines for that player are voided
    // until playerListRead clears the list.
    if (next.target && next.kind == QueuedCommand::Kind::Removal)
        removed_.append(*next.target);
    sink_.sendCommand(command);
}

void CommandQueue::sendPublic(const QString& text)
{
    const QString safe = rconSafe(text);
    if (!safe.isEmpty())
        append({QueuedCommand::Kind::Message, QStringLiteral("say ") + safe, std::nullopt, {}});
}

void CommandQueue::enqueueGuarded(const QString& command, const PlayerRef& target)
{
    // Slot 0 has no player to guard, so the command is appended unbound at the back, even a kick.
    if (target.slot == 0)
        append(QueuedCommand::plain(command));
    else
        enqueueGuarded(QueuedCommand::guarded(command, target));
}

void CommandQueue::enqueueGuarded(const QueuedCommand& command)
{
    // Kicks and bans overtake every waiting message; a message that merely
    // mentions a kick does not.
    if (command.kind == QueuedCommand::Kind::Removal)
        prepend(command);
    else
        append(command);
}

void CommandQueue::queuePrivate(const ReplyTarget& to, const QString& safeText)
{
    // Slot 3 and "hi" queue "tell 3 ^1PM: hi" as a message bound to slot 3's player, so it is
    // dropped if he leaves before it is sent.
    enqueueGuarded({QueuedCommand::Kind::Message, QStringLiteral("tell %1 ^1PM: %2").arg(to.slot).arg(safeText), to,
                    Requester::of(to)});
}

void CommandQueue::sendPrivate(const ReplyTarget& to, const QString& text)
{
    if (to.slot == 0)
        return;
    queuePrivate(to, rconSafe(text));
}

void CommandQueue::sendUnknownCommandReply(const ReplyTarget& to)
{
    sendPrivate(to, QStringLiteral("^2That command does not exist or cannot be found"));
}

void CommandQueue::sendPrivateLong(const ReplyTarget& to, const QString& message)
{
    if (to.slot == 0)
        return;
    const QString text = rconSafe(message);
    const QStringList words = text.split(u' ');
    // Splitting on single blanks means this equals the letters of all words summed; sum reaching
    // it marks the last word, which is added and queued at once.
    const qsizetype totalLetters = text.size() - (words.size() - 1);
    QString chunk;
    bool chunkHasWords = false;
    qsizetype counter = 0;
    qsizetype sum = 0;
    auto queueChunk = [&] {
        queuePrivate(to, chunk);
        chunk.clear();
        chunkHasWords = false;
    };
    for (const QString& word : words) {
        counter += word.size();
        sum += word.size();
        // Once a word takes the chunk past 40 letters, the chunk so far is queued and that word
        // starts a new one.
        if (counter > MaxPmLetters) {
            if (chunkHasWords)
                queueChunk();
            chunk = QStringLiteral(" ") + word;
            chunkHasWords = true;
            counter = 0;
        } else if (sum >= totalLetters) {
            chunk += QStringLiteral(" ") + word;
            queueChunk();
            return;
        } else {
            chunk += QStringLiteral(" ") + word;
            chunkHasWords = true;
        }
    }
    // Reached when the last word itself overflowed a chunk: it then sits alone in chunk and is
    // queued here.
    if (chunkHasWords)
        queueChunk();
}

} // namespace zentravo
