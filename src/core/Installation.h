#pragma once

#include <QString>
#include <QStringList>

namespace zentravo {

// The program's folder: Data/Settings.txt, the player database and Logs/.
struct Installation {
    QString home;

    QString dataDir() const { return home + QStringLiteral("/Data"); }
    QString logsDir() const { return home + QStringLiteral("/Logs"); }
    QString settingsPath() const { return dataDir() + QStringLiteral("/Settings.txt"); }

    // The per-user folder used when none is given.
    static QString defaultHome();

    // Creates Data/ (with the shipped settings) and Logs/ when the folder
    // holds no settings file yet. Returns true when it created them; errors
    // are described in *error.
    bool ensureCreated(bool* created, QString* error) const;

    // The "Server DName" value the program entry chooses the first window by.
    QString displayName() const;
};

// Arguments of "configure": writes the server block of the settings file.
struct ServerBlockRequest {
    QString home;
    QString host;
    int port = 0;
    QString password;
    QString logUrl;
    int slots = 0;
    QString name;
};

// Parses "configure" arguments; a non-empty error means the request is unusable.
ServerBlockRequest parseConfigureArguments(const QStringList& args, QString* error);
// Writes the nine server values (lines 8 and 9 kept); false with *error on failure.
bool writeServerBlock(const ServerBlockRequest& request, QString* error);

} // namespace zentravo
