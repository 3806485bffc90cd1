#pragma once

#include "core/LogListener.h"
#include "core/Subsystem.h"

#include <QString>

#include <array>

namespace zentravo {

class CommandQueue;
class PlayerDatabase;
struct ChatCommand;
struct Config;
struct SubsystemContext;

// "!rank", "!top" and "!stats" from the players' records. Each player gets
// one rank answer and everybody together one top list per log batch.
class Ranks final : public Subsystem, public LogListener {
public:
    static constexpr int TopCount = 5;

    explicit Ranks(SubsystemContext& context);

    void batchStarted() override;

    void showRank(const ChatCommand& command);
    void showTopPlayers(const ChatCommand& command);
    void showStatistics(const ChatCommand& command);

    // kills / deaths to two decimals, halves to even, "." and no trailing zeros.
    static QString ratioText(int kills, int deaths);

private:
    const Config& config_;
    PlayerDatabase& database_;
    CommandQueue& queue_;
    std::array<bool, 51> rankShown_{};
    bool topShown_ = false;
};

} // namespace zentravo
