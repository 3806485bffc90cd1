#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

namespace zentravo {

class ActivityLog;
class Clock;
class Reasons;
class RconTransport;
class SlotTable;
class Timer;
struct RunState;
struct StatusState;

// Everything sent to the game server leaves through this queue, one line per
// tick, so the server is never flooded. Lines are plain commands, guarded
// lines ";slot;GUID;command" that leave only while the slot still holds that
// player, or rule lines ending in "|r" that are throttled.
class CommandQueue : public QObject {
    Q_OBJECT
public:
    static constexpr int MaxPmLetters = 40;

    CommandQueue(Clock& clock, const RunState& state, const StatusState& status, RconTransport& transport,
                 const SlotTable& slots, const Reasons& reasons, ActivityLog& log, QObject* parent = nullptr);
    ~CommandQueue() override;

    void append(const QString& line) { lines_.append(line); }
    void prepend(const QString& line) { lines_.prepend(line); }
    const QStringList& lines() const { return lines_; }
    bool isEmpty() const { return lines_.isEmpty(); }

    // The queue timer: interval "Queue Time"; stopped for good at shut-down.
    void setInterval(int ms);
    void start();
    void stop();
    void shutDown();
    bool isRunning() const;

    // One tick: sends at most one line.
    void pump();

    void SendSay(const QString& text);
    void List3A(const QString& command, int slot, const QString& guid);
    void SendPM(const QString& text);
    void SendPMLong(const QString& text);
    void SENDnoPR();

    // The player whose chat command is being handled; 0 = nobody.
    int SpeakerSlot = 0;
    QString SpeakerGuid;
    // Rule lines held minus one; more than four rules are sent every second tick.
    int RuleLineCount = 0;
    bool RuleLineSkip = false;

private:
    QString queuePm(const QString& text) const;

    const RunState& state_;
    const StatusState& status_;
    RconTransport& transport_;
    const SlotTable& slots_;
    const Reasons& reasons_;
    ActivityLog& log_;
    QStringList lines_;
    std::unique_ptr<Timer> timer_;
    bool shutDown_ = false;
};

// Whether a command removes a player (the kick forms the queue rewrites).
bool isRemovalCommand(const QString& command);

} // namespace zentravo
