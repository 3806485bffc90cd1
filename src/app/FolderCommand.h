#pragma once

// What the one-shot commands that work on a program folder share
// (setgroup, unban, players): their argument scan, the folder's settings
// read without writing anything, the player database the folder names, and
// the words that name a group.

#include "core/Config.h"
#include "core/Installation.h"
#include "permissions/GroupTable.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

namespace zentravo {

class PlayerDatabase;

struct CommandOutcome {
    int exitCode = 0; // 0 done, 2 refused (nothing written); a command may add its own
    QString out;      // what was done
    QString err;
};

// "zentravo WORD: why" on standard error, exit status 2.
CommandOutcome refusal(const QString& command, const QString& why);

// The arguments of one command: options that take a value, "--help", and the
// rest in order. A non-empty error means they are unusable.
struct CommandArguments {
    bool help = false;
    QHash<QString, QString> values; // option -> value, for the options given
    QStringList positional;
    QString error;

    QString home() const { return values.value(QStringLiteral("--home")); }
};
CommandArguments scanArguments(const QStringList& args, const QStringList& valueOptions);

// Takes "--help" and "--home" into the request. False when nothing more is
// to be read: help was asked for, or the arguments are unusable (*error set).
template <typename Request>
bool takeCommonArguments(const CommandArguments& scanned, Request& request, QString* error)
{
    request.help = scanned.help;
    if (scanned.help)
        return false;
    if (!scanned.error.isEmpty()) {
        *error = scanned.error;
        return false;
    }
    request.home = scanned.home();
    return true;
}

// Why a GUID argument cannot name a player, or nothing when it can.
std::optional<QString> guidProblem(const QString& guid);

// What the record's "Group" column gets for a GROUP argument: "0" for Owner,
// "Banned", "D" for the default group (by its name or as "Default"), else the
// configured name as the settings spell it. Letter case is ignored. No value
// when the text names no group.
std::optional<QString> storedGroupFor(const GroupTable& groups, const QString& text);
// Every word GROUP may be, for the message that refuses an unknown one.
QStringList groupChoices(const GroupTable& groups);
// Why a GROUP argument is refused when it names no group, with the choices.
QString unknownGroup(const GroupTable& groups, const QString& text);
// How a stored value reads in a message: "Member (the default group)", "Owner".
QString shownGroup(const GroupTable& groups, const QString& stored);

// A folder's settings, read without migrating or writing the file.
struct FolderSettings {
    Installation install;
    Config config;
    GroupTable groups;
};
// Empty home: the per-user folder. No value, with *why set, when the folder
// holds no settings file, a file of another version, or one that cannot be read.
std::optional<FolderSettings> readFolderSettings(const QString& home, QString* why);

// Opens the player database the settings' Datapath names. With mayCreate
// false a missing SQLite file is refused rather than created: a command that
// only reads or changes records has nothing to do in a new file. Database
// errors met later are collected in *problems.
bool openPlayerDatabase(PlayerDatabase& db, const FolderSettings& folder, bool mayCreate, QStringList* problems,
                        QString* why);
// Why an open database let a command down: the errors it collected, or when
// it named none "the player database (WHERE) " followed by what went wrong.
QString databaseTrouble(const PlayerDatabase& db, const QStringList& problems, const QString& what);

} // namespace zentravo
