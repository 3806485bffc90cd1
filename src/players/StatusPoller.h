#pragma once

#include <QObject>
#include <QStringList>

#include <memory>
#include <vector>

namespace zentravo {

class Clock;
class PollListener;
struct StatusLine;
class CommandQueue;
class OnlineList;
class RconTransport;
class SlotTable;
class Timer;
struct Config;
struct RunState;
struct StatusState;

// Asks the server for its player list ("teamstatus") and rebuilds the slot
// table and the online list from the reply. What a listed player means for
// the rest of the program (his group, his record, a ban) is for its listeners.
class StatusPoller : public QObject {
    Q_OBJECT
public:
    static constexpr int DeferMs = 525;

    StatusPoller(Clock& clock, const Config& config, RunState& state, SlotTable& slots, OnlineList& online,
                 RconTransport& transport, CommandQueue& queue, QObject* parent = nullptr);
    ~StatusPoller() override;

    // Hears every parse, in the order added; not owned.
    void addListener(PollListener* listener) { listeners_.push_back(listener); }
    // Tells every listener that a listed player is a new occupant of his slot.
    void announceArrival(const StatusLine& line, bool firstVisit);

    void requestStatus();
    void sendStatusRequest();
    void parseReply(const QStringList& lines);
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
    std::vector<PollListener*> listeners_;
    std::unique_ptr<Timer> deferred_;
};

} // namespace zentravo
