#pragma once

#include "core/PollListener.h"
#include "core/Subsystem.h"

namespace zentravo {

class ActivityLog;
class OnlineList;
class PlayerDatabase;
class SlotTable;
class StatusPoller;
struct RunState;
struct SubsystemContext;

// Records every listed player in the player database, tells a new occupant
// of a slot from the one already there, and fills his record's cells of the
// online list. The slot's group was resolved before this listener runs.
class PlayerArrivals final : public Subsystem, public PollListener {
public:
    PlayerArrivals(SubsystemContext& context, StatusPoller& poller);

    void playerListed(const StatusLine& line) override;

private:
    PlayerDatabase& db_;
    SlotTable& slots_;
    OnlineList& online_;
    const RunState& state_;
    StatusPoller& poller_;
};

} // namespace zentravo
