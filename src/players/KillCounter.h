#pragma once

#include "core/LogListener.h"
#include "core/Subsystem.h"
#include "players/PlayerDatabase.h"

#include <QHash>
#include <QString>

namespace zentravo {

class SlotTable;
struct SubsystemContext;

// Kills and deaths from the game log into the players' records: counted for
// the GUIDs the kill line names (never for whoever holds the slot by now),
// gathered over a log batch and written as one transaction of increments.
// A self-kill and a death by the world count a death only.
class KillCounter final : public Subsystem, public LogListener {
public:
    explicit KillCounter(SubsystemContext& context);

    void batchStarted() override { pending_.clear(); }
    void killReported(const CombatEvent& kill) override;
    void batchFinished(bool wasHistory) override;

private:
    PlayerDatabase& database_;
    const SlotTable& slots_;
    QHash<QString, PlayerDatabase::CountChange> pending_;
};

} // namespace zentravo
