#include "enforcement/WeaponRestrictions.h"

#include "core/AnnounceModes.h"
#include "core/Config.h"
#include "core/NumberText.h"
#include "core/SubsystemContext.h"
#include "enforcement/WeaponWarnings.h"
#include "link/CommandQueue.h"
#include "link/RconText.h"
#include "logs/ActivityLog.h"
#include "players/SlotTable.h"

namespace zentravo {

WeaponRestrictions::WeaponRestrictions(SubsystemContext& context, WeaponWarnings& warnings)
    : config_(context.config), slots_(context.slots), queue_(context.queue), log_(context.log), warnings_(warnings)
{
}

void WeaponRestrictions::settingsApplied()
{
    // Read once here, not per line: a busy log is mostly kill and damage lines.
    forbidden_ = restricted::flagsOf(config_.WeaponFlags);
}

void WeaponRestrictions::check(const CombatEvent& event)
{
    if (forbidden_.none())
        return;
    // Damage without an attacker (-1), a slot beyond 30 or no number at all: nobody to warn.
    const std::optional<int> k = toInt16(event.attacker.slotText);
    if (!k || !WeaponWarnings::isSlot(*k) || warnings_.warnedInBatch(*k))
        return;
    const QString item = restricted::restrictedItemName(forbidden_, event.weapon, event.meansOfDeath);
    if (item.isEmpty())
        return;
    // The log runs behind the status poll: a line about a player who has
    // left must not count against whoever sits in his slot now.
    if (event.attacker.guid.isEmpty() || slots_[*k].Guid != event.attacker.guid)
        return;
    warnOrKick(event, *k, item);
}

void WeaponRestrictions::warnOrKick(const CombatEvent& event, int k, const QString& item)
{
    warnings_.markWarnedInBatch(k);
    const int count = warnings_.addWarning(k);
    const int limit = config_.WeaponWarns;
    const PlayerRef attacker{k, event.attacker.guid.toString()};
    const QString name = event.attacker.name.toString();
    const QString safeName = rconSafe(name);
    const AnnounceModes modes = AnnounceModes::fromValues(config_.PMSettings);
    const QString slotText = QString::number(k);

    if (count <= limit) {
        // One arg() call each: a "%1" in a player's name is not a placeholder.
        const QString told = QStringLiteral("^1Warning ^2%1, ^1Reason: ^2%2 is not allowed! [Warning ^1%3 ^2of %4]")
                                 .arg(safeName, item, QString::number(count), QString::number(limit));
        const QString line = modes.of(AnnounceKind::WeaponWarn) == Announcement::Public
            ? QStringLiteral("say ") + told
            : QStringLiteral("tell %1 ^2PM: %2").arg(slotText, told);
        queue_.enqueueGuarded(QueuedCommand{QueuedCommand::Kind::Message, line, attacker, Requester::program()});
        log_.report(Severity::Info, QStringLiteral("Warning %1, for using: %2 [Warning %3 of %4]")
                                        .arg(name, item, QString::number(count), QString::number(limit)));
        return;
    }

    warnings_.resetCount(k);
    log_.report(Severity::Info, QStringLiteral("Kicking %1, for using: %2").arg(name, item));
    // The kick overtakes the waiting messages; its announcement goes just
    // before it, while he is still in the slot, so a poll cannot drop it.
    queue_.enqueueGuarded(QueuedCommand{
        QueuedCommand::Kind::Removal,
        QStringLiteral("clientkick %1  %2 is not allowed on this server!\"").arg(slotText, item), attacker,
        Requester::program()});
    if (modes.of(AnnounceKind::WeaponKick) == Announcement::Public)
        queue_.prepend(QueuedCommand{QueuedCommand::Kind::Message,
                                     QStringLiteral("say ^1Kicking ^2%1, ^1Reason: ^2%2 is not allowed!").arg(safeName, item),
                                     attacker, Requester::program()});
}

} // namespace zentravo
