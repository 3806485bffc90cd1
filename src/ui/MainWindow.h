#pragma once

#include <QMainWindow>

class QAction;
class QCloseEvent;
class QLabel;
class QPlainTextEdit;
class QTabWidget;
class QTableView;

namespace zentravo {

class Engine;
class LogViewerWindow;

// The operator window: pages, menus and the status bar over one engine. It
// shows state and forwards actions; the behaviour lives in the engine.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(Engine& engine, QWidget* parent = nullptr);

    enum Page { StatusPage, ChatPage, PlayersPage, MessagesPage, GameSettingsPage, AdvancedPage };

    QTabWidget* pages() const { return pages_; }
    QTableView* onlineTable() const { return online_; }
    LogViewerWindow* logViewer();

    // Orderly shut-down; the window closes when the engine has finished.
    void requestShutdown();
    void allowClose() { closing_ = true; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QWidget* buildStatusPage();
    QWidget* buildAdvancedPage();
    QWidget* buildTabs(const QStringList& names, const QList<QWidget*>& contents = {});
    void buildMenus();
    void refreshStatus();
    void onPageChanged(int index);
    void saveAdvanced();
    void guardAdvancedEditor();
    void fillAdvancedEditor();
    void applyColumnWidths(const QStringList& online);
    void reportColumnWidths();
    void openLog(const QString& path);
    void clearServerLog();

    Engine& engine_;
    QTabWidget* pages_ = nullptr;
    QList<QLabel*> panels_;
    QLabel* serverNameLabel_ = nullptr;
    QPlainTextEdit* advancedEditor_ = nullptr;
    QTableView* online_ = nullptr;
    bool applyingWidths_ = false;
    QList<QAction*> guardedMenus_;
    QAction* serverModeAction_ = nullptr;
    LogViewerWindow* logViewer_ = nullptr;
    int currentPage_ = 0;
    bool closing_ = false;
};

} // namespace zentravo
