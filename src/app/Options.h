#pragma once

#include <QString>
#include <QStringList>

namespace zentravo {

// "zentravo [--headless] [--home DIR] [--log-host HOST[:PORT]]"
struct RunOptions {
    bool headless = false;
    bool help = false;
    bool version = false;
    QString home;
    QString logHost; // empty: the build's log host
    quint16 logPort = 80;
    QString error; // not empty: the arguments are unusable
};

RunOptions parseRunOptions(const QStringList& args);

// "HOST" or "HOST:PORT"; false when the port is not 1..65535 or the host is empty.
bool parseHostPort(const QString& text, QString* host, quint16* port);

QString usageText();
QString configureUsageText();
QString configureHint(const QString& home);

} // namespace zentravo
