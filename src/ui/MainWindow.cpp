#include "ui/MainWindow.h"

#include "core/AdvancedEditor.h"
#include "engine/Engine.h"
#include "enforcement/ReservedSlot.h"
#include "engine/EngineParts.h"
#include "core/Prompts.h"
#include "ui/LogViewWidget.h"
#include "ui/LogViewerWindow.h"
#include "ui/LanguageFilterPage.h"
#include "ui/MessagesPages.h"
#include "ui/OnlinePlayerMenu.h"
#include "ui/PermissionsPage.h"
#include "ui/PingNamePage.h"
#include "ui/RestrictionsPage.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QHeaderView>
#include <QTableView>
#include <QTextCursor>
#include <QVBoxLayout>

namespace zentravo {

namespace {

// Wider than any screen: a stored value beyond it is not a width.
constexpr int MaxColumnWidth = 10000;

} // namespace

MainWindow::MainWindow(Engine& engine, QWidget* parent) : QMainWindow(parent), engine_(engine)
{
    setWindowTitle(engine_.windowTitle());
    resize(1000, 700);

    pages_ = new QTabWidget(this);
    pages_->addTab(buildStatusPage(), QStringLiteral("Status"));
    pages_->addTab(buildTabs({QStringLiteral("In-Game"), QStringLiteral("Language Filter"), QStringLiteral("Settings")},
                             {new LogViewWidget(engine_.log().chatView()),
                              new LanguageFilterPage(engine_.languageFilterEditor(), engine_.config())}),
                   QStringLiteral("Chat"));
    online_ = new QTableView;
    online_->setModel(&engine_.onlineList());
    online_->verticalHeader()->hide();
    online_->setColumnHidden(OnlineList::Id, true);
    online_->setSelectionBehavior(QAbstractItemView::SelectRows);
    online_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(online_->horizontalHeader(), &QHeaderView::sectionResized, this, &MainWindow::reportColumnWidths);
    new OnlinePlayerMenu(online_, engine_.operatorModeration());
    pages_->addTab(buildTabs({QStringLiteral("Online"), QStringLiteral("Player Log"), QStringLiteral("Permissions")},
                             {online_, new QWidget, new PermissionsPage(engine_)}),
                   QStringLiteral("Players"));
    pages_->addTab(new MessagesPages(engine_), QStringLiteral("Messages"));
    pages_->addTab(buildTabs({QStringLiteral("Restrictions"), QStringLiteral("Ping / Names"), QStringLiteral("Playlists"),
                              QStringLiteral("Auto Playlist")},
                             {new RestrictionsPage(engine_.restrictionsEditor()),
                              new PingNamePage(engine_.pingNameEditor(), engine_.config())}),
                   QStringLiteral("Game Settings"));
    pages_->addTab(buildAdvancedPage(), QStringLiteral("Advanced"));
    setCentralWidget(pages_);
    connect(pages_, &QTabWidget::currentChanged, this, &MainWindow::onPageChanged);

    for (int i = 0; i < 4; ++i) {
        auto* panel = new QLabel(this);
        panels_.append(panel);
        statusBar()->addWidget(panel, 1);
    }
    buildMenus();

    connect(&engine_, &Engine::titleChanged, this, &QWidget::setWindowTitle);
    connect(&engine_, &Engine::statusRefresh, this, &MainWindow::refreshStatus);
    connect(&engine_, &Engine::menusEnabledChanged, this, [this](bool enabled) {
        for (QAction* menu : std::as_const(guardedMenus_))
            menu->setEnabled(enabled);
    });
    connect(&engine_, &Engine::serverModeChanged, this, [this](bool on) {
        serverModeAction_->setText(on ? QStringLiteral("Disable Server Mode") : QStringLiteral("Enable Server Mode"));
    });
    connect(&engine_, &Engine::columnLayoutLoaded, this,
            [this](const QStringList& online, const QStringList&) { applyColumnWidths(online); });
    connect(&engine_, &Engine::finished, this, [this] {
        closing_ = true;
        close();
    });
    refreshStatus();
}

QWidget* MainWindow::buildStatusPage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(new QLabel(QStringLiteral("Server Log")));
    layout->addWidget(new LogViewWidget(engine_.log().serverView()), 1);
    serverNameLabel_ = new QLabel;
    layout->addWidget(serverNameLabel_);
    return page;
}

QWidget* MainWindow::buildAdvancedPage()
{
    auto* page = new QSplitter(Qt::Vertical);

    auto* settings = new QWidget;
    auto* settingsLayout = new QVBoxLayout(settings);
    // Filled each time the page is shown: at construction nothing is loaded yet.
    advancedEditor_ = new QPlainTextEdit;
    advancedEditor_->setObjectName(QStringLiteral("advancedEditor"));
    connect(advancedEditor_, &QPlainTextEdit::textChanged, this, &MainWindow::guardAdvancedEditor);
    auto* save = new QPushButton(QStringLiteral("Save"));
    connect(save, &QPushButton::clicked, this, &MainWindow::saveAdvanced);
    settingsLayout->addWidget(advancedEditor_);
    settingsLayout->addWidget(save, 0, Qt::AlignRight);
    page->addWidget(settings);

    auto* console = new QWidget;
    auto* consoleLayout = new QVBoxLayout(console);
    consoleLayout->addWidget(new QLabel(QStringLiteral("Console")));
    consoleLayout->addWidget(new LogViewWidget(engine_.log().consoleView()), 1);
    page->addWidget(console);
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
    server->addAction(QStringLiteral("Update Config"), &engine_, &Engine::updateConfig);
    serverModeAction_ = server->addAction(QStringLiteral("Enable Server Mode"), &engine_, &Engine::toggleServerMode);
    server->addSeparator();
    server->addAction(QStringLiteral("Reserved Slot"), this, [this] { engine_.reservedSlot().joinReserve(); });
    server->addAction(QStringLiteral("Exit"), this, &MainWindow::requestShutdown);

    QMenu* logs = menuBar()->addMenu(QStringLiteral("Logs"));
    ActivityLog& log = engine_.log();
    logs->addAction(QStringLiteral("View Chat Log"), this, [this, &log] {
        engine_.saveChatView();
        openLog(log.chatRtfPath());
    });
    logs->addAction(QStringLiteral("View Chat Archive"), this, [this, &log] { openLog(log.chatArchivePath()); });
    logs->addAction(QStringLiteral("View Server Log"), this, [this, &log] { openLog(log.serverLogPath()); });
    logs->addAction(QStringLiteral("Clear Server Log"), this, &MainWindow::clearServerLog);
    logs->addAction(QStringLiteral("View Console Log"), this, [this, &log] { openLog(log.consoleLogPath()); });

    QMenu* help = menuBar()->addMenu(QStringLiteral("Help"));
    help->addAction(QStringLiteral("About"), this, [this] {
        engine_.prompts().inform(QStringLiteral("About"), engine_.windowTitle());
    });
    // Ignoring a critical error disables these; "Update Config" stays, as the way out.
    guardedMenus_ = {logs->menuAction()};
}

void MainWindow::refreshStatus()
{
    const QStringList texts = engine_.statusBarTexts();
    for (qsizetype i = 0; i < panels_.size() && i < texts.size(); ++i)
        panels_[i]->setText(texts[i]);
    serverNameLabel_->setText(QStringLiteral("Server Name: ") + engine_.config().ServerName);
}

void MainWindow::onPageChanged(int index)
{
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
    const QSignalBlocker blocker(advancedEditor_);
    advancedEditor_->setPlainText(engine_.advancedEditorText());
}

void MainWindow::guardAdvancedEditor()
{
    if (!advanced::needsRefill(advancedEditor_->toPlainText()))
        return;
    QTextCursor cursor = advancedEditor_->textCursor();
    const int position = cursor.position();
    fillAdvancedEditor();
    cursor = advancedEditor_->textCursor();
    cursor.setPosition(std::min(position, advancedEditor_->document()->characterCount() - 1));
    advancedEditor_->setTextCursor(cursor);
}

void MainWindow::applyColumnWidths(const QStringList& online)
{
    // Stored widths are those of columns 2 onwards (the hidden ID is column 1);
    // an entry that is not a usable width keeps the column as it is.
    QHeaderView* header = online_->horizontalHeader();
    applyingWidths_ = true;
    for (int column = OnlineList::Slot; column < OnlineList::ColumnCount; ++column) {
        bool ok = false;
        const int width = online.value(column - 1).trimmed().toInt(&ok);
        if (ok && width > 0 && width <= MaxColumnWidth)
            header->resizeSection(column, width);
    }
    applyingWidths_ = false;
    reportColumnWidths();
}

void MainWindow::reportColumnWidths()
{
    if (applyingWidths_)
        return;
    QStringList widths;
    const QHeaderView* header = online_->horizontalHeader();
    for (int column = OnlineList::Slot; column < OnlineList::ColumnCount; ++column)
        widths << QString::number(header->sectionSize(column));
    // There is no player log list yet: its stored widths stay as they are.
    engine_.setColumnWidths(widths, {});
}

LogViewerWindow* MainWindow::logViewer()
{
    if (!logViewer_)
        logViewer_ = new LogViewerWindow(this);
    return logViewer_;
}

void MainWindow::openLog(const QString& path)
{
    LogViewerWindow* viewer = logViewer();
    viewer->open(path);
    viewer->show();
    viewer->raise();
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

void MainWindow::requestShutdown()
{
    if (closing_) {
        close();
        return;
    }
    engine_.beginShutdown();
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    if (closing_) {
        event->accept();
        return;
    }
    // The engine saves and reports first; its finished signal closes us.
    event->ignore();
    requestShutdown();
}

} // namespace zentravo
