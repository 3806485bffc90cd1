#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace zentravo {

class Clock;
class GroupTable;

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

// What the record's "Group" column gets for a GROUP argument: "0" for Owner,
// "Banned", "D" for the default group (by its name or as "Default"), else the
// configured name as the settings spell it. Letter case is ignored. No value
// when the text names no group.
std::optional<QString> storedGroupFor(const GroupTable& groups, const QString& text);
// Every word GROUP may be, for the message that refuses an unknown one.
QStringList groupChoices(const GroupTable& groups);

struct CommandOutcome {
    int exitCode = 0; // 0 done, 2 refused (nothing written)
    QString out;      // one line saying what was done
    QString err;
};

// Reads the folder's settings, opens the player database the program would
// use and writes the group, creating the record when the GUID has none. Every
// write is one statement, so a running instance on the same database is safe.
CommandOutcome runSetGroup(const SetGroupRequest& request, const Clock& clock);

QString setGroupUsageText();

} // namespace zentravo
