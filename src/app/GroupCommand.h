#pragma once

#include "app/FolderCommand.h"

#include <QString>
#include <QStringList>

namespace zentravo {

class Clock;

// "zentravo setgroup [--home DIR] [--name NAME] GUID GROUP": puts one player
// into a group in the player database, from outside the running program.
struct SetGroupRequest {
    QString home; // empty: the per-user folder
    QString guid;
    QString group;
    QString name; // UserName of a record that has to be created
    bool help = false;
};

// The arguments after "setgroup"; a non-empty *error means they are unusable.
SetGroupRequest parseSetGroupArguments(const QStringList& args, QString* error);

// Reads the folder's settings, opens the player database the program would
// use and writes the group, creating the record when the GUID has none. Every
// write is one statement, so a running instance on the same database is safe.
CommandOutcome runSetGroup(const SetGroupRequest& request, const Clock& clock);

QString setGroupUsageText();

} // namespace zentravo
