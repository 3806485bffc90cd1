#include "players/PlayerArrivals.h"

#include "core/RunState.h"
#include "link/CommandQueue.h"
#include "logs/ActivityLog.h"
#include "permissions/GroupLookup.h"
#include "permissions/GroupTable.h"
#include "players/OnlineList.h"
#include "players/PlayerDatabase.h"
#include "players/SlotTable.h"

namespace zentravo {

PlayerArrivals::PlayerArrivals(PlayerDatabase& db, const GroupTable& groups, SlotTable& slots, OnlineList& online,
                               CommandQueue& queue, const RunState& state, ActivityLog& log)
    : db_(db), groups_(groups), slots_(slots), online_(online), queue_(queue), state_(state), log_(log)
{
}

void PlayerArrivals::CheckPlayerDB(const StatusLine& line)
{
    if (line.name == u"democlient" || !SlotTable::isSlot(line.slot))
        return;
    PlayerSlot& slot = slots_[line.slot];
    QString group;
    QString firstSeen;
    if (!line.name.startsWith(u"Unknown")) {
        if (line.guid == u"0" || line.name.isEmpty())
            return;
        int id = db_.FindGUIDDatabase(line.guid);
        bool isNew = false;
        if (id == 0) {
            db_.AddPlayer(line.name, line.guid, QStringLiteral("D"));
            id = db_.FindGUIDDatabase(line.guid);
            isNew = true;
        }
        slot.DbId = id;
        slot.DbIdText = QString::number(id);
        group = CheckAdminGroup(db_, groups_, line.guid);
        // Players listed by the first reply after start-up were there before
        // the tool, even when the log went live before that reply came.
        const bool arrival = slot.LastDbIdText != slot.DbIdText && state_.LogLive && slots_.RepliesParsed > 0;
        if (arrival && !line.name.startsWith(u"democlient")) {
            slot.LastDbIdText = slot.DbIdText;
            slot.WeaponWarnings = 0;
            slot.LanguageWarnings = 0;
            db_.UpdateDB(db_.FindGUIDDatabase(line.guid), line.name);
            slot.LastKillText.clear();
            if (group.isEmpty())
                group = groups_.entry(groups_.DefaultGroup()).Name;
            if (ComposeWelcome)
                ComposeWelcome(line.slot, line.name, group, isNew);
        }
        slot.LastDbIdText = slot.DbIdText;
        firstSeen = db_.getFirstSeen(id);
    }
    online_.setCell(line.slot, OnlineList::Group, group);
    online_.setCell(line.slot, OnlineList::FirstSeen, firstSeen);
}

void PlayerArrivals::checkDban(int slotNumber)
{
    if (!SlotTable::isSlot(slotNumber))
        return;
    PlayerSlot& slot = slots_[slotNumber];
    if (slot.Group != u"Banned" || slot.Ping == u"CNCT" || slot.Ping == u"999")
        return;
    log_.SMS(QStringLiteral("Offline banning player: ") + slot.Name);
    queue_.enqueueGuarded(QStringLiteral("banclient %1").arg(slotNumber), {slotNumber, slot.Guid});
    slot.Group = groups_.entry(groups_.DefaultGroup()).Name;
}

} // namespace zentravo
