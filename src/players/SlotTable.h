#pragma once

#include "core/ClanTag.h"
#include "link/SlotOccupancy.h"
#include "players/PlayerSlot.h"

#include <QString>

#include <array>
#include <optional>

namespace zentravo {

// Who is in which server slot: the online player table every rule reads.
class SlotTable : public SlotOccupancy {
public:
    static constexpr int Slots = 51; // 0..50

    explicit SlotTable(int maxClients = 18) { setMaxClients(maxClients); }

    void setMaxClients(int maxClients) { maxClients_ = maxClients; }
    int maxClients() const { return maxClients_; }

    PlayerSlot& operator[](int slot) { return slots_.at(slot); }
    const PlayerSlot& operator[](int slot) const { return slots_.at(slot); }
    static bool isSlot(int slot) { return slot >= 0 && slot < Slots; }
    std::optional<QString> guidInSlot(int slot) const override
    {
        return isSlot(slot) ? std::optional<QString>(slots_[slot].Guid) : std::nullopt;
    }

    // Every StatusSlot := MaxClients + 1.
    void unlistAll();
    // The per-poll fields of every slot back to their cleared values.
    void clearAll();
    // True when the slot text is empty, not a 16-bit number, or already listed.
    bool isListedOrUnusable(const QString& slotText) const;
    // OnlinePlayerCount from OccupiedSlots: the democlient is not counted.
    void countOnlinePlayers();
    // Recounts the players; defaultGroupName tells admins from everyone else.
    void recountPlayers(const QString& defaultGroupName);

    // A quit line "Q;GUID;slot;name" of the game log; returns the slot vacated.
    std::optional<int> vacate(const QString& quitLine);

    int OccupiedSlots = 0;
    int OnlinePlayerCount = 0;
    int OnlineAdminCount = 0;
    bool DemoClientPresent = false;
    QString CurrentMap;
    bool PlayerListChanged = false;
    // Status replies parsed since start-up. The first one is the baseline:
    // whoever it lists was there before the tool and is no arrival.
    int RepliesParsed = 0;

private:
    void clearListing(PlayerSlot& slot) const;

    int maxClients_ = 18;
    std::array<PlayerSlot, Slots> slots_;
};

} // namespace zentravo
