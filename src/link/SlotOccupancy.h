#pragma once

#include <QString>

#include <optional>

namespace zentravo {

// Who holds a server slot, as far as the command queue needs to know: a
// line bound to a player is dropped once his slot has changed hands.
class SlotOccupancy {
public:
    virtual ~SlotOccupancy() = default;
    // The GUID of the player in the slot, empty for a free slot; nothing for
    // a slot number the server cannot have.
    virtual std::optional<QString> guidInSlot(int slot) const = 0;
};

} // namespace zentravo
