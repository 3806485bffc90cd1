#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace zentravo {

class ActivityLog;
class GroupTable;
class OnlineList;
class PlayerDatabase;
class SlotTable;
struct Config;
struct RunState;

// Where log events go beyond what the parser does itself. Every hook is
// optional; the subsystems that own them plug in here.
struct LogHooks {
    std::function<void()> batchStarted;      // per-batch guards of other subsystems
    std::function<void()> statusPollRequested; // the 525 ms status poll
    std::function<void()> saveChat;            // the chat view gained lines this batch
    std::function<void()> refreshPlayerLog;
    std::function<void(const QString& name, const QString& guid, const QString& msg, const QString& slot, bool isCommand)>
        BadWordFilter;
    std::function<void(const QStringList& chatParts)> AdminCheck;
    std::function<void(const QString& line)> AlphaKill;
    std::function<void(const QString& line)> AlphaD;
    std::function<void(int playlist)> SetMaxHealth;
    std::function<void()> ClearHP;
    std::function<void(const QString& line)> mapStarted; // map and playlist rules
    std::function<void(const QString& joinLine)> playerJoined;
    // A one-line description of joins, quits and kills, for a console that follows the game.
    std::function<void(const QString& description)> gameEvent;
};

// Turns each new log line into at most one event and routes it. The first
// batch is the log's history: it is read but nothing acts on it.
class LogParser {
public:
    LogParser(const Config& config, RunState& state, SlotTable& slots, OnlineList& online, const GroupTable& groups,
              PlayerDatabase& db, ActivityLog& log);

    LogHooks& hooks() { return hooks_; }

    void ParseChat(const QStringList& lines);
    void ParseTex(const QString& line, int timeLength);

    bool LevelExited = false;
    QString LastChatLine;
    bool ChatChanged = false;
    QStringList ChatParts;

private:
    void handleChat(const QString& line);
    void describe(const QString& pattern, const QString& line, std::initializer_list<int> fields);
    void handleMapStart(const QString& line);
    void handleQuit(const QString& line);

    const Config& config_;
    RunState& state_;
    SlotTable& slots_;
    OnlineList& online_;
    const GroupTable& groups_;
    PlayerDatabase& db_;
    ActivityLog& log_;
    LogHooks hooks_;
    bool chatShown_ = false;
};

} // namespace zentravo
