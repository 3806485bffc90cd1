/*
 * Holds the per-slot listings and the counts derived from them. A status parse unlists and clears
 * every slot before refilling them and then derives the counts; a quit line from the game log
 * vacates one slot. A StatusSlot of MaxClients + 1 marks a slot as not listed in the current
 * reply.
 */
#include "players/SlotTable.h"

#include "core/NumberText.h"

#include <QStringList>

namespace zentravo {

void SlotTable::unlistAll()
{
    for (PlayerSlot& slot : slots_)
        slot.StatusSlot = maxClients_ + 1;
}

// LastDbIdText is left untouched, so the previous occupant's record survives a clear and can still
// be compared at the next poll.
void SlotTable::clearListing(PlayerSlot& slot) const
{
    slot.Name.clear();
    slot.Guid.clear();
    slot.Group.clear();
    slot.Ip.clear();
    slot.Ping.clear();
    slot.Score = QStringLiteral("0");
    slot.StatusSlot = maxClients_ + 1;
    slot.DbId = 0;
    slot.DbIdText.clear();
}

void SlotTable::clearAll()
{
    for (PlayerSlot& slot : slots_)
        clearListing(slot);
}

void SlotTable::countOnlinePlayers()
{
    // With five occupied slots, one of them the democlient's, four players are online; at
    // MaxClients 18 a count of 18 is cut to 17.
    OnlinePlayerCount = DemoClientPresent ? OccupiedSlots - 1 : OccupiedSlots;
    // The server's own count never reaches its slot count: one is the democlient's.
    if (OnlinePlayerCount >= maxClients_)
        OnlinePlayerCount = maxClients_ - 1;
}

bool SlotTable::isListedOrUnusable(const QString& slotText) const
{
    if (slotText.isEmpty())
        return true;
    const auto number = toInt16(slotText);
    if (!number)
        return true;
    for (const PlayerSlot& slot : slots_) {
        if (slot.StatusSlot == *number)
            return true;
    }
    return false;
}

void SlotTable::recountPlayers(const QString& defaultGroupName)
{
    OccupiedSlots = 0;
    OnlineAdminCount = 0;
    // The loop never reads past slot 50: a MaxClients of 64 still stops at 50.
    const int last = std::min(maxClients_, Slots - 1);
    for (int i = 0; i <= last; ++i) {
        const PlayerSlot& slot = slots_[i];
        if (slot.Name.isEmpty())
            continue;
        ++OccupiedSlots;
        if (!slot.Group.isEmpty() && slot.Group != defaultGroupName)
            ++OnlineAdminCount;
    }
    countOnlinePlayers();
}

std::optional<int> SlotTable::vacate(const QString& quitLine)
{
    const QStringList fields = quitLine.split(u';');
    if (fields.size() < 4)
        return std::nullopt;
    const QString guid = fields[1];
    const auto number = toInt16(fields[2]);
    if (!number || !isSlot(*number))
        return std::nullopt;
    const QString name = withoutClanTag(fields[3]);
    // Set before the guid check, so even a quit line that vacates nothing marks the player list
    // changed.
    PlayerListChanged = true;
    PlayerSlot& slot = slots_[*number];
    // The democlient's quit only clears the presence flag and its record marker; its name and
    // other listing fields stay.
    if (name == u"democlient") {
        DemoClientPresent = false;
        slot.LastDbIdText = QStringLiteral("0");
        return *number;
    }
    // A late quit line must not evict whoever holds the slot now.
    if (!slot.Guid.isEmpty() && slot.Guid != guid)
        return std::nullopt;
    clearListing(slot);
    slot.LastDbIdText = QStringLiteral("0");
    return *number;
}

} // namespace zentravo
