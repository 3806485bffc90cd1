#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <vector>

namespace zentravo {

class ActivityLog;
class LogListener;
struct Config;
struct RunState;

// Turns each new log line into at most one event and hands it to the
// listeners, in the order they were added. The first batch is the log's
// history: it is read, but its lines reach no listener.
class LogParser {
public:
    LogParser(const Config& config, RunState& state, ActivityLog& log);

    // The listener hears every event from now on, after those added before it.
    void addListener(LogListener* listener);
    void removeListener(LogListener* listener);

    // One batch of new lines from the log download, in log order.
    void handleBatch(const QStringList& lines);
    // One line; timeLength is the number of characters before its first blank.
    void handleLine(const QString& line, int timeLength);

private:
    template <class Call>
    void notify(Call call)
    {
        for (LogListener* listener : listeners_)
            call(*listener);
    }
    void handleChat(const QString& line, QStringView event);
    void handleMapStart(const QString& line);
    // The stamp as the chat view shows it.
    QString timeText(const QString& stamp);

    const Config& config_;
    RunState& state_;
    ActivityLog& log_;
    std::vector<LogListener*> listeners_;
    bool levelExited_ = false; // an exit line since the last map start
    QString lastChatLine_;
    QString lastStamp_;
    QString lastTimeText_;
    int lastGmt_ = 0;
    QString lastFormat_;
};

} // namespace zentravo
