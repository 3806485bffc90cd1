#pragma once

#include "core/LogListener.h"
#include "core/Subsystem.h"

namespace zentravo {

class ActivityLog;

// One grey line per kill in the chat view ("12:00:01: Rook killed Viper with
// Ak47 (Grenade Launcher)"), so the operator follows the game beside the
// chat. Not written to the chat archive: that keeps what players said.
class KillFeed final : public Subsystem, public LogListener {
public:
    explicit KillFeed(ActivityLog& log) : log_(log) {}

    void killReported(const CombatEvent& kill) override;

    // "Rook killed Viper with Ak47", "the world killed Viper".
    static QString describe(const CombatEvent& kill);

private:
    ActivityLog& log_;
};

} // namespace zentravo
