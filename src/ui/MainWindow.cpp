/*
 * Builds the main window around the engine: tabs of pages, a four-panel status bar, menus, a tray
 * icon, and log viewers kept one per path. Engine signals drive it. A status refresh rewrites the
 * panels and pages, the end of a settings load re-reads the tray and update-check options, and a
 * loaded column layout is applied to the tables. Online column widths are reported to the engine
 * only when the operator sized them; applyingWidths_ marks the window's own resizes. A close first
 * asks the engine to shut down, and only its finished signal lets the window really close.
 */
#include "ui/MainWindow.h"

#include "core/AdvancedEditor.h"
#include "core/Config.h"
#include "core/Prompts.h"
#include "core/Version.h"
#include "engine/Engine.h"
#include "engine/EngineParts.h"
#include "engine/LinkHealth.h"
#include "enforcement/ReservedSlot.h"
#include "maps/Playlists.h"
#include "ui/AutoPlaylistPage.h"
#include "ui/ConsolePages.h"
#include "ui/LanguageFilterPage.h"
#include "ui/LogViewWidget.h"
#include "ui/LogViewerWindow.h"
#include "ui/MapMenu.h"
#include "ui/MessagesPages.h"
#include "ui/OnlinePage.h"
#include "ui/PermissionsPage.h"
#include "ui/ChatSettingsPage.h"
#include "ui/PingNamePage.h"
#include "ui/PlayerLogPage.h"
#include "ui/PlaylistsPage.h"
#include "ui/RestrictionsPage.h"
#include "ui/SetupWizard.h"
#include "ui/StatusPage.h"
#include "ui/TrayIcon.h"
#include "update/UpdateCheck.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTextCursor>
#include <QVBoxLayout>

#include <algorithm>

namespace zentravo {

namespace {

// Wider than any screen: a stored value beyond it is not a width.
constexpr int MaxColumnWidth = 10000;

} // namespace

MainWindow::MainWindow(Engine& engine, QWidget* parent)
    : QMainWindow(parent), engine_(engine), windowState_(WindowState::load(engine.homeDir())),
      openUrl_([](const QUrl& url) { QDesktopServices::openUrl(url); })
{
    setWindowTitle(engine_.windowTitle());
    resize(1100, 720);

    pages_ = new QTabWidget(this);
    statusPage_ = new zentravo::StatusPage(engine_);
    pages_->addTab(statusPage_, QStringLiteral("Status"));
    // buildTabs pairs each name with the page at the same index in one inner tab widget.
    pages_->addTab(buildTabs({QStringLiteral("In-Game"), QStringLiteral("Language Filter"), QStringLiteral("Settings")},
                             {new zentravo::ChatPage(engine_),
                              new LanguageFilterPage(engine_.languageFilterEditor(), engine_.config()),
                              new ChatSettingsPage(engine_.chatTimeEditor(), engine_.config())}),
                   QStringLiteral("Chat"));
    onlinePage_ = new OnlinePage(engine_);
    // sectionResized also fires for the window's own resizes in fitColumns and applyColumnWidths;
    // applyingWidths_ tells them apart, and reportColumnWidths returns early while it is set.
    connect(onlineTable()->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column) {
        // The last column stretches with the window: only the others are the operator's sizing.
        if (!applyingWidths_ && column != OnlineList::FirstSeen)
            fittingColumns_ = false;
        reportColumnWidths();
    });
    playerLog_ = new PlayerLogPage(engine_);
    connect(playerLog_, &PlayerLogPage::columnWidthsChanged, this, [this] {
        // From the player log's first own change on, its widths are stored.
        playerLogSized_ = true;
        reportColumnWidths();
    });
    pages_->addTab(buildTabs({QStringLiteral("Online"), QStringLiteral("Player Log"), QStringLiteral("Permissions")},
                             {onlinePage_, playerLog_, new PermissionsPage(engine_)}),
                   QStringLiteral("Players"));
    pages_->addTab(new MessagesPages(engine_), QStringLiteral("Messages"));
    pages_->addTab(buildTabs({QStringLiteral("Restrictions"), QStringLiteral("Ping / Names"), QStringLiteral("Playlists"),
                              QStringLiteral("Auto Playlist")},
                             {new RestrictionsPage(engine_.restrictionsEditor()),
                              new PingNamePage(engine_.pingNameEditor(), engine_.config()),
                              new PlaylistsPage(engine_.playlists(), engine_.rotationEditor()),
                              new AutoPlaylistPage(engine_.autoPlaylist())}),
                   QStringLiteral("Game Settings"));
    pages_->addTab(buildAdvancedPage(), QStringLiteral("Advanced"));
    setCentralWidget(pages_);
    // Connected after every tab exists, so the currentChanged that adding the first tab emits
    // never reaches onPageChanged.
    connect(pages_, &QTabWidget::currentChanged, this, &MainWindow::onPageChanged);

    const QStringList panelNames = {QStringLiteral("playersPanel"), QStringLiteral("mapPanel"),
                                    QStringLiteral("nextMapPanel"), QStringLiteral("nextPlaylistPanel")};
    // The order fixes the panel indexes used below and in refreshStatus: 0 players, 1 map, 2 next
    // map, 3 next playlist.
    for (const QString& name : panelNames) {
        auto* panel = new QLabel(this);
        panel->setObjectName(name);
        panel->setTextFormat(Qt::PlainText);
        panels_.append(panel);
        statusBar()->addWidget(panel, 1);
    }
    // The next-map panel opens the map menu on a right-click.
    mapMenu_ = new MapMenu(engine_.nextMap(), this);
    panels_[2]->setContextMenuPolicy(Qt::CustomContextMenu);
    panels_[2]->setToolTip(QStringLiteral("Right-click to choose the next map"));
    connect(panels_[2], &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        // The menu is refreshed from the next map before each showing.
        mapMenu_->showNextMap();
        mapMenu_->exec(panels_[2]->mapToGlobal(pos));
    });
    // The tray's quit goes through requestShutdown, the same path as Exit.
    tray_ = new TrayIcon(this, [this] { requestShutdown(); }, this);
    buildMenus();

    connect(&engine_, &Engine::titleChanged, this, &QWidget::setWindowTitle);
    connect(&engine_, &Engine::statusRefresh, this, &MainWindow::refreshStatus);
    connect(&engine_.linkHealth(), &LinkHealth::changed, this, &MainWindow::refreshStatus);
    connect(&engine_, &Engine::menusEnabledChanged, this, [this](bool enabled) {
        // guardedMenus_ holds only the Logs menu.
        for (QAction* menu : std::as_const(guardedMenus_))
            menu->setEnabled(enabled);
    });
    connect(&engine_, &Engine::serverModeChanged, this, [this](bool on) {
        // The label names the action a click would take: on shows "Disable".
        serverModeAction_->setText(on ? QStringLiteral("Disable Server Mode") : QStringLiteral("Enable Server Mode"));
        // Each settings load ends here: the tray entry shows the stored choice.
        const QSignalBlocker blocker(trayAction_);
        trayAction_->setChecked(engine_.config().TrayIcon);
    });
    connect(&engine_, &Engine::columnLayoutLoaded, this, [this](const QStringList& online, const QStringList& playerLog) {
        // While the flag is set, the player log's columnWidthsChanged handler still runs but
        // reportColumnWidths does nothing, so half-applied widths are not reported.
        applyingWidths_ = true;
        playerLog_->applyColumnWidths(playerLog);
        applyingWidths_ = false;
        // Overrides the true that the handler may just have set: the player log counts as sized
        // only if some stored width is not blank.
        playerLogSized_ = std::any_of(playerLog.begin(), playerLog.end(),
                                      [](const QString& width) { return !width.trimmed().isEmpty(); });
        // applyColumnWidths reports once at its end, after both flags are settled.
        applyColumnWidths(online);
    });
    connect(&engine_, &Engine::finished, this, [this] {
        // closing_ lets closeEvent accept instead of starting another shutdown.
        closing_ = true;
        close();
    });
    // The stored place and size apply before the first status refresh.
    restoreWindowState();
    refreshStatus();
}

MainWindow::~MainWindow() = default;

QTableView* MainWindow::onlineTable() const
{
    return onlinePage_->table();
}

QWidget* MainWindow::buildAdvancedPage()
{
    auto* page = new QSplitter(Qt::Vertical);

    auto* settings = new QWidget;
    auto* settingsLayout = new QVBoxLayout(settings);
    // Filled each time the page is shown: at construction nothing is loaded yet.
    advancedEditor_ = new QPlainTextEdit;
    advancedEditor_->setObjectName(QStringLiteral("advancedEditor"));
    // Every edit passes through guardAdvancedEditor, which may put back the engine's text.
    connect(advancedEditor_, &QPlainTextEdit::textChanged, this, &MainWindow::guardAdvancedEditor);
    auto* save = new QPushButton(QStringLiteral("Save"));
    connect(save, &QPushButton::clicked, this, &MainWindow::saveAdvanced);
    settingsLayout->addWidget(advancedEditor_);
    settingsLayout->addWidget(save, 0, Qt::AlignRight);
    page->addWidget(settings);

    page->addWidget(new zentravo::ConsolePage(engine_));
    // The console gets most of the height; the eight settings need little.
    page->setStretchFactor(0, 1);
    page->setStretchFactor(1, 3);
    return page;
}

QWidget* MainWindow::buildTabs(const QStringList& names, const QList<QWidget*>& contents)
{
    auto* tabs = new QTabWidget;
    for (qsizetype i = 0; i < names.size(); ++i)
        tabs->addTab(i < contents.size() ? contents[i] : new QWidget, names[i]);
    return tabs;
}

void MainWindow::buildMenus()
{
    QMenu* server = menuBar()->addMenu(QStringLiteral("Server"));
    server->addAction(QStringLiteral("Server Settings..."), this, [this] { SetupWizard::openFromMenu(engine_, this); });
    server->addAction(QStringLiteral("Update Config"), QKeySequence(Qt::Key_F5), &engine_, &Engine::updateConfig);
    // The label starts as "Enable"; serverModeChanged corrects it after each settings load.
    serverModeAction_ = server->addAction(QStringLiteral("Enable Server Mode"), &engine_, &Engine::toggleServerMode);
    trayAction_ = server->addAction(QStringLiteral("Minimize to Tray"));
    trayAction_->setCheckable(true);
    trayAction_->setChecked(engine_.config().TrayIcon);
    // toggled also fires on setChecked from code, so the serverModeChanged handler blocks it
    // before setting the box.
    connect(trayAction_, &QAction::toggled, this, [this](bool on) { engine_.setMinimizeToTray(on); });
    server->addSeparator();
    server->addAction(QStringLiteral("Reserved Slot"), this, [this] { engine_.reservedSlot().joinReserve(); });
    QMenu* packs = server->addMenu(QStringLiteral("Set DLC Maps"));
    const QStringList packNames = {QStringLiteral("First Strike"), QStringLiteral("Escalation"), QStringLiteral("Annihilation")};
    for (int pack = 2; pack <= 4; ++pack) {
        // Pack numbers 2 to 4 pick names 0 to 2; pack 3, for example, takes packNames[1].
        const QString name = packNames[pack - 2];
        packs->addAction(QStringLiteral("Enable ") + name, this, [this, pack] { engine_.playlists().setMapPack(pack, true); });
        packs->addAction(QStringLiteral("Disable ") + name, this, [this, pack] { engine_.playlists().setMapPack(pack, false); });
    }
    server->addSeparator();
    server->addAction(QStringLiteral("Exit"), QKeySequence(Qt::CTRL | Qt::Key_Q), this, &MainWindow::requestShutdown);

    QMenu* view = menuBar()->addMenu(QStringLiteral("View"));
    buildPageShortcuts(view);

    QMenu* logs = menuBar()->addMenu(QStringLiteral("Logs"));
    ActivityLog& log = engine_.log();
    logs->addAction(QStringLiteral("View Chat Log"), this, [this, &log] {
        // The chat view is written out first, so the viewer opens the current chat.
        engine_.saveChatView();
        openLog(log.chatRtfPath());
    });
    logs->addAction(QStringLiteral("View Chat Archive"), this, [this, &log] { openLog(log.chatArchivePath()); });
    logs->addAction(QStringLiteral("View Server Log"), QKeySequence(Qt::CTRL | Qt::Key_L), this,
                    [this, &log] { openLog(log.serverLogPath()); });
    logs->addAction(QStringLiteral("Clear Server Log"), this, &MainWindow::clearServerLog);
    logs->addAction(QStringLiteral("View Console Log"), this, [this, &log] { openLog(log.consoleLogPath()); });

    QMenu* help = menuBar()->addMenu(QStringLiteral("Help"));
    help->addAction(QStringLiteral("About"), QKeySequence::HelpContents, this, &MainWindow::showAbout);
    help->addAction(QStringLiteral("Web Site"), this, [this] { openUrl_(QUrl(windowState_.webSite)); });
    help->addAction(QStringLiteral("Beta Information..."), this, [this] { openUrl_(QUrl(windowState_.betaInformation)); });
    help->addAction(QStringLiteral("Donate"), this, [this] { openUrl_(QUrl(windowState_.donate)); });
    helpMenu_ = help;
    // Ignoring a critical error disables these; "Update Config" stays, as the way out.
    guardedMenus_ = {logs->menuAction()};
}

void MainWindow::buildPageShortcuts(QMenu* view)
{
    // Uses pages_->count() at this moment, so it must run after every tab is added: page 0 gets
    // Ctrl+1, page 5 Ctrl+6.
    for (int page = 0; page < pages_->count(); ++page) {
        const QString name = pages_->tabText(page);
        view->addAction(name, QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_1 + page)), this,
                        [this, page] { pages_->setCurrentIndex(page); });
    }
}

void MainWindow::setUpdateCheck(UpdateCheck* updates)
{
    // helpMenu_ is set in buildMenus, so this may run only after the constructor.
    helpMenu_->addSeparator();
    helpMenu_->addAction(QStringLiteral("Check for Updates"), updates, &UpdateCheck::checkNow);
    QAction* automatic = helpMenu_->addAction(QStringLiteral("Automatically Check"));
    automatic->setCheckable(true);
    automatic->setChecked(updates->automatic());
    connect(automatic, &QAction::toggled, updates, &UpdateCheck::setAutomatic);
    // Each settings load ends with this signal: the check follows the stored values.
    connect(&engine_, &Engine::serverModeChanged, updates, [updates, automatic] {
        updates->reloadSettings();
        // Blocked so that showing the reloaded value does not call setAutomatic with it.
        const QSignalBlocker blocker(automatic);
        automatic->setChecked(updates->automatic());
    });
}

void MainWindow::showAbout()
{
    engine_.prompts().inform(
        QStringLiteral("About Zentravo"),
        QStringLiteral("Zentravo %1\n"
                       "Administration of Call of Duty: Black Ops dedicated servers.\n\n"
                       "Server: %2\n"
                       "Licence: proprietary, all rights reserved. Web site: %3")
            .arg(QLatin1String(VersionText),
                 engine_.config().ServerName.isEmpty() ? QStringLiteral("not set up yet") : engine_.config().ServerName,
                 windowState_.webSite));
}

QStringList MainWindow::panelTexts() const
{
    QStringList texts;
    for (const QLabel* panel : panels_)
        texts << panel->text();
    return texts;
}

void MainWindow::refreshStatus()
{
    const QStringList texts = engine_.statusBarTexts();
    // Stops at whichever list is shorter; extra panels keep their old text.
    for (qsizetype i = 0; i < panels_.size() && i < texts.size(); ++i)
        panels_[i]->setText(texts[i]);
    // The player count and the map come from the server: grey while it is silent.
    const bool silent = engine_.linkHealth().serverSilent();
    panels_[0]->setEnabled(!silent);
    panels_[1]->setEnabled(!silent);
    statusPage_->refresh();
    onlinePage_->refresh();
    // While the operator has not sized the columns, every refresh fits them to their current
    // contents again.
    if (fittingColumns_)
        fitColumns();
}

void MainWindow::fitColumns()
{
    applyingWidths_ = true;
    // The last column keeps stretching to the window's edge.
    for (int column = OnlineList::Slot; column < OnlineList::FirstSeen; ++column)
        onlineTable()->resizeColumnToContents(column);
    applyingWidths_ = false;
}

void MainWindow::onPageChanged(int index)
{
    // A refused page sends the operator back to tab 0; the blocker keeps that switch from
    // re-entering this method.
    if (engine_.mayShowPage(index)) {
        currentPage_ = index;
        if (index == AdvancedPage)
            fillAdvancedEditor();
        return;
    }
    const QSignalBlocker blocker(pages_);
    pages_->setCurrentIndex(0);
    currentPage_ = 0;
}

void MainWindow::saveAdvanced()
{
    // A refused text stays in the editor for the operator to mend.
    if (engine_.saveAdvanced(advancedEditor_->toPlainText()))
        fillAdvancedEditor();
}

void MainWindow::fillAdvancedEditor()
{
    // Blocked so that loading the text does not run guardAdvancedEditor.
    const QSignalBlocker blocker(advancedEditor_);
    advancedEditor_->setPlainText(engine_.advancedEditorText());
}

void MainWindow::guardAdvancedEditor()
{
    // Only when advanced::needsRefill says so is the text replaced by the engine's, with the caret
    // kept near its old place.
    if (!advanced::needsRefill(advancedEditor_->toPlainText()))
        return;
    QTextCursor cursor = advancedEditor_->textCursor();
    const int position = cursor.position();
    fillAdvancedEditor();
    cursor = advancedEditor_->textCursor();
    // characterCount includes the last paragraph separator, so the highest caret position is one
    // less. Example: a 10-character text has count 11, so the caret is clamped to at most 10.
    cursor.setPosition(std::min(position, advancedEditor_->document()->characterCount() - 1));
    advancedEditor_->setTextCursor(cursor);
}

void MainWindow::applyColumnWidths(const QStringList& online)
{
    // Stored widths are those of columns 2 onwards (the hidden ID is column 1);
    // an entry that is not a usable width keeps the column as it is.
    QHeaderView* header = onlineTable()->horizontalHeader();
    applyingWidths_ = true;
    bool anyStored = false;
    for (int column = OnlineList::Slot; column < OnlineList::ColumnCount; ++column) {
        bool ok = false;
        // Column c reads entry c - 1. value() returns an empty string past the list's end, which
        // fails toInt and leaves that column as it is.
        const int width = online.value(column - 1).trimmed().toInt(&ok);
        // Entries such as "0", "-5", "abc" or "20000" are rejected.
        if (ok && width > 0 && width <= MaxColumnWidth) {
            header->resizeSection(column, width);
            anyStored = true;
        }
    }
    applyingWidths_ = false;
    // Auto-fitting takes over only when no stored width was usable.
    fittingColumns_ = !anyStored;
    if (fittingColumns_)
        fitColumns();
    reportColumnWidths();
}

void MainWindow::reportColumnWidths()
{
    // sectionResized can fire while the constructor still runs, before playerLog_ is set.
    if (applyingWidths_ || !playerLog_)
        return;
    QStringList widths;
    const QHeaderView* header = onlineTable()->horizontalHeader();
    for (int column = OnlineList::Slot; column < OnlineList::ColumnCount; ++column)
        widths << QString::number(header->sectionSize(column));
    // Widths the window fitted by itself are not the operator's: nothing is stored for them.
    engine_.setColumnWidths(fittingColumns_ ? QStringList() : widths,
                            playerLogSized_ ? playerLog_->columnWidths() : QStringList());
}

LogViewerWindow* MainWindow::logViewer(const QString& path)
{
    // The lookup inserts a null entry for a new path, which is then filled through the reference.
    LogViewerWindow*& viewer = logViewers_[path];
    if (!viewer) {
        viewer = new LogViewerWindow(engine_.clock(), this);
        viewer->open(path);
    }
    return viewer;
}

void MainWindow::openLog(const QString& path)
{
    // Checked before logViewer, which adds the path.
    const bool existed = logViewers_.contains(path);
    LogViewerWindow* viewer = logViewer(path);
    // A new viewer was already loaded by open; only a reused one needs reloading.
    if (existed)
        viewer->reload();
    viewer->show();
    viewer->raise();
    viewer->activateWindow();
}

void MainWindow::clearServerLog()
{
    const PromptAnswer answer = engine_.prompts().ask(
        {QStringLiteral("Clear Server Log"),
         QStringLiteral("Are you sure you want to clear the server log? Everything is still saved in a file."),
         PromptIcon::Question, PromptButtons::YesNo});
    if (answer == PromptAnswer::Yes)
        engine_.log().clearServerLog();
}

void MainWindow::restoreWindowState()
{
    // A null geometry means none was stored.
    if (!windowState_.geometry.isNull())
        setGeometry(windowState_.geometry);
    if (windowState_.maximized)
        setWindowState(windowState() | Qt::WindowMaximized);
}

void MainWindow::saveWindowState()
{
    // closeEvent may run more than once, but the state is saved once.
    if (stateSaved_)
        return;
    stateSaved_ = true;
    windowState_.maximized = isMaximized();
    // normalGeometry keeps the unmaximised size for a maximised or minimised window, so the
    // restore has a real size.
    windowState_.geometry = isMaximized() || isMinimized() ? normalGeometry() : geometry();
    if (!windowState_.save(engine_.homeDir()))
        engine_.log().report(Severity::Warning, QStringLiteral("The window's place and size could not be saved"));
}

void MainWindow::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    // Only a minimise with the tray option on is handled here.
    if (event->type() != QEvent::WindowStateChange || !isMinimized() || !engine_.config().TrayIcon)
        return;
    // Without a tray the window stays minimised on the task bar.
    if (tray_->available()) {
        // The minimised flag is cleared before hiding, so the window returns in its normal state.
        setWindowState(windowState() & ~Qt::WindowMinimized);
        tray_->hideWindow();
    }
}

void MainWindow::requestShutdown()
{
    // After finished, a further request closes directly.
    if (closing_) {
        close();
        return;
    }
    // The engine decides and later emits finished, which closes the window.
    engine_.beginShutdown();
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    if (closing_) {
        saveWindowState();
        // Open viewers are closed together with the main window.
        for (LogViewerWindow* viewer : std::as_const(logViewers_))
            viewer->close();
        event->accept();
        return;
    }
    // The engine saves and reports first; its finished signal closes us.
    event->ignore();
    requestShutdown();
}

} // namespace zentravo
