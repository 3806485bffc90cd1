#pragma once

#include "core/PollListener.h"
#include "core/Subsystem.h"

#include <QStringView>

namespace zentravo {

class ActivityLog;
class CommandQueue;
struct Config;
struct PlayerRef;
struct SubsystemContext;

// Removes players whose name is no proper name: the game's placeholder
// "Unknown Soldier" ("Autokick Unknown") and names holding console button
// glyphs ("Autokick Xbox"). Checked on every listed player who has finished
// connecting; one removal per player, and none queued twice while the first
// still waits.
class NameChecks final : public Subsystem, public PollListener {
public:
    explicit NameChecks(SubsystemContext& context);

    // The game's name for a player without one, as the first 15 letters.
    static bool isUnknownSoldier(QStringView name);
    // A character the console shows as a controller button.
    static bool hasButtonGlyph(QStringView name);

    void playerListed(const StatusLine& line) override;

private:
    bool removalWaiting(const PlayerRef& player) const;

    const Config& config_;
    CommandQueue& queue_;
    ActivityLog& log_;
};

} // namespace zentravo
