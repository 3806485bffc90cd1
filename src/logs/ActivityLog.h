#pragma once

#include "core/Version.h"
#include "logs/LogView.h"

#include <QObject>
#include <QString>

#include <functional>

namespace zentravo {

// How much a report matters; the views choose how to show each.
enum class Severity { Info, Notice, Warning, Error };

// The server log view's colour of a report: errors and warnings red, notices blue.
int colourOf(Severity severity);

class Clock;
struct Config;
struct RunState;

// The program's own reports, the RCON console and the chat archive: three
// views with line limits, mirrored into text files under Logs/.
class ActivityLog : public QObject {
    Q_OBJECT
public:
    static constexpr auto Banner = "-Zentravo " ZENTRAVO_VERSION_TEXT "- Server Log";

    ActivityLog(const Clock& clock, const Config& config, const RunState& state, QString logsDir);

    // Called when Logs/Server.txt cannot be written: the critical error.
    void setCriticalErrorHandler(std::function<void(const QString&)> handler) { critical_ = std::move(handler); }

    // Writes a report to the server log view and Logs/Server.txt.
    void report(Severity severity, const QString& message);
    void reportConsole(const QString& text);
    void archiveChat(const QString& line);
    static void removeFile(const QString& path);

    // Applies the line limits of the settings to the three views.
    void applyLimits();
    // "Clear Server Log": the view keeps only its banner; the file is untouched.
    void clearServerLog() { serverView_.clear(); }

    LogView& serverView() { return serverView_; }
    LogView& consoleView() { return consoleView_; }
    LogView& chatView() { return chatView_; }

    QString logsDir() const { return logsDir_; }
    QString serverLogPath() const;
    QString consoleLogPath() const;
    QString chatArchivePath() const;
    QString chatRtfPath() const;

    // "[" date " " time "] " in the system's short date and long time format.
    QString stamp() const;
    QString timeText() const;

Q_SIGNALS:
    // Every report as it is written to Logs/Server.txt (headless prints it).
    void reported(const QString& line, Severity severity);

private:
    bool appendToFile(const QString& path, const QString& line, QString* error = nullptr) const;

    const Clock& clock_;
    const Config& config_;
    const RunState& state_;
    QString logsDir_;
    std::function<void(const QString&)> critical_;
    bool consoleFileFailing_ = false;
    mutable QString stampText_; // stamp() of the second stampSecond_
    mutable qint64 stampSecond_ = 0;
    LogView serverView_;
    LogView consoleView_;
    LogView chatView_;
};

} // namespace zentravo
