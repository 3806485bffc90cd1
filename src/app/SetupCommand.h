#pragma once

#include "app/FolderCommand.h"

#include <QString>
#include <QStringList>

#include <cstdio>
#include <functional>

namespace zentravo {

class Clock;

// "zentravo setup [--home DIR]": the setup wizard's checks in a terminal.
// Each value is asked for with the stored one as default (an empty answer
// keeps it); the server block is written only when every check passed.
struct SetupRequest {
    QString home; // empty: the per-user folder
    QString logHost; // not empty: the log is fetched from here ("--log-host")
    quint16 logPort = 80;
    bool help = false;
};

SetupRequest parseSetupArguments(const QStringList& args, QString* error);

// Answers are read line by line from `in` (a closed input keeps every
// default); questions and the checks' progress go to `out` as they happen.
CommandOutcome runSetup(const SetupRequest& request, Clock& clock, std::FILE* in,
                        const std::function<void(const QString&)>& out);

QString setupUsageText();

} // namespace zentravo
