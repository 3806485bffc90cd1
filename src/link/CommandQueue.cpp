#include "link/CommandQueue.h"

#include "core/Clock.h"
#include "core/NumberText.h"
#include "core/RunState.h"
#include "link/RconText.h"
#include "link/RconTransport.h"
#include "link/Reasons.h"
#include "link/StatusState.h"
#include "logs/ActivityLog.h"
#include "players/SlotTable.h"

namespace zentravo {

namespace {

const QString KickReason = QStringLiteral(" \" - ^1Reason: ^7");

// "clientkick 5 reason" -> "clientkick 5 \" - ^1Reason: ^7reason": the
// unclosed quote shows the reason on the player's screen.
void rewriteKick(QString& command, const QString& keyword)
{
    if (!command.startsWith(keyword))
        return;
    const qsizetype at = keyword.size();
    const QString slotText = command.mid(at, 2).trimmed();
    const QString rest = command.mid(at + 2);
    command = keyword + slotText + KickReason + rest;
}

} // namespace

bool isRemovalCommand(const QString& command)
{
    return command.startsWith(u"clientkick ") || command.startsWith(u"tempbanclient ") ||
           command.startsWith(u"banclient ");
}

CommandQueue::CommandQueue(Clock& clock, const RunState& state, const StatusState& status, RconTransport& transport,
                           const SlotTable& slots, const Reasons& reasons, ActivityLog& log, QObject* parent)
    : QObject(parent), state_(state), status_(status), transport_(transport), slots_(slots), reasons_(reasons),
      log_(log)
{
    timer_ = clock.createTimer(525, false, [this] { pump(); });
}

CommandQueue::~CommandQueue() = default;

void CommandQueue::setInterval(int ms)
{
    timer_->setInterval(std::max(1, ms));
}

void CommandQueue::start()
{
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
    lines_.clear();
}

void CommandQueue::pump()
{
    if (state_.ConfigError || !state_.GameRunning || status_.StatusBusy || lines_.isEmpty())
        return;
    QString command = lines_.first();

    if (command.startsWith(u';')) {
        const QStringList fields = command.split(u';');
        const auto slot = toInt16(fields.value(1));
        if (!slot || !SlotTable::isSlot(*slot)) {
            // No part builds such a line; a target we cannot check is not sent.
            lines_.removeFirst();
            log_.SMS(QStringLiteral("Dropped a queued command with an unusable slot: %1").arg(command), colour::Red);
            return;
        }
        if (slots_.guidOf(*slot) != fields.value(2)) {
            lines_.removeFirst(); // the slot changed hands: the line is void
            return;
        }
        command = fields.value(3);
    }

    rewriteKick(command, QStringLiteral("clientkick "));
    rewriteKick(command, QStringLiteral("tempbanclient "));

    if (command.endsWith(u"|r")) {
        command.chop(2);
        if (RuleLineCount + 1 > 4) {
            if (RuleLineSkip) {
                RuleLineSkip = false;
                return; // the rule line waits one tick
            }
            RuleLineSkip = true;
        }
    } else {
        RuleLineSkip = false;
    }

    command = reasons_.CheckReasons(command);
    // Remove before sending: the send reports into the logs, and nothing it
    // triggers may see this line still queued.
    lines_.removeFirst();
    transport_.SendRCON(command);
}

void CommandQueue::SendSay(const QString& text)
{
    const QString safe = rconSafe(text);
    if (!safe.isEmpty())
        append(QStringLiteral("say ") + safe);
}

void CommandQueue::List3A(const QString& command, int slot, const QString& guid)
{
    if (slot == 0) {
        append(command);
        return;
    }
    const QString guarded = QStringLiteral(";%1;%2;%3").arg(slot).arg(guid, command);
    // Kicks and bans overtake every waiting message; a message that merely
    // mentions a kick does not.
    if (isRemovalCommand(command))
        prepend(guarded);
    else
        append(guarded);
}

QString CommandQueue::queuePm(const QString& text) const
{
    return QStringLiteral("tell %1 ^1PM: %2").arg(SpeakerSlot).arg(text);
}

void CommandQueue::SendPM(const QString& text)
{
    if (SpeakerSlot == 0)
        return;
    List3A(queuePm(rconSafe(text)), SpeakerSlot, SpeakerGuid);
}

void CommandQueue::SENDnoPR()
{
    SendPM(QStringLiteral("^2That command does not exist or cannot be found"));
}

void CommandQueue::SendPMLong(const QString& message)
{
    if (SpeakerSlot == 0)
        return;
    const QString text = rconSafe(message);
    const QStringList words = text.split(u' ');
    const qsizetype totalLetters = text.size() - (words.size() - 1);
    QString chunk;
    bool chunkHasWords = false;
    qsizetype counter = 0;
    qsizetype sum = 0;
    auto queueChunk = [&] {
        List3A(queuePm(chunk), SpeakerSlot, SpeakerGuid);
        chunk.clear();
        chunkHasWords = false;
    };
    for (const QString& word : words) {
        counter += word.size();
        sum += word.size();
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
    if (chunkHasWords)
        queueChunk();
}

} // namespace zentravo
