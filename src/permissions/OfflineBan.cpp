/*
 * Acts on every status line: a listed slot whose Group is "Banned" gets a queued "banclient
 * <slot>", bound to that slot and GUID. Slots still connecting ("CNCT") or showing ping 999 are
 * skipped. Afterwards the slot's Group is set to the default group's name, so further status lines
 * for the same player queue no second ban.
 */
#include "permissions/OfflineBan.h"

#include "core/SubsystemContext.h"
#include "link/CommandQueue.h"
#include "logs/ActivityLog.h"
#include "permissions/GroupTable.h"
#include "players/SlotTable.h"

namespace zentravo {

OfflineBan::OfflineBan(SubsystemContext& context)
    : groups_(context.groups), slots_(context.slots), queue_(context.queue), log_(context.log)
{
}

void OfflineBan::playerListed(const StatusLine& line)
{
    if (!SlotTable::isSlot(line.slot))
        return;
    PlayerSlot& slot = slots_[line.slot];
    if (slot.Group != u"Banned" || slot.Ping == u"CNCT" || slot.Ping == u"999")
        return;
    log_.report(Severity::Info, QStringLiteral("Offline banning player: ") + slot.Name);
    queue_.enqueueGuarded(QStringLiteral("banclient %1").arg(line.slot), {line.slot, slot.Guid});
    slot.Group = groups_.entry(groups_.DefaultGroup()).Name;
}

} // namespace zentravo
