#pragma once

#include <array>

namespace zentravo {

// The warnings the weapon rules (forbidden weapons, Second Chance) have
// given the player in each slot 0..30, and whether one of them already warned
// him in the current log batch: the rules share one count and one warning
// per batch. Slots outside 0..30 hold nothing.
class WeaponWarnings {
public:
    static constexpr int Slots = 31; // 0..30

    static bool isSlot(int slot) { return slot >= 0 && slot < Slots; }

    int count(int slot) const { return isSlot(slot) ? entries_[slot].count : 0; }
    bool warnedInBatch(int slot) const { return isSlot(slot) && entries_[slot].warnedInBatch; }

    // One more warning; the new count (0 for a slot outside the table).
    int addWarning(int slot);
    void markWarnedInBatch(int slot);
    // After a kick the count starts again.
    void resetCount(int slot);

    // A new log batch: everybody may be warned once more.
    void startBatch();
    // A new occupant of the slot starts with a clean sheet.
    void playerArrived(int slot);

private:
    struct Entry {
        int count = 0;
        bool warnedInBatch = false;
    };
    std::array<Entry, Slots> entries_{};
};

} // namespace zentravo
