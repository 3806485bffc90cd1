/*
 * Resolves a GUID's group either from its database record or from the online slots, falling back
 * to the default group whenever neither settles it.
 */
#include "permissions/GroupLookup.h"

#include "permissions/GroupTable.h"
#include "players/PlayerDatabase.h"
#include "players/SlotTable.h"

namespace zentravo {

QString groupNameOf(PlayerDatabase& db, const GroupTable& groups, const QString& guid)
{
    const QString defaultName = groups.entry(groups.DefaultGroup()).Name;
    const int id = db.findPlayerId(guid);
    if (id == 0)
        return defaultName;
    const auto stored = db.groupOf(id);
    // A failed read must not demote anyone to an empty group.
    if (!stored)
        return defaultName;
    if (*stored == u"D")
        return defaultName;
    // Other values go through FindGroup: "0" gives the Owner, a name no entry holds "Unknown
    // [...]".
    return groups.FindGroup(*stored);
}

QString onlineGroupNumberOf(const SlotTable& slots, const GroupTable& groups, const QString& guid)
{
    const int last = std::min(slots.maxClients(), SlotTable::Slots - 1);
    for (int slot = 0; slot <= last; ++slot) {
        if (slots[slot].Guid == guid)
            return QString::number(groups.GroupNtoNum(slots[slot].Group));
    }
    return QString::number(groups.DefaultGroup());
}

} // namespace zentravo
