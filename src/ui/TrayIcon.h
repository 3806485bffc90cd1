#pragma once

#include <QObject>

#include <functional>

class QMenu;
class QSystemTrayIcon;
class QWidget;

namespace zentravo {

// The tray while the window is minimised to it: the icon with "Restore" and
// "Exit", a click restores. Without a system tray the window is minimised
// normally; tests say whether one is there.
class TrayIcon : public QObject {
    Q_OBJECT
public:
    TrayIcon(QWidget* window, std::function<void()> exit, QObject* parent = nullptr);
    ~TrayIcon() override;

    void setAvailable(bool available) { available_ = available; }
    bool available() const { return available_; }

    // Hides the window into the tray; false (and nothing done) without a tray.
    bool hideWindow();
    void restore();
    void exit();
    bool isShown() const { return shown_; }
    QMenu* menu() const { return menu_; }

private:
    QWidget* window_;
    std::function<void()> exit_;
    bool available_;
    bool shown_ = false;
    QSystemTrayIcon* icon_ = nullptr;
    QMenu* menu_;
};

} // namespace zentravo
