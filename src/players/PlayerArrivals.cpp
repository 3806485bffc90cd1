#include "players/PlayerArrivals.h"

#include "core/RunState.h"
#include "core/SubsystemContext.h"
#include "players/OnlineList.h"
#include "players/PlayerDatabase.h"
#include "players/SlotTable.h"
#include "players/StatusPoller.h"

namespace zentravo {

PlayerArrivals::PlayerArrivals(SubsystemContext& context, StatusPoller& poller)
    : db_(context.database), slots_(context.slots), online_(context.online), state_(context.state), poller_(poller)
{
}

void PlayerArrivals::playerListed(const StatusLine& line)
{
    if (line.name == u"democlient" || !SlotTable::isSlot(line.slot))
        return;
    PlayerSlot& slot = slots_[line.slot];
    QString group;
    QString firstSeen;
    if (!line.name.startsWith(u"Unknown")) {
        if (line.guid == u"0" || line.name.isEmpty())
            return;
        int id = db_.findPlayerId(line.guid);
        bool isNew = false;
        if (id == 0) {
            db_.addPlayer(line.name, line.guid, QStringLiteral("D"));
            id = db_.findPlayerId(line.guid);
            isNew = true;
            if (id == 0 && !db_.isOpen() && (unfiled_.size() < MaxUnfiled || unfiled_.contains(line.guid)))
                unfiled_.insert(line.guid, line.name);
        }
        slot.DbId = id;
        slot.DbIdText = QString::number(id);
        group = slot.Group;
        // With the database away nobody can be told from anyone else: an
        // arrival (and whether it is a first visit) waits until it is back,
        // and those already here are not greeted again.
        const bool known = id != 0 || db_.isOpen();
        // Players listed by the first reply after start-up were there before
        // the tool, even when the log went live before that reply came.
        const bool arrival = known && slot.LastDbIdText != slot.DbIdText && state_.LogLive && slots_.RepliesParsed > 0;
        if (arrival && !line.name.startsWith(u"democlient")) {
            slot.LastDbIdText = slot.DbIdText;
            db_.recordVisit(db_.findPlayerId(line.guid), line.name);
            poller_.announceArrival(line, isNew);
        }
        if (known)
            slot.LastDbIdText = slot.DbIdText;
        firstSeen = db_.firstSeenOf(id);
    }
    online_.setCell(line.slot, OnlineList::Group, group);
    online_.setCell(line.slot, OnlineList::FirstSeen, firstSeen);
}

void PlayerArrivals::pollFinished()
{
    for (auto it = unfiled_.begin(); it != unfiled_.end();) {
        if (db_.findPlayerId(it.key()) == 0 && !db_.addPlayer(it.value(), it.key(), QStringLiteral("D"))
            && !db_.isOpen())
            return; // still away: the next poll tries again
        it = unfiled_.erase(it);
    }
}

} // namespace zentravo
