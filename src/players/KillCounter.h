#pragma once

#include "core/LogListener.h"
#include "core/Subsystem.h"
#include "players/PlayerDatabase.h"

#include <QHash>
#include <QString>

#include <memory>

namespace zentravo {

class Clock;
class SlotTable;
class Timer;
struct SubsystemContext;

// Kills and deaths from the game log into the players' records: counted for
// the GUIDs the kill line names (never for whoever holds the slot by now),
// gathered and written as one transaction of increments. A self-kill and a
// death by the world count a death only.
//
// A commit costs a disk flush, so it happens at most once a second: a batch
// is written when it ends unless the last write was less than a second ago;
// then it waits, together with whatever follows, for the rest of that
// second (a catch-up of many batches after an outage is one commit). The
// shut-down writes what is still waiting.
//
// Counts the database did not take (it was away: nothing was added) stay
// and are written again RetryMs later. So do the counts of a GUID without a
// record yet, such as a newcomer who scores before the status poll files
// him (or while lost datagrams keep him off the list), for up to
// UnknownWaitMs of a working database and for at most MaxUnknown GUIDs;
// then they are dropped.
class KillCounter final : public Subsystem, public LogListener {
public:
    static constexpr int WriteIntervalMs = 1000;
    static constexpr int RetryMs = 5000;
    static constexpr int UnknownWaitMs = 3'600'000;
    static constexpr int MaxUnknown = 256;

    explicit KillCounter(SubsystemContext& context);
    ~KillCounter() override;

    void killReported(const CombatEvent& kill) override;
    void batchFinished(bool wasHistory) override;
    void shuttingDown() override { write(); }
    // GUIDs with counts not yet written.
    qsizetype waiting() const { return pending_.size(); }

private:
    void write();

    Clock& clock_;
    PlayerDatabase& database_;
    const SlotTable& slots_;
    QHash<QString, PlayerDatabase::CountChange> pending_;
    QHash<QString, qint64> unknownSince_; // GUID -> when a write first found no record for it
    std::unique_ptr<Timer> waiting_;
    qint64 lastWriteMs_ = 0;
    bool awaitingRecords_ = false; // the timer runs only to retry GUIDs without a record
    bool written_ = false; // nothing was written yet: the first batch goes at once
};

} // namespace zentravo
