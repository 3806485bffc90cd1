#include "enforcement/LanguageFilter.h"

#include "core/AnnounceModes.h"
#include "core/Config.h"
#include "core/NumberText.h"
#include "core/SubsystemContext.h"
#include "link/CommandQueue.h"
#include "link/RconText.h"
#include "logs/ActivityLog.h"
#include "permissions/GroupAssignment.h"
#include "players/SlotTable.h"

namespace zentravo {

namespace {

const QString KickReason = QStringLiteral("Watch your language!");

} // namespace

LanguageFilter::LanguageFilter(SubsystemContext& context, GroupAssignment& assignment)
    : config_(context.config), table_(context.slots), queue_(context.queue), log_(context.log), assignment_(assignment)
{
}

void LanguageFilter::settingsApplied()
{
    // Parsed once per settings change, not per chat line.
    words_ = BadWordList(config_.LangList);
}

void LanguageFilter::batchStarted()
{
    for (SlotState& slot : slots_)
        slot.dealtWithInBatch = false;
}

void LanguageFilter::playerArrived(const StatusLine& line, bool)
{
    if (isSlot(line.slot))
        slots_[line.slot] = {};
}

bool LanguageFilter::exemptCommand(const ChatMessage& chat) const
{
    return chat.isCommand() && table_.OccupiedSlots > 0;
}

void LanguageFilter::chatReceived(const ChatMessage& chat)
{
    if (!config_.LangFilter || words_.isEmpty() || chat.guid.isEmpty())
        return;
    const std::optional<int> slot = toInt16(chat.slotText);
    if (!slot || !isSlot(*slot))
        return;
    const int n = *slot;
    if (slots_[n].dealtWithInBatch)
        return;
    const std::optional<BadWordList::Verdict> verdict = words_.judge(chat.message);
    if (!verdict || exemptCommand(chat))
        return;

    // The log runs behind the status poll: whoever the table now holds in
    // the slot may be someone else. A ban still holds for the speaker's
    // record; nothing else may touch the newcomer.
    const bool speakerListed = table_[n].Guid == chat.guid;
    if (verdict->action == Action::Ban) {
        punish(chat, n, Action::Ban, verdict->token);
        return;
    }
    if (!speakerListed)
        return;
    if (verdict->action != Action::Warn) {
        punish(chat, n, verdict->action, verdict->token);
        return;
    }
    SlotState& state = slots_[n];
    state.dealtWithInBatch = true;
    ++state.warnings;
    if (state.warnings > config_.LangWarn)
        punish(chat, n, Action::Kick, verdict->token);
    else
        warn(chat, n, verdict->token);
}

void LanguageFilter::warn(const ChatMessage& chat, int n, const QString& token)
{
    const int count = slots_[n].warnings;
    const QString limit = QString::number(config_.LangWarn);
    // One arg() call each: a "%1" in a player's words is not a placeholder.
    log_.report(Severity::Info, QStringLiteral("Warning %1 for language: %2 [Warning %3 of %4]")
                                    .arg(chat.name, token, QString::number(count), limit));
    const QString line = AnnounceModes::fromValues(config_.PMSettings).of(AnnounceKind::LanguageWarn) == Announcement::Public
        ? QStringLiteral("say ^1Warning ^2%1, ^1Reason: ^2Please watch your language! [Warning ^1%2 ^2of %3]")
              .arg(rconSafe(chat.name), QString::number(count), limit)
        : QStringLiteral("tell %1 ^2PM: ^1You have been warned: ^2Please watch your language! [Warning ^1%2 ^2of %3]")
              .arg(QString::number(n), QString::number(count), limit);
    queue_.enqueueGuarded(QueuedCommand{QueuedCommand::Kind::Message, line, PlayerRef{n, chat.guid}, Requester::program()});
}

void LanguageFilter::punish(const ChatMessage& chat, int n, Action action, const QString& token)
{
    const PlayerRef speaker{n, chat.guid};
    if (table_[n].Guid == chat.guid) {
        slots_[n].warnings = 0;
        // Dealt with: his further lines in this batch are not examined, so
        // one outburst is punished once.
        slots_[n].dealtWithInBatch = true;
    }

    QString removal;
    switch (action) {
    case Action::Ban: {
        log_.report(Severity::Info, QStringLiteral("Banning %1 for language: %2").arg(chat.name, token));
        // Stored under the GUID that spoke: he is banned again on his next visit.
        const GroupAssignment::Outcome stored =
            assignment_.assignGuid(chat.guid, {QStringLiteral("Banned"), chat.name, std::nullopt, speaker});
        if (stored == GroupAssignment::Outcome::NoRecord)
            log_.report(Severity::Warning,
                        QStringLiteral("%1 has no record in the player database yet: the language ban is stored with a new one")
                            .arg(chat.name));
        removal = QStringLiteral("banclient %1").arg(n);
        break;
    }
    case Action::TempBan:
        log_.report(Severity::Info, QStringLiteral("Tempbanning %1 for language: %2").arg(chat.name, token));
        removal = QStringLiteral("tempbanclient %1 %2\"").arg(QString::number(n), KickReason);
        break;
    case Action::Kick:
    case Action::Warn:
        log_.report(Severity::Info, QStringLiteral("Kicking %1 for language: %2").arg(chat.name, token));
        removal = QStringLiteral("clientkick %1 %2\"").arg(QString::number(n), KickReason);
        break;
    }

    // Both overtake the waiting messages, the announcement first: said while
    // he is still in the slot, a poll after the kick cannot drop it.
    queue_.enqueueGuarded(QueuedCommand{QueuedCommand::Kind::Removal, removal, speaker, Requester::program()});
    if (AnnounceModes::fromValues(config_.PMSettings).of(AnnounceKind::LanguageKick) == Announcement::Public)
        queue_.prepend(QueuedCommand{QueuedCommand::Kind::Message,
                                     QStringLiteral("say ^1Kicking ^2%1, ^1Reason:  ^2%2").arg(rconSafe(chat.name), KickReason),
                                     speaker, Requester::program()});
}

} // namespace zentravo
