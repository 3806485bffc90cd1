#include "players/KillCounter.h"

#include "core/Clock.h"
#include "core/SubsystemContext.h"
#include "players/SlotTable.h"

namespace zentravo {

KillCounter::KillCounter(SubsystemContext& context)
    : clock_(context.clock), database_(context.database), slots_(context.slots),
      waiting_(context.clock.createTimer(WriteIntervalMs, true, [this] { write(); }))
{
}

KillCounter::~KillCounter() = default;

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
    if (pending_.isEmpty() || waiting_->isActive())
        return;
    const qint64 since = clock_.nowMs() - lastWriteMs_;
    if (!written_ || since >= WriteIntervalMs || since < 0)
        write();
    else
        waiting_->start(static_cast<int>(WriteIntervalMs - since));
}

void KillCounter::write()
{
    waiting_->stop();
    if (pending_.isEmpty())
        return;
    written_ = true;
    lastWriteMs_ = clock_.nowMs();
    // A write the database refused is reported there; its counts are not
    // kept for a retry that could count them twice.
    database_.addCounts(pending_.values());
    pending_.clear();
}

} // namespace zentravo
