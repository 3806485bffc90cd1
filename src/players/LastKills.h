#pragma once

#include "core/LogListener.h"
#include "core/PollListener.h"
#include "core/Subsystem.h"

#include <QString>

#include <array>

namespace zentravo {

class CommandQueue;
class SlotTable;
struct ChatCommand;
struct SubsystemContext;

// Who killed each player last, told to him when he asks ("!lastkill").
// Kept for the player the kill line names: a newcomer in the slot, a quit
// or a new map forget it.
class LastKills final : public Subsystem, public LogListener, public PollListener {
public:
    static inline const QString UnknownReply = QStringLiteral("Last kill is unknown, try again in a few seconds");

    explicit LastKills(SubsystemContext& context);

    void killReported(const CombatEvent& kill) override;
    void playerLeft(const PresenceChange& change) override;
    void mapStarted(const MapStart&) override;
    void playerArrived(const StatusLine& line, bool firstVisit) override;

    void showLastKill(const ChatCommand& command);

private:
    // The parts of the kill, put into words only when he asks.
    struct Entry {
        QString guid; // whose last kill it is
        QString attacker;
        QString weapon; // as the line gives it
        bool known = false;
    };
    static constexpr int Slots = 51;

    CommandQueue& queue_;
    std::array<Entry, Slots> entries_;
};

} // namespace zentravo
