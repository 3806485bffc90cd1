#include "players/PresenceTracker.h"

#include "core/NumberText.h"
#include "core/SubsystemContext.h"
#include "players/OnlineList.h"
#include "players/PlayerDatabase.h"
#include "players/SlotTable.h"

#include <QStringList>

namespace zentravo {

PresenceTracker::PresenceTracker(SubsystemContext& context)
    : slots_(context.slots), online_(context.online), db_(context.database)
{
}

void PresenceTracker::playerJoined(const PresenceChange&)
{
    slots_.PlayerListChanged = true;
}

void PresenceTracker::playerLeft(const PresenceChange& change)
{
    const QStringList fields = change.line.split(u';');
    if (fields.size() < 4)
        return;
    // Only the slot's own player leaving makes the next occupant an arrival;
    // a late quit of an earlier occupant leaves the one there now alone.
    const auto slot = toInt16(change.slotText);
    if (slot && SlotTable::isSlot(*slot) && (slots_[*slot].Guid.isEmpty() || slots_[*slot].Guid == change.guid))
        slots_[*slot].LastDbIdText.clear();
    if (toInt32(change.guid).value_or(-1) == 0)
        return;
    const int id = db_.findPlayerId(change.guid);
    db_.touchLastSeen(QString::number(id));
    if (const auto vacated = slots_.vacate(change.line); vacated && *vacated != 0)
        online_.clearRow(*vacated);
}

void PresenceTracker::batchFinished(bool)
{
    slots_.PlayerListChanged = false;
}

} // namespace zentravo
