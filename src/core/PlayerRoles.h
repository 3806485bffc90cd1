#pragma once

#include <QString>

namespace zentravo {

// Tells the players who hold a group of their own (administrators) from
// everyone else, for those below the group table that need to know.
class PlayerRoles {
public:
    virtual ~PlayerRoles() = default;
    // True when the online player with this GUID is in a group other than the default one.
    virtual bool isAdmin(const QString& guid) const = 0;
};

} // namespace zentravo
