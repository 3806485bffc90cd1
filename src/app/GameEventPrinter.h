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
    explicit GameEventPrinter(std::FILE* out) : out_(out) {}

    void playerJoined(const PresenceChange& change) override;
    void playerLeft(const PresenceChange& change) override;
    void killReported(const CombatEvent& kill) override;

private:
    void print(const QString& text);

    std::FILE* out_;
};

} // namespace zentravo
