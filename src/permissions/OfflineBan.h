#pragma once

#include "core/PollListener.h"
#include "core/Subsystem.h"

namespace zentravo {

class ActivityLog;
class CommandQueue;
class GroupTable;
class SlotTable;
struct SubsystemContext;

// A player whose record says "Banned" is banned as soon as he is listed
// (once he has finished connecting), wherever the ban was given.
class OfflineBan final : public Subsystem, public PollListener {
public:
    explicit OfflineBan(SubsystemContext& context);

    void playerListed(const StatusLine& line) override;

private:
    const GroupTable& groups_;
    SlotTable& slots_;
    CommandQueue& queue_;
    ActivityLog& log_;
};

} // namespace zentravo
