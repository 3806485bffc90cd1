/*
 * Keeps the per-slot warning counts and batch flags shared by the weapon rules; every method
 * ignores slots outside 0..30.
 */
#include "enforcement/WeaponWarnings.h"

namespace zentravo {

int WeaponWarnings::addWarning(int slot)
{
    if (!isSlot(slot))
        return 0;
    // Pre-increment: a slot's first warning returns 1.
    return ++entries_[slot].count;
}

void WeaponWarnings::markWarnedInBatch(int slot)
{
    if (isSlot(slot))
        entries_[slot].warnedInBatch = true;
}

void WeaponWarnings::resetCount(int slot)
{
    if (isSlot(slot))
        entries_[slot].count = 0;
}

void WeaponWarnings::startBatch()
{
    for (Entry& entry : entries_)
        entry.warnedInBatch = false;
}

void WeaponWarnings::playerArrived(int slot)
{
    if (isSlot(slot))
        entries_[slot] = {};
}

} // namespace zentravo
