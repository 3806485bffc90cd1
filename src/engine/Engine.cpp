/*
 * Runs the program's life cycle. The constructor builds the parts through EngineParts, wires link
 * health and log signals, and creates the page editors and five timers. start() arms the startup
 * timer, whose sequence loads settings, opens the player database, queues server variable queries
 * and polls status. A one-second schedule tick then drives log downloads and status polls on
 * counters tied to LogTimeout and StatusTime, and every settings reload re-applies values to the
 * queue, slot table and subsystem registry. Shutdown takes two steps a second apart: beginShutdown
 * flushes edits, saves groups and stops traffic, and finishShutdown saves column widths and emits
 * finished.
 */
#include "engine/Engine.h"

#include "engine/EngineParts.h"
#include "engine/LinkHealth.h"

#include "core/AdvancedEditor.h"
#include "enforcement/LanguageFilterEditor.h"
#include "enforcement/PingNameEditor.h"
#include "logfeed/ChatTimeEditor.h"
#include "enforcement/ReservedSlot.h"
#include "enforcement/RestrictionsEditor.h"
#include "messages/WelcomeEditor.h"
#include "messages/WelcomeMessage.h"
#include "maps/AutoPlaylist.h"
#include "maps/MapTable.h"
#include "maps/NextMap.h"
#include "maps/PlaylistTable.h"
#include "maps/Playlists.h"
#include "maps/RotationEditor.h"
#include "core/ChatCommands.h"
#include "core/Clock.h"
#include "core/Prompts.h"
#include "core/SettingsLoader.h"
#include "core/Version.h"
#include "core/LogListener.h"
#include "logs/ChatArchive.h"
#include "permissions/GroupAssignment.h"
#include "permissions/Moderation.h"
#include "permissions/OperatorModeration.h"
#include "messages/MessageEditor.h"
#include "permissions/PermissionEditor.h"

#include <functional>

namespace zentravo {

namespace {

const QString CriticalText = QStringLiteral(
    "WARNING: Zentravo has detected an error that prevents it from running, please check all directories and make "
    "sure Data and Logs directories both exist and then restart!");

// The status poll the game log calls for: once its history is read, and at
// every map start.
class LogPollRequests final : public LogListener {
public:
    // The callback given in wireSubsystems starts the status poll timer rather than polling at
    // once.
    explicit LogPollRequests(std::function<void()> request) : request_(std::move(request)) {}
    void batchFinished(bool wasHistory) override
    {
        if (wasHistory)
            request_();
    }
    void mapStarted(const MapStart&) override { request_(); }

private:
    std::function<void()> request_;
};

} // namespace

// The references config_ to parser_ bind to fields of *parts_, so parts_ must be declared before
// them: members initialise in declaration order, not in the order written here.
Engine::Engine(Clock& clock, Prompts& prompts, QString homeDir, QObject* parent)
    : QObject(parent), clock_(clock), prompts_(prompts), homeDir_(std::move(homeDir)),
      parts_(std::make_unique<EngineParts>(clock, prompts, homeDir_)), config_(parts_->config), state_(parts_->state),
      settings_(parts_->settings), groups_(parts_->groups), log_(parts_->log), reasons_(parts_->reasons),
      slots_(parts_->slots), online_(parts_->online), transport_(parts_->transport), queue_(parts_->queue),
      poller_(parts_->poller), db_(parts_->database), downloader_(parts_->downloader), parser_(parts_->parser),
      logHost_(QLatin1String(DefaultLogHost))
{
    // Also records startedAt_, the base of the uptime on the status page. Its lambdas use
    // statusPollTimer_, which exists only once the constructor ends.
    wireSubsystems();
    permissionEditor_ = std::make_unique<PermissionEditor>(groups_, settings_, log_, clock_, state_);
    // A new default group changes every "D" player's group: re-read it all and poll.
    permissionEditor_->setReloadHandler([this] {
        // loadSettings itself flushes this same editor before reading the file.
        loadSettings();
        statusPollTimer_->start();
    });
    messageEditor_ = std::make_unique<MessageEditor>(config_, settings_, log_, clock_, state_, queue_, reasons_);
    // The message, restrictions and language filter editors pass each save to the registry's
    // settingsApplied; WeaponRestrictions, for one, re-reads its forbidden flags there.
    messageEditor_->setAppliedHandler([this] { parts_->registry.settingsApplied(); });
    restrictionsEditor_ = std::make_unique<RestrictionsEditor>(config_, settings_, log_, state_);
    restrictionsEditor_->setAppliedHandler([this] { parts_->registry.settingsApplied(); });
    // These two editors get no applied handler.
    pingNameEditor_ = std::make_unique<PingNameEditor>(config_, settings_, log_, state_);
    chatTimeEditor_ = std::make_unique<ChatTimeEditor>(config_, settings_, log_, state_);
    languageFilterEditor_ = std::make_unique<LanguageFilterEditor>(config_, settings_, log_, clock_, state_);
    languageFilterEditor_->setAppliedHandler([this] { parts_->registry.settingsApplied(); });
    // find<> results are dereferenced unchecked here and in the accessors below, while
    // statusBarTexts checks them for null.
    welcomeEditor_ = std::make_unique<WelcomeEditor>(config_, settings_, log_, clock_, state_,
                                                     *parts_->registry.find<WelcomeMessage>());
    // nextMap() and playlists() read the registry, so those subsystems must already be in it.
    rotationEditor_ = std::make_unique<RotationEditor>(nextMap(), playlists(), clock_);
    operatorModeration_ = std::make_unique<OperatorModeration>(slots_, online_, groups_, reasons_, prompts_, moderation(),
                                                               groupAssignment());

    // Critical errors reported by the activity log take the same path as a failed settings load.
    log_.setCriticalErrorHandler([this](const QString& reason) { raiseCriticalError(reason); });

    // Armed by start() and by Retry in showCriticalError; startupSequence stops it as its first
    // step.
    startupTimer_ = clock_.createTimer(1, true, [this] { startupSequence(); });
    scheduleTimer_ = clock_.createTimer(1000, false, [this] { scheduleTick(); });
    // Started by the log's poll requests, the permission reload handler and statusCycleStep, so a
    // poll follows each of them after the timer's delay.
    statusPollTimer_ = clock_.createTimer(525, true, [this] { requestPlayerList(); });
    shutdownTimer_ = clock_.createTimer(1000, true, [this] { finishShutdown(); });
    firstRunTimer_ = clock_.createTimer(1000, true, [this] { applyFirstRunDefaults(); });
}

Engine::~Engine() = default;

SubsystemRegistry& Engine::subsystems()
{
    return parts_->registry;
}

Moderation& Engine::moderation()
{
    return *parts_->registry.find<Moderation>();
}

ReservedSlot& Engine::reservedSlot()
{
    return *parts_->registry.find<ReservedSlot>();
}

NextMap& Engine::nextMap()
{
    return *parts_->registry.find<NextMap>();
}

Playlists& Engine::playlists()
{
    return *parts_->registry.find<Playlists>();
}

AutoPlaylist& Engine::autoPlaylist()
{
    return *parts_->registry.find<AutoPlaylist>();
}

GroupAssignment& Engine::groupAssignment()
{
    return *parts_->registry.find<GroupAssignment>();
}

void Engine::setLogDelay(int seconds)
{
    // Example: a host asking for 0 seconds waits 1, and one asking beyond MaxWaitSeconds waits
    // that maximum. scheduleTick counts up to this value.
    logDelay_ = std::clamp(seconds, 1, LogDownloader::MaxWaitSeconds);
}

void Engine::openOnExit(const QString& target)
{
    state_.ShellOnExit = target;
}

void Engine::setLogHost(const QString& host, quint16 port)
{
    logHost_ = host;
    logPort_ = port;
    downloader_.setHostOverride(host, port);
}

void Engine::wireSubsystems()
{
    startedAt_ = clock_.now();
    linkHealth_ = std::make_unique<LinkHealth>(clock_);
    connect(&transport_, &RconTransport::statusReplyComplete, linkHealth_.get(), &LinkHealth::rconAnswered);
    // Every status time-out asks the queue to resume; only a request nobody answered is a miss.
    connect(&transport_, &RconTransport::queueResumeRequested, linkHealth_.get(), [this] {
        // Only a time-out that finds a status request still awaiting its answer counts as a miss.
        if (transport_.status().StatusAwaiting)
            linkHealth_->rconMissed();
    });
    connect(&downloader_, &LogDownloader::answered, linkHealth_.get(), &LinkHealth::logAnswered);
    connect(&downloader_, &LogDownloader::failed, linkHealth_.get(), &LinkHealth::logFailed);
    connect(&downloader_, &LogDownloader::linesReceived, linkHealth_.get(), &LinkHealth::logLinesArrived);
    // The online list is marked stale exactly while the server is silent, and cleared when it
    // answers again.
    connect(linkHealth_.get(), &LinkHealth::changed, this, [this] { online_.setStale(linkHealth_->serverSilent()); });
    connect(&downloader_, &LogDownloader::waitRequested, this, [this](int seconds) { setLogDelay(seconds); });
    connect(&downloader_, &LogDownloader::settingsReloadRequested, this, [this] { loadSettings(); });
    // parser_ receives a raw pointer; the listener itself is owned by logPollRequests_.
    logPollRequests_ = std::make_unique<LogPollRequests>([this] { statusPollTimer_->start(); });
    parser_.addListener(logPollRequests_.get());
    // beginShutdown returns at once when a shutdown is already under way, so a repeated in-game
    // command has no further effect.
    parts_->commands.bind(CommandAction::ShutDown, [this](const ChatCommand& command) {
        log_.report(Severity::Warning,
                    QStringLiteral("Shut-down requested in game by %1 (%2)").arg(command.speakerName, command.speaker.guid));
        // After the log batch that asked: the download that delivered it is still running.
        QMetaObject::invokeMethod(this, &Engine::beginShutdown, Qt::QueuedConnection);
    });
}

void Engine::start()
{
    // The downloader starts at once; the startup sequence follows on the timer's tick.
    startupTimer_->start();
    downloader_.start();
}

bool Engine::scheduleRunning() const
{
    return scheduleTimer_->isActive();
}

void Engine::startupSequence()
{
    startupTimer_->stop();
    // Covers a Retry timer that fires after a shutdown has begun.
    if (shuttingDown_)
        return;
    // Endpoints, the running flag and the slot table are reset first, so a Retry after a critical
    // error starts from nothing.
    transport_.closeEndpoints();
    state_.GameRunning = false;
    slots_.clearAll();
    // A failed load has already raised the critical error, so the database is opened only after a
    // good load.
    if (loadSettings())
        openPlayerDatabase();
    if (config_.StartMessage != 0) {
        queue_.sendPublic(QStringLiteral("^2This Server is now running the ^1Zentravo"));
        queue_.sendPublic(QStringLiteral("^2Version: %1.%2.%3 BETA").arg(VersionMajor).arg(VersionMinor).arg(VersionRevision));
    }
    queue_.start();
    queryServerVariables();
    setTitle();
    state_.GameRunning = true;
    requestPlayerList();
    parts_->registry.started();
    log_.report(Severity::Notice, QStringLiteral("Zentravo %1 Initalized").arg(QLatin1String(VersionText)));
}

void Engine::flushEditors()
{
    permissionEditor_->flush();
    messageEditor_->flush();
    welcomeEditor_->flush();
    languageFilterEditor_->flush();
}

bool Engine::loadSettings()
{
    // A command-list edit still settling would be overwritten by the file's
    // groups. (The message editor keeps its own text: it is saved as timed.)
    permissionEditor_->flush();
    welcomeEditor_->flush();
    languageFilterEditor_->flush();
    // On failure the reason is logged, the critical error is raised and false is returned, leaving
    // the previous running values in place.
    SettingsLoader loader(settings_, config_, groups_, prompts_);
    const LoadResult result = loader.loadSettings();
    if (result.error) {
        log_.report(Severity::Info, *result.error);
        log_.report(Severity::Error, QStringLiteral("Unable to access Config File!"));
        raiseCriticalError(*result.error);
        return false;
    }
    // Cleared only by a good load; openPlayerDatabase can set it again right after.
    state_.ConfigError = false;
    // Stays true once any load has read the Permissions section.
    groupsLoaded_ = groupsLoaded_ || result.sectionsRead.contains(Section::Permissions);
    // Limits and direct values are applied before the registry's settingsApplied, in this order.
    log_.applyLimits();
    applyLoadedSettings();
    parts_->registry.settingsApplied();
    // The column layout is announced only when the Players section was read; columnsLoaded_ then
    // lets finishShutdown write widths back.
    if (result.sectionsRead.contains(Section::Players)) {
        columnsLoaded_ = true;
        Q_EMIT columnLayoutLoaded(config_.OnlineColumns, config_.PLColumns);
    }
    for (const QString& note : result.notes)
        log_.report(Severity::Warning, note);
    log_.report(Severity::Info, QStringLiteral("Read Config File"));
    // Drops any longer wait a log host asked for through setLogDelay.
    logDelay_ = config_.LogTimeout;
    scheduleTimer_->start();
    Q_EMIT serverModeChanged(config_.ServerMode);
    return true;
}

void Engine::applyLoadedSettings()
{
    queue_.setInterval(config_.QueueTime);
    reasons_.setList(config_.ReasonsList);
    slots_.setMaxClients(config_.MaxClients);
    queue_.setRuleCount(static_cast<int>(config_.RulesList.size()));
}

void Engine::queryServerVariables()
{
    // Each goes to the front, so "playlist" leaves first.
    queue_.prepend(QueuedCommand::serverVariable(QStringLiteral("g_logsync"), QStringLiteral("1")));
    // Example: prepending g_logsync, then g_logTimeStampInSeconds, then playlist puts them at the
    // queue's front as playlist, g_logTimeStampInSeconds, g_logsync.
    queue_.prepend(QueuedCommand::serverVariable(QStringLiteral("g_logTimeStampInSeconds"), QStringLiteral("1")));
    queue_.prepend(QueuedCommand::serverVariable(QStringLiteral("playlist")));
    state_.AwaitPlaylistReply = true;
}

bool Engine::openPlayerDatabase()
{
    const QString failure = QStringLiteral("Error Loading Database! Please check Settings.txt or redownload Zentravo!");
    PlayerDatabase::OpenResult result;
    // A blank Datapath fails without calling db_.open and goes through the same error path as a
    // failed open.
    if (config_.Datapath.trimmed().isEmpty())
        result.error = QStringLiteral("No database is named by Datapath in [Advanced]");
    else
        result = db_.open(config_.Datapath, homeDir_);
    for (const QString& note : result.notes)
        log_.report(Severity::Info, note);
    if (!result.ok) {
        log_.report(Severity::Error, result.error);
        prompts_.error(QStringLiteral("Database"), failure);
        // The error has been shown by prompts_.error already, so this marks the error state
        // without the critical prompt.
        enterErrorState(result.error);
        return false;
    }
    db_.setServerName(config_.DisplayName);
    // Rows for the online list are made only after a successful open.
    online_.createRows(config_.MaxClients);
    return true;
}

void Engine::saveChatView()
{
    ChatArchive::saveView(log_);
}

void Engine::enterErrorState(const QString& reason)
{
    // The signal goes out only on the first error; a later good load clears ConfigError and
    // re-enables it.
    if (!state_.ConfigError)
        Q_EMIT configErrorRaised(reason);
    state_.ConfigError = true;
}

void Engine::raiseCriticalError(const QString& reason)
{
    // Nothing is emitted or prompted while ConfigError is set, for example when a Retry's reload
    // fails again before any load has cleared it.
    if (!state_.ConfigError) {
        Q_EMIT configErrorRaised(reason);
        // Called while ConfigError is still false: showCriticalError returns at once when it is
        // set, so it must be set only afterwards, on the next line.
        showCriticalError();
    }
    state_.ConfigError = true;
}

void Engine::showCriticalError()
{
    if (state_.ConfigError)
        return;
    const PromptAnswer answer =
        prompts_.ask({QStringLiteral("Critical Error!"), CriticalText, PromptIcon::Error, PromptButtons::AbortRetryIgnore});
    switch (answer) {
    case PromptAnswer::Abort:
        // Exit code 2 marks the aborted run; finishShutdown emits 0.
        Q_EMIT finished(2);
        break;
    case PromptAnswer::Retry:
        // ConfigError stays set until the retried startup's loadSettings succeeds.
        if (!shuttingDown_)
            startupTimer_->start();
        break;
    default:
        // Ignore, and any other answer, keeps running with the menus disabled.
        Q_EMIT menusEnabledChanged(false);
        break;
    }
}

void Engine::scheduleTick()
{
    ++logTick_;
    if (logTick_ == logDelay_) {
        logTick_ = 0;
        logDelay_ = config_.LogTimeout;
        startLogDownload();
    }
    // Resets the count when the delay has dropped below it, so equality can be reached again.
    // Example: logTick_ at 7 and the delay cut to 3 gives 8, then 0, and the download starts three
    // ticks later.
    if (logDelay_ - logTick_ < 0)
        logTick_ = 0;
    // The status step keeps its own count of "Timeout" seconds, one second
    // into each: a log host that asks to wait delays the downloads only.
    ++statusTick_;
    // Example: LogTimeout 5 makes statusTick_ run 1,2,3,4,5,1, so statusCycleStep runs every fifth
    // second.
    if (statusTick_ > std::max(1, config_.LogTimeout))
        statusTick_ = 1;
    if (statusTick_ == 1)
        statusCycleStep();
    // Subsystems get their tick every second, whatever the download and status counters do.
    parts_->registry.scheduleTick();
    Q_EMIT statusRefresh();
}

void Engine::statusCycleStep()
{
    ++statusCycle_;
    const int timeout = std::max(1, config_.LogTimeout);
    // Example: StatusTime 30 with LogTimeout 5 polls every 6 steps, which is every 30 seconds. A
    // StatusTime below the timeout divides to 0 and polls at every step.
    if (statusCycle_ >= config_.StatusTime / timeout) {
        transport_.clearLastCommand();
        statusCycle_ = 0;
        statusPollTimer_->start();
    }
}

void Engine::startLogDownload()
{
    Q_EMIT logDownloadStarted();
    downloader_.startDownload();
}

void Engine::requestPlayerList()
{
    Q_EMIT playerListRequested();
    poller_.requestStatus();
}

void Engine::beginShutdown()
{
    if (shuttingDown_)
        return; // already shutting down (a second Ctrl-C, a second close)
    shuttingDown_ = true;
    startupTimer_->stop(); // a stop before the start-up tick: it never runs
    log_.report(Severity::Warning, QStringLiteral("Shutting down..."));
    flushEditors(); // nothing typed is lost
    // Groups are saved only without a config error and after some load has read the Permissions
    // section, so groups never read are not written over the file.
    if (!state_.ConfigError && groupsLoaded_ && !groups_.SaveSettings(settings_))
        log_.report(Severity::Error, QStringLiteral("Error Saving Setting!"));
    parts_->registry.shuttingDown();
    // Nothing new goes out in the last second: no download, no poll.
    scheduleTimer_->stop();
    statusPollTimer_->stop();
    poller_.stop();
    downloader_.stop();
    queue_.shutDown(); // queued commands are discarded
    // finishShutdown follows when the shutdown timer fires.
    shutdownTimer_->start();
}

void Engine::finishShutdown()
{
    shuttingDown_ = true;
    // Both widths go out in one saveValue call; a list that was never set is left out.
    if (!state_.ConfigError && columnsLoaded_) {
        QList<std::pair<QString, QString>> widths;
        if (!onlineColumns_.isEmpty())
            widths.append({QStringLiteral("Online Columns"), onlineColumns_.join(u';')});
        if (!playerLogColumns_.isEmpty())
            widths.append({QStringLiteral("PL Columns"), playerLogColumns_.join(u';')});
        if (!widths.isEmpty())
            settings_.saveValue(widths);
    }
    log_.report(Severity::Info, QStringLiteral("Shutting down..."));
    scheduleTimer_->stop();
    statusPollTimer_->stop();
    queue_.shutDown();
    poller_.stop();
    transport_.closeEndpoints();
    downloader_.stop();
    // The shell request goes out before finished, so the receiver can act on it first.
    if (!state_.ShellOnExit.isEmpty())
        Q_EMIT openShell(state_.ShellOnExit);
    Q_EMIT finished(0);
}

void Engine::setColumnWidths(const QStringList& online, const QStringList& playerLog)
{
    // Kept only for finishShutdown to save.
    onlineColumns_ = online;
    playerLogColumns_ = playerLog;
}

bool Engine::mayShowPage(int pageIndex)
{
    // Page 0 stays reachable even under a config error.
    if (pageIndex == 0 || !state_.ConfigError)
        return true;
    prompts_.error(QStringLiteral("ERROR!"), QStringLiteral("Critical errors have occured! Please restart!"));
    return false;
}

void Engine::setTitle()
{
    Q_EMIT titleChanged(windowTitle());
}

QString Engine::windowTitle() const
{
    if (!config_.ServerName.isEmpty())
        return QStringLiteral("Zentravo - ") + config_.ServerName;
    return QStringLiteral("Zentravo - Version: %1.%2").arg(VersionMajor).arg(VersionMinor);
}

int Engine::playerMaximum() const
{
    // Playlists 32 to 57 are the small-team ones.
    const bool smallTeams = state_.CurrentPlaylist >= 32 && state_.CurrentPlaylist <= 57;
    // Example: playlist 40 gives 12; MaxClients 18 gives 17; MaxClients 0 gives 0 through the max.
    return smallTeams ? 12 : std::max(0, config_.MaxClients - 1);
}

QStringList Engine::statusBarTexts() const
{
    const NextMap* next = parts_->registry.find<NextMap>();
    const Playlists* playlists = parts_->registry.find<Playlists>();
    const QString nextMapText = next ? next->nextMapText() : QStringLiteral("Next Map: Default");
    // A label shows "&&" as one "&"; the bare label means nothing is chosen.
    QString nextPlaylistText = playlists ? playlists->nextPlaylistText().replace(QStringLiteral("&&"), QStringLiteral("&"))
                                         : QString();
    // Compared trimmed, so a label with only spaces after the colon also counts as nothing chosen.
    if (nextPlaylistText.trimmed().isEmpty() || nextPlaylistText.trimmed() == u"Next playlist:")
        nextPlaylistText = QStringLiteral("Next playlist: Default");
    // A silent server's last count and map are history, not the present.
    if (linkHealth_->serverSilent()) {
        const QString since = linkHealth_->rcon().since.toString(QStringLiteral("HH:mm:ss"));
        return {QStringLiteral("Server not answering since ") + since, QStringLiteral("Current Map: unknown"), nextMapText,
                nextPlaylistText};
    }
    return {QStringLiteral("%1/%2 Players").arg(slots_.OnlinePlayerCount).arg(playerMaximum()),
            QStringLiteral("Current Map: ") + MapTable::englishMap(slots_.CurrentMap), nextMapText, nextPlaylistText};
}

QList<std::pair<QString, QString>> Engine::statusPageTexts() const
{
    const bool silent = linkHealth_->serverSilent();
    const QString unknown = QStringLiteral("unknown");
    const int admins = slots_.OnlineAdminCount;
    const QDateTime lastLines = linkHealth_->lastLogLines();
    // Example: up = 3725 seconds shows "1:02:05"; the hours are not padded.
    const qint64 up = startedAt_.secsTo(clock_.now());
    return {
        {QStringLiteral("Server Name"), config_.ServerName},
        {QStringLiteral("Map"), silent || slots_.CurrentMap.isEmpty() ? unknown : MapTable::englishMap(slots_.CurrentMap)},
        {QStringLiteral("Playlist"),
         silent || state_.CurrentPlaylist == 0 ? unknown : playlistDisplay(state_.CurrentPlaylist).replace(QStringLiteral("&&"), QStringLiteral("&"))},
        {QStringLiteral("Players Online"),
         silent ? unknown : QStringLiteral("%1/%2").arg(slots_.OnlinePlayerCount).arg(playerMaximum())},
        {admins == 1 ? QStringLiteral("Admin Online") : QStringLiteral("Admins Online"),
         silent ? unknown : QString::number(admins)},
        {QStringLiteral("RCON"), LinkHealth::describe(linkHealth_->rcon())},
        {QStringLiteral("Log Feed"), LinkHealth::describe(linkHealth_->logFeed())},
        {QStringLiteral("Last Log Line"), lastLines.isValid() ? lastLines.toString(QStringLiteral("HH:mm:ss")) : QStringLiteral("none yet")},
        {QStringLiteral("Queue"), QStringLiteral("%1 waiting").arg(queue_.commands().size())},
        {QStringLiteral("Uptime"), QStringLiteral("%1:%2:%3")
                                       .arg(up / 3600)
                                       .arg(up / 60 % 60, 2, 10, QLatin1Char('0'))
                                       .arg(up % 60, 2, 10, QLatin1Char('0'))},
    };
}

void Engine::updateConfig()
{
    // A failed settings load skips the database open, and either failure leaves the menus as they
    // are.
    if (!loadSettings() || !openPlayerDatabase())
        return;
    Q_EMIT menusEnabledChanged(true);
    requestPlayerList();
    setTitle();
    queryServerVariables();
}

void Engine::setMinimizeToTray(bool on)
{
    settings_.saveValue(QStringLiteral("TrayIcon"), on ? QStringLiteral("1") : QStringLiteral("0"));
    config_.TrayIcon = on;
}

void Engine::toggleServerMode()
{
    const bool on = !config_.ServerMode;
    if (on) {
        // Server mode writes 10, 10 and 20 for chat, server and console time, the other mode 150,
        // 100 and 100; Start Message is 0 either way.
        settings_.saveValue(QStringLiteral("Chat Time"), QStringLiteral("10"));
        settings_.saveValue(QStringLiteral("Server Time"), QStringLiteral("10"));
        settings_.saveValue(QStringLiteral("Start Message"), QStringLiteral("0"));
        settings_.saveValue(QStringLiteral("Console Time"), QStringLiteral("20"));
    } else {
        settings_.saveValue(QStringLiteral("Chat Time"), QStringLiteral("150"));
        settings_.saveValue(QStringLiteral("Server Time"), QStringLiteral("100"));
        settings_.saveValue(QStringLiteral("Start Message"), QStringLiteral("0"));
        settings_.saveValue(QStringLiteral("Console Time"), QStringLiteral("100"));
    }
    settings_.saveValue(QStringLiteral("ServerMode"), on ? QStringLiteral("True") : QStringLiteral("False"));
    loadSettings();
    // Set after the reload, so the running mode is the toggled one even when the file does not
    // read back that way; serverModeChanged goes out from the reload and once more here.
    config_.ServerMode = on;
    Q_EMIT serverModeChanged(on);
    log_.report(Severity::Info, on ? QStringLiteral("Server Mode has been enabled") : QStringLiteral("Server Mode has been disabled"));
}

QString Engine::advancedEditorText() const
{
    return advanced::editorText(config_.AdvancedValues);
}

bool Engine::saveAdvanced(const QString& text)
{
    if (text.isEmpty())
        return false;
    const QString title = QStringLiteral("Advanced Settings");
    const advanced::Parsed parsed = advanced::parseEditorText(text);
    if (!parsed.error.isEmpty()) {
        prompts_.error(title, parsed.error);
        return false;
    }
    QList<std::pair<QString, QString>> values;
    QStringList names;
    for (qsizetype i = 0; i < parsed.values.size(); ++i) {
        // Each value is paired with the key at the same index of advanced::keys(), so the parse
        // must give values in key order.
        values.append({advanced::keys()[i], parsed.values[i]});
        names << advanced::keys()[i];
    }
    // A key the file spells differently cannot be written: nothing is.
    if (const QStringList missing = settings_.missingKeys(names); !missing.isEmpty()) {
        // arg() fills every "%1", so the key name appears in both places.
        prompts_.error(title, QStringLiteral("%1 could not be saved: the [Advanced] section has no \"%1\" line.")
                                  .arg(missing.first()));
        return false;
    }
    if (!settings_.saveValue(values)) {
        prompts_.error(title, QStringLiteral("The settings file could not be written; nothing was saved."));
        return false;
    }
    // A failed reload has shown the critical error already.
    if (!loadSettings())
        return false;
    // A key the file spells differently is not written; the reload shows it.
    for (qsizetype i = 0; i < parsed.values.size(); ++i) {
        // QList::value(i) yields a default-constructed QString past the end rather than failing.
        if (config_.AdvancedValues.value(i) != parsed.values[i]) {
            prompts_.error(title, QStringLiteral("%1 could not be saved: the [Advanced] section has no \"%1\" line.")
                                      .arg(advanced::keys()[i]));
            return false;
        }
    }
    prompts_.inform(title, QStringLiteral("Advanced Settings Saved!"));
    return true;
}

void Engine::loadFirst()
{
    reportFirstRunHints();
    // The defaults follow a second after the hints.
    firstRunTimer_->start();
}

void Engine::reportFirstRunHints()
{
    log_.report(Severity::Notice, QStringLiteral("Welcome to the Zentravo Version %1!").arg(QLatin1String(VersionText)));
    log_.report(Severity::Notice, QStringLiteral("Begin setup by going to the Players tab -> Permissions, for more info go to %1")
                 .arg(QLatin1String(ProductSite)));
    log_.report(Severity::Notice, QStringLiteral("Make sure your maps and playlists are set under Game Settings -> Playlists"));
}

void Engine::applyFirstRunDefaults()
{
    // These set the running configuration only; nothing is written to the settings file here.
    config_.AutoUpdateCheck = 1;
    config_.WelcomeMessage = QStringLiteral("^2Welcome <return> ^1<group> ^7<player> ^2to <server>");
    config_.WeaponWarns = 2;
}

} // namespace zentravo
