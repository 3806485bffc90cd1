#include "players/KillCounter.h"

#include "core/SubsystemContext.h"
#include "players/SlotTable.h"

namespace zentravo {

KillCounter::KillCounter(SubsystemContext& context) : database_(context.database), slots_(context.slots) {}

void KillCounter::killReported(const CombatEvent& kill)
{
    // Without the democlient the match is not one whose figures count.
    if (!slots_.DemoClientPresent)
        return;
    const QString victim = kill.victim.guid.toString();
    if (!victim.isEmpty()) {
        PlayerDatabase::CountChange& change = pending_[victim];
        change.guid = victim;
        ++change.deaths;
    }
    const bool byWorld = kill.attacker.slotText == u"-1" || kill.attacker.guid.isEmpty();
    const bool bySelf = kill.attacker.slotText == kill.victim.slotText || kill.attacker.guid == kill.victim.guid;
    if (byWorld || bySelf)
        return;
    const QString attacker = kill.attacker.guid.toString();
    PlayerDatabase::CountChange& change = pending_[attacker];
    change.guid = attacker;
    ++change.kills;
}

void KillCounter::batchFinished(bool)
{
    if (pending_.isEmpty())
        return;
    database_.addCounts(pending_.values());
    pending_.clear();
}

} // namespace zentravo
