#pragma once

#include "core/PollListener.h"
#include "core/Subsystem.h"

#include <QHash>
#include <QString>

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
//
// A player listed while the database is away is remembered and filed at the
// end of a later poll once it is back, even when he has left by then; his
// arrival is announced once it is back, if he is still there.
class PlayerArrivals final : public Subsystem, public PollListener {
public:
    static constexpr int MaxUnfiled = 256;

    PlayerArrivals(SubsystemContext& context, StatusPoller& poller);

    void playerListed(const StatusLine& line) override;
    void pollFinished() override;

private:
    QHash<QString, QString> unfiled_; // GUID -> name, listed while the database was away
    PlayerDatabase& db_;
    SlotTable& slots_;
    OnlineList& online_;
    const RunState& state_;
    StatusPoller& poller_;
};

} // namespace zentravo
