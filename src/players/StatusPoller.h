#pragma once

#include "players/PlayerHooks.h"

#include <QObject>
#include <QStringList>

#include <memory>

namespace zentravo {

class Clock;
class CommandQueue;
class OnlineList;
class RconTransport;
class SlotTable;
class Timer;
struct Config;
struct RunState;
struct StatusState;

// Asks the server for its player list ("teamstatus") and rebuilds the slot
// table and the online list from the reply.
class StatusPoller : public QObject {
    Q_OBJECT
public:
    static constexpr int DeferMs = 525;

    StatusPoller(Clock& clock, const Config& config, RunState& state, SlotTable& slots, OnlineList& online,
                 RconTransport& transport, CommandQueue& queue, QObject* parent = nullptr);
    ~StatusPoller() override;

    PlayerHooks& hooks() { return hooks_; }

    void StatusRequest();
    void PrepStatus();
    void parseNames(const QStringList& lines);
    void stop();

private:
    void handleLine(QString line, bool& firstWasPlayer);

    const Config& config_;
    RunState& state_;
    SlotTable& slots_;
    OnlineList& online_;
    RconTransport& transport_;
    StatusState& status_;
    CommandQueue& queue_;
    PlayerHooks hooks_;
    std::unique_ptr<Timer> deferred_;
};

} // namespace zentravo
