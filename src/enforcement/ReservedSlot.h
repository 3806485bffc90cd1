#pragma once

#include "core/Subsystem.h"
#include "link/QueuedCommand.h"

#include <optional>

namespace zentravo {

class ActivityLog;
class CommandQueue;
class GroupTable;
class SlotTable;
struct SubsystemContext;

// Frees a place on a full server on request (the Server menu's "Reserved
// Slot" and the chat command): the lowest-scoring listed player of the
// default group is kicked. Owners and members of any other group are never
// chosen. Keeps no state.
class ReservedSlot final : public Subsystem {
public:
    explicit ReservedSlot(SubsystemContext& context);

    // The slot that would be freed now; none when nobody may be kicked.
    std::optional<int> candidate() const;
    // Kicks the candidate, or reports that no slot can be freed. The menu
    // entry asks as the operator, the chat command as its speaker.
    void joinReserve(const Requester& asker = Requester::operatorConsole());

private:

    SlotTable& slots_;
    const GroupTable& groups_;
    CommandQueue& queue_;
    ActivityLog& log_;
};

} // namespace zentravo
