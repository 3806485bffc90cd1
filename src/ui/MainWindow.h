#pragma once

#include "engine/WindowState.h"

#include <QMainWindow>
#include <QUrl>

#include <functional>

class QAction;
class QCloseEvent;
class QLabel;
class QPlainTextEdit;
class QTabWidget;
class QTableView;

namespace zentravo {

class Engine;
class LogViewerWindow;
class MapMenu;
class PlayerLogPage;
class UpdateCheck;
class OnlinePage;
class StatusPage;
class TrayIcon;

// The operator window: pages, menus and the status bar over one engine. It
// shows state and forwards actions; the behaviour lives in the engine.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(Engine& engine, QWidget* parent = nullptr);
    ~MainWindow() override;

    enum Page { StatusPage, ChatPage, PlayersPage, MessagesPage, GameSettingsPage, AdvancedPage };

    QTabWidget* pages() const { return pages_; }
    QTableView* onlineTable() const;
    OnlinePage* onlinePage() const { return onlinePage_; }
    zentravo::StatusPage* statusPage() const { return statusPage_; }
    TrayIcon* tray() const { return tray_; }
    // The four status bar panels' texts, in order.
    QStringList panelTexts() const;
    QList<QLabel*> panels() const { return panels_; }
    // The viewer of one log file, made on first use.
    LogViewerWindow* logViewer(const QString& path);
    QList<LogViewerWindow*> logViewers() const { return logViewers_.values(); }

    // Help -> "Check for Updates" and "Automatically Check" through this check.
    void setUpdateCheck(UpdateCheck* updates);
    PlayerLogPage* playerLogPage() const { return playerLog_; }
    MapMenu* mapMenu() const { return mapMenu_; }

    // Web pages are opened through this (the desktop's browser by default).
    void setUrlOpener(std::function<void(const QUrl&)> opener) { openUrl_ = std::move(opener); }
    const WindowState& savedState() const { return windowState_; }

    // Orderly shut-down; the window closes when the engine has finished.
    void requestShutdown();
    void allowClose() { closing_ = true; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QWidget* buildAdvancedPage();
    QWidget* buildTabs(const QStringList& names, const QList<QWidget*>& contents = {});
    void buildMenus();
    void buildPageShortcuts(QMenu* view);
    void refreshStatus();
    void onPageChanged(int index);
    void saveAdvanced();
    void guardAdvancedEditor();
    void fillAdvancedEditor();
    void applyColumnWidths(const QStringList& online);
    void reportColumnWidths();
    void fitColumns();
    void openLog(const QString& path);
    void clearServerLog();
    void showAbout();
    void restoreWindowState();
    void saveWindowState();

    Engine& engine_;
    QTabWidget* pages_ = nullptr;
    QList<QLabel*> panels_;
    zentravo::StatusPage* statusPage_ = nullptr;
    OnlinePage* onlinePage_ = nullptr;
    PlayerLogPage* playerLog_ = nullptr;
    MapMenu* mapMenu_ = nullptr;
    QMenu* helpMenu_ = nullptr;
    QPlainTextEdit* advancedEditor_ = nullptr;
    bool applyingWidths_ = false;
    // No stored widths: the columns follow their contents until the operator sizes one.
    bool fittingColumns_ = false;
    // The player log's widths are stored once the operator (or the settings) gave some.
    bool playerLogSized_ = false;
    QList<QAction*> guardedMenus_;
    QAction* serverModeAction_ = nullptr;
    QAction* trayAction_ = nullptr;
    TrayIcon* tray_ = nullptr;
    QHash<QString, LogViewerWindow*> logViewers_;
    WindowState windowState_;
    std::function<void(const QUrl&)> openUrl_;
    int currentPage_ = 0;
    bool closing_ = false;
    bool stateSaved_ = false;
};

} // namespace zentravo
