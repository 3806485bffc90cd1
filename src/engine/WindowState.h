#pragma once

#include <QRect>
#include <QString>

namespace zentravo {

// What the window keeps between runs beside the settings file: its place and
// size, and the addresses of the Help menu's web pages (the operator may edit
// them). Data/Window.txt, "Key = value" lines, written whole and atomically.
struct WindowState {
    QRect geometry; // null: the window's own default
    bool maximized = false;
    QString webSite;
    QString betaInformation;
    QString donate;

    bool operator==(const WindowState&) const = default;

    static WindowState defaults();
    static QString path(const QString& homeDir);
    // The stored state; defaults for what is missing or unreadable.
    static WindowState load(const QString& homeDir);
    bool save(const QString& homeDir) const;
    QByteArray text() const;
};

} // namespace zentravo
