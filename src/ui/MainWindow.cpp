#include "ui/MainWindow.h"

#include "core/AdvancedEditor.h"
#include "core/Engine.h"
#include "core/Prompts.h"
#include "ui/LogViewWidget.h"
#include "ui/LogViewerWindow.h"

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
#include <QTableView>
#include <QHeaderView>
#include <QVBoxLayout>

namespace zentravo {

MainWindow::MainWindow(Engine& engine, QWidget* parent) : QMainWindow(parent), engine_(engine)
{
    setWindowTitle(engine_.windowTitle());
    resize(1000, 700);

    pages_ = new QTabWidget(this);
    pages_->addTab(buildStatusPage(), QStringLiteral("Status"));
    pages_->addTab(buildTabs({QStringLiteral("In-Game"), QStringLiteral("Language Filter"), QStringLiteral("Settings")},
                             {new LogViewWidget(engine_.log().chatView())}),
                   QStringLiteral("Chat"));
    auto* online = new QTableView;
    online->setModel(&engine_.onlineList());
    online->verticalHeader()->hide();
    online->setColumnHidden(OnlineList::Id, true);
    online->setSelectionBehavior(QAbstractItemView::SelectRows);
    online->setEditTriggers(QAbstractItemView::NoEditTriggers);
    pages_->addTab(buildTabs({QStringLiteral("Online"), QStringLiteral("Player Log"), QStringLiteral("Permissions")},
                             {online}),
                   QStringLiteral("Players"));
    pages_->addTab(buildTabs({QStringLiteral("Timed Messages"), QStringLiteral("Welcome Message"), QStringLiteral("Rules"),
                              QStringLiteral("Reasons"), QStringLiteral("PM Settings")}),
                   QStringLiteral("Messages"));
    pages_->addTab(buildTabs({QStringLiteral("Restrictions"), QStringLiteral("Playlists"), QStringLiteral("Auto Playlist")}),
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
    advancedEditor_ = new QPlainTextEdit;
    advancedEditor_->setPlainText(engine_.advancedEditorText());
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
        return;
    }
    const QSignalBlocker blocker(pages_);
    pages_->setCurrentIndex(0);
    currentPage_ = 0;
}

void MainWindow::saveAdvanced()
{
    if (engine_.saveAdvanced(advancedEditor_->toPlainText())) {
        const QSignalBlocker blocker(advancedEditor_);
        advancedEditor_->setPlainText(engine_.advancedEditorText());
    }
}

void MainWindow::guardAdvancedEditor()
{
    if (!advanced::needsRefill(advancedEditor_->toPlainText()))
        return;
    const QSignalBlocker blocker(advancedEditor_);
    advancedEditor_->setPlainText(engine_.advancedEditorText());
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
    engine_.ENDALL();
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
