#pragma once

#include "core/LogListener.h"
#include "core/Subsystem.h"

namespace zentravo {

class OnlineList;
class PlayerDatabase;
class SlotTable;
struct SubsystemContext;

// Joins and quits as the game log reports them: a quit vacates its slot in
// the slot table and the online list and records when the player was last
// seen; either marks the player list as changed for the rest of the batch.
class PresenceTracker final : public Subsystem, public LogListener {
public:
    explicit PresenceTracker(SubsystemContext& context);

    void playerJoined(const PresenceChange& change) override;
    void playerLeft(const PresenceChange& change) override;
    // Listeners that act on a changed player list must come before this one.
    void batchFinished(bool wasHistory) override;

private:
    SlotTable& slots_;
    OnlineList& online_;
    PlayerDatabase& db_;
};

} // namespace zentravo
