/*
 * Manages the main window's presence in the system tray. The menu is built up front, but the tray
 * icon is created only on the first successful hideWindow and then reused. shown_ records whether
 * the window is in the tray. restore and exit both clear it and hide the icon; restore brings the
 * window back, while exit calls the supplied callback.
 */
#include "ui/TrayIcon.h"

#include <QApplication>
#include <QMenu>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QWidget>

namespace zentravo {

TrayIcon::TrayIcon(QWidget* window, std::function<void()> exit, QObject* parent)
    : QObject(parent), window_(window), exit_(std::move(exit)), available_(QSystemTrayIcon::isSystemTrayAvailable()),
      menu_(new QMenu(window))
{
    menu_->addAction(QStringLiteral("Restore"), this, &TrayIcon::restore);
    menu_->addAction(QStringLiteral("Exit"), this, &TrayIcon::exit);
}

TrayIcon::~TrayIcon() = default;

bool TrayIcon::hideWindow()
{
    if (!available_)
        return false;
    // The icon is created once and kept, so each later hide only shows it again.
    if (!icon_) {
        icon_ = new QSystemTrayIcon(this);
        const QIcon windowIcon = window_->windowIcon();
        // When the window has no icon, a standard style icon is used so the tray entry still has
        // an image.
        icon_->setIcon(windowIcon.isNull() ? QApplication::style()->standardIcon(QStyle::SP_ComputerIcon) : windowIcon);
        icon_->setToolTip(QStringLiteral("Zentravo"));
        icon_->setContextMenu(menu_);
        connect(icon_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            // A single click or a double click restores the window; other activations, such as the
            // context click that opens the menu, are ignored.
            if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
                restore();
        });
    }
    shown_ = true;
    icon_->show();
    icon_->showMessage(QStringLiteral("Zentravo"), QStringLiteral("Zentravo is running in the tray"));
    window_->hide();
    return true;
}

void TrayIcon::restore()
{
    shown_ = false;
    // icon_ is still null if the window was never hidden into the tray.
    if (icon_)
        icon_->hide();
    window_->showNormal();
    window_->raise();
    window_->activateWindow();
}

void TrayIcon::exit()
{
    shown_ = false;
    if (icon_)
        icon_->hide();
    exit_();
}

} // namespace zentravo
