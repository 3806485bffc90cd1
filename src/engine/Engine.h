#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

namespace zentravo {

class ActivityLog;
class Clock;
class CommandQueue;
class GroupAssignment;
class GroupTable;
class LogDownloader;
class LogListener;
class LogParser;
class Moderation;
class LanguageFilterEditor;
class LinkHealth;
class MessageEditor;
class AutoPlaylist;
class NextMap;
class RotationEditor;
class Playlists;
class OnlineList;
class OperatorModeration;
class PermissionEditor;
class PingNameEditor;
class ChatTimeEditor;
class ReservedSlot;
class WelcomeEditor;
class RestrictionsEditor;
class PlayerDatabase;
class Prompts;
class RconTransport;
class Reasons;
class SettingsFile;
class SlotTable;
class StatusPoller;
class SubsystemRegistry;
class Timer;
struct Config;
struct EngineParts;
struct RunState;

// Runs the start-up sequence, the one-second schedule, the critical error
// state and the orderly shut-down over the parts and subsystems that
// EngineParts builds. One per program run.
class Engine : public QObject {
    Q_OBJECT
public:
    Engine(Clock& clock, Prompts& prompts, QString homeDir, QObject* parent = nullptr);
    ~Engine() override;

    // Window creation: arms the start-up timer (the sequence runs on its tick).
    void start();

    // Start-up sequence, run by the start-up timer.
    void startupSequence();
    // Full load of the settings file; false when it ended in the error state.
    bool loadSettings();
    // Reports the critical error to the operator (Abort, Retry, Ignore).
    void showCriticalError();
    // Every way into the critical error state goes through here.
    void raiseCriticalError(const QString& reason);
    // Into the error state without the critical error box (the caller showed its own).
    void enterErrorState(const QString& reason);
    // Opens the player database named by "Datapath"; false in the error state.
    bool openPlayerDatabase();
    // Writes the chat view to Logs/Chat.rtf, for the window to show it.
    void saveChatView();

    // One tick of the one-second schedule, and the status cycle step.
    void scheduleTick();
    void statusCycleStep();
    // The log download shortens or lengthens the current cycle (1 to 99 s).
    void setLogDelay(int seconds);

    // Orderly shut-down and its final step.
    void beginShutdown();
    void finishShutdown();
    void openOnExit(const QString& target);

    // Operator actions.
    void updateConfig();
    void toggleServerMode();
    // "Minimize to Tray": stored as TrayIcon 1/0.
    void setMinimizeToTray(bool on);
    QString advancedEditorText() const;
    // Saves the Advanced editor's text; false when it was refused.
    bool saveAdvanced(const QString& text);
    void loadFirst();
    // The window's current column widths (decimal, columns 2 onwards), saved
    // at shut-down; an empty list leaves that stored value alone.
    void setColumnWidths(const QStringList& online, const QStringList& playerLog);

    // The window asks before showing a main page other than Status; while the
    // critical error stands the answer is no, with a message.
    bool mayShowPage(int pageIndex);

    // Where game logs are fetched from: the host the Log URL names (the
    // build's log host for a bare path), unless overridden here.
    void setLogHost(const QString& host, quint16 port);
    const QString& logHost() const { return logHost_; }
    quint16 logPort() const { return logPort_; }

    QString windowTitle() const;
    QStringList statusBarTexts() const;
    // Players the running playlist allows: 12 for the small-team playlists.
    int playerMaximum() const;
    // The Status page's figures, label and value, in the order shown.
    QList<std::pair<QString, QString>> statusPageTexts() const;
    // Whether the server and the log host are answering, and since when.
    LinkHealth& linkHealth() { return *linkHealth_; }
    const LinkHealth& linkHealth() const { return *linkHealth_; }

    const Config& config() const { return config_; }
    const RunState& state() const { return state_; }
    GroupTable& groups() { return groups_; }
    RconTransport& transport() { return transport_; }
    CommandQueue& queue() { return queue_; }
    Reasons& reasons() { return reasons_; }
    SlotTable& slots() { return slots_; }
    OnlineList& onlineList() { return online_; }
    StatusPoller& poller() { return poller_; }
    PlayerDatabase& database() { return db_; }
    SubsystemRegistry& subsystems();
    Moderation& moderation();
    GroupAssignment& groupAssignment();
    // What the online list's menu does.
    OperatorModeration& operatorModeration() { return *operatorModeration_; }
    EngineParts& parts() { return *parts_; }
    // The Permissions and Messages pages' logic.
    PermissionEditor& permissionEditor() { return *permissionEditor_; }
    MessageEditor& messageEditor() { return *messageEditor_; }
    RestrictionsEditor& restrictionsEditor() { return *restrictionsEditor_; }
    PingNameEditor& pingNameEditor() { return *pingNameEditor_; }
    ChatTimeEditor& chatTimeEditor() { return *chatTimeEditor_; }
    LanguageFilterEditor& languageFilterEditor() { return *languageFilterEditor_; }
    WelcomeEditor& welcomeEditor() { return *welcomeEditor_; }
    ReservedSlot& reservedSlot();
    // The forced next map and the default rotation; the playlists.
    NextMap& nextMap();
    Playlists& playlists();
    // The automatic playlist, and the Playlists page's two checklists.
    AutoPlaylist& autoPlaylist();
    RotationEditor& rotationEditor() { return *rotationEditor_; }
    LogDownloader& downloader() { return downloader_; }
    LogParser& parser() { return parser_; }
    RunState& runState() { return state_; }
    ActivityLog& log() { return log_; }
    SettingsFile& settings() { return settings_; }
    Prompts& prompts() { return prompts_; }
    Clock& clock() { return clock_; }
    const QString& homeDir() const { return homeDir_; }

    int logTick() const { return logTick_; }
    int logDelay() const { return logDelay_; }
    int statusCycle() const { return statusCycle_; }
    bool scheduleRunning() const;

Q_SIGNALS:
    void logDownloadStarted();
    void playerListRequested();
    void statusRefresh();
    void titleChanged(const QString& title);
    void menusEnabledChanged(bool enabled);
    void serverModeChanged(bool on);
    void configErrorRaised(const QString& reason);
    // A settings load read the stored column widths ([Players] lines 1 and 2).
    void columnLayoutLoaded(const QStringList& online, const QStringList& playerLog);
    void openShell(const QString& target);
    // The program is to end with this exit status (after finishShutdown, or Abort).
    void finished(int exitCode);

private:
    void startLogDownload();
    void requestPlayerList();
    void setTitle();
    void reportFirstRunHints();
    void applyFirstRunDefaults();
    void applyLoadedSettings();
    void queryServerVariables();

    Clock& clock_;
    Prompts& prompts_;
    QString homeDir_;
    std::unique_ptr<EngineParts> parts_;
    // Short names for the shared parts the engine drives itself.
    Config& config_;
    RunState& state_;
    SettingsFile& settings_;
    GroupTable& groups_;
    ActivityLog& log_;
    Reasons& reasons_;
    SlotTable& slots_;
    OnlineList& online_;
    RconTransport& transport_;
    CommandQueue& queue_;
    StatusPoller& poller_;
    PlayerDatabase& db_;
    LogDownloader& downloader_;
    LogParser& parser_;

    void wireSubsystems();
    void flushEditors();
    std::unique_ptr<PermissionEditor> permissionEditor_;
    std::unique_ptr<MessageEditor> messageEditor_;
    std::unique_ptr<RestrictionsEditor> restrictionsEditor_;
    std::unique_ptr<PingNameEditor> pingNameEditor_;
    std::unique_ptr<ChatTimeEditor> chatTimeEditor_;
    std::unique_ptr<LanguageFilterEditor> languageFilterEditor_;
    std::unique_ptr<WelcomeEditor> welcomeEditor_;
    std::unique_ptr<RotationEditor> rotationEditor_;
    std::unique_ptr<OperatorModeration> operatorModeration_;
    std::unique_ptr<LogListener> logPollRequests_;
    std::unique_ptr<LinkHealth> linkHealth_;
    QDateTime startedAt_;

    QString logHost_;
    quint16 logPort_ = 80;
    int logTick_ = 0;
    int logDelay_ = 0;
    int statusTick_ = 0; // seconds into the status cycle: its own count, so a log wait never stops the polls
    int statusCycle_ = 0;
    QStringList onlineColumns_;
    QStringList playerLogColumns_;
    // What this run read from the settings file: only that may be written
    // back at shut-down, or a stop before (or without) the load would blank it.
    bool groupsLoaded_ = false;
    bool columnsLoaded_ = false;
    bool shuttingDown_ = false;

    std::unique_ptr<Timer> startupTimer_;
    std::unique_ptr<Timer> scheduleTimer_;
    std::unique_ptr<Timer> statusPollTimer_;
    std::unique_ptr<Timer> shutdownTimer_;
    std::unique_ptr<Timer> firstRunTimer_;
};

} // namespace zentravo
