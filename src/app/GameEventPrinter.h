#pragma once

#include "core/LogListener.h"

#include <cstdio>

namespace zentravo {

// The game as it happens, for a console that follows it: one line per
// join, quit and kill ("game joined: NAME", "game left: NAME",
// "game kill: ATTACKER killed VICTIM (WEAPON)"); an empty name or weapon is
// "the world".
class GameEventPrinter final : public LogListener {
public:
    // journal: the stream is the systemd journal (lines carry a priority).
    GameEventPrinter(std::FILE* out, bool journal) : out_(out), journal_(journal) {}

    void playerJoined(const PresenceChange& change) override;
    void playerLeft(const PresenceChange& change) override;
    void killReported(const CombatEvent& kill) override;

private:
    void print(const QString& text);

    std::FILE* out_;
    bool journal_;
};

} // namespace zentravo
