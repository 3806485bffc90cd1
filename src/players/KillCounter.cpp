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
    // A wait for records only is no reason to hold new counts back.
    if (pending_.isEmpty() || (waiting_->isActive() && !awaitingRecords_))
        return;
    awaitingRecords_ = false;
    const qint64 since = clock_.nowMs() - lastWriteMs_;
    if (!written_ || since >= WriteIntervalMs || since < 0)
        write();
    else
        waiting_->start(static_cast<int>(WriteIntervalMs - since));
}

void KillCounter::write()
{
    waiting_->stop();
    awaitingRecords_ = false;
    if (pending_.isEmpty())
        return;
    written_ = true;
    const qint64 now = clock_.nowMs();
    lastWriteMs_ = now;
    QStringList unknown;
    // A refused write added nothing (it is one transaction, rolled back), so
    // trying it again cannot count twice. The refusal is reported there.
    if (!database_.addCounts(pending_.values(), &unknown)) {
        waiting_->start(RetryMs);
        return;
    }
    QHash<QString, PlayerDatabase::CountChange> kept;
    QHash<QString, qint64> since;
    for (const QString& guid : std::as_const(unknown)) {
        const qint64 first = unknownSince_.value(guid, now);
        if (now - first >= UnknownWaitMs || first > now || since.size() >= MaxUnknown)
            continue; // never filed: a GUID no poll listed
        kept.insert(guid, pending_.value(guid));
        since.insert(guid, first);
    }
    pending_ = std::move(kept);
    unknownSince_ = std::move(since);
    if (!pending_.isEmpty()) {
        awaitingRecords_ = true;
        waiting_->start(RetryMs);
    }
}

} // namespace zentravo
