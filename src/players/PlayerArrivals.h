#pragma once

#include "players/PlayerHooks.h"

#include <functional>

namespace zentravo {

class ActivityLog;
class CommandQueue;
class GroupTable;
class OnlineList;
class PlayerDatabase;
class SlotTable;
struct RunState;

// What the status parse does with each listed player: the database record,
// the arrival of a new occupant, the list row, and the offline ban.
class PlayerArrivals {
public:
    PlayerArrivals(PlayerDatabase& db, const GroupTable& groups, SlotTable& slots, OnlineList& online,
                   CommandQueue& queue, const RunState& state, ActivityLog& log);

    // A new occupant: (slot, name, group, first visit). The welcome hooks in here.
    std::function<void(int slot, const QString& name, const QString& group, bool isNew)> ComposeWelcome;

    void CheckPlayerDB(const StatusLine& line);
    void checkDban(int slot);

private:
    PlayerDatabase& db_;
    const GroupTable& groups_;
    SlotTable& slots_;
    OnlineList& online_;
    CommandQueue& queue_;
    const RunState& state_;
    ActivityLog& log_;
};

} // namespace zentravo
