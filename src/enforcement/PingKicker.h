#pragma once

#include "core/PollListener.h"
#include "core/Subsystem.h"

#include <QString>

#include <array>

namespace zentravo {

class ActivityLog;
class Clock;
class CommandQueue;
struct Config;
struct SubsystemContext;

// Keeps players with a high ping off the server: a player listed above
// "MaxPing" is warned at most once per clock minute and kicked once his
// warnings ("MaxPingWarns") are used up. Counters are kept per slot 0..30 for
// the player who holds the slot; a new occupant starts afresh.
class PingKicker final : public Subsystem, public PollListener {
public:
    static constexpr int Slots = 31; // 0..30

    explicit PingKicker(SubsystemContext& context);

    int warnings(int slot) const { return isSlot(slot) ? entries_[slot].warnings : 0; }

    void playerListed(const StatusLine& line) override;
    void playerArrived(const StatusLine& line, bool firstVisit) override;

private:
    struct Entry {
        QString guid;         // the player the counters belong to
        int warnings = 0;
        qint64 actedMinute = -1; // minutes since 1970 of the last warning or kick; -1 never
    };

    static bool isSlot(int slot) { return slot >= 0 && slot < Slots; }
    void warn(const StatusLine& line, int count);
    void kick(const StatusLine& line);

    Clock& clock_;
    const Config& config_;
    CommandQueue& queue_;
    ActivityLog& log_;
    std::array<Entry, Slots> entries_{};
};

} // namespace zentravo
