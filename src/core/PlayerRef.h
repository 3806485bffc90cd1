#pragma once

#include <QString>

namespace zentravo {

// A player as the server listed him at one moment: his slot and his GUID.
// Slot 0 is the server's own democlient, never a player who typed a chat
// command: where a speaker is meant, slot 0 stands for nobody.
struct PlayerRef {
    int slot = 0;
    QString guid;

    friend bool operator==(const PlayerRef&, const PlayerRef&) = default;
};

} // namespace zentravo
