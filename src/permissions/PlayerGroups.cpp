/*
 * Fills each listed slot's Group with the group name from the player's database record. When a
 * status batch ends, players are recounted against the default group's name. A GUID counts as
 * admin when its online group number differs from the default group's number.
 */
#include "permissions/PlayerGroups.h"

#include "core/SubsystemContext.h"
#include "permissions/GroupLookup.h"
#include "permissions/GroupTable.h"
#include "players/SlotTable.h"

namespace zentravo {

PlayerGroups::PlayerGroups(SubsystemContext& context)
    : db_(context.database), groups_(context.groups), slots_(context.slots)
{
}

void PlayerGroups::playerListed(const StatusLine& line)
{
    if (SlotTable::isSlot(line.slot))
        slots_[line.slot].Group = groupNameOf(db_, groups_, line.guid);
}

void PlayerGroups::batchFinished(bool)
{
    slots_.recountPlayers(groups_.entry(groups_.DefaultGroup()).Name);
}

bool PlayerGroups::isAdmin(const QString& guid) const
{
    return onlineGroupNumberOf(slots_, groups_, guid).toInt() != groups_.DefaultGroup();
}

} // namespace zentravo
