/*
 * Implements the setgroup command. Parsing turns the argument list into a SetGroupRequest and
 * checks the GUID and an optional name. runSetGroup then reads the folder's settings, maps the
 * requested group to its stored code and opens the player database. It either adds the player with
 * that group or changes the group of the record already there. Every refusal carries the
 * "setgroup" prefix from refusal, and a successful outcome names the record and the group as
 * shown.
 */
#include "app/GroupCommand.h"

#include "core/SettingsFile.h"
#include "players/PlayerDatabase.h"

#include <QRegularExpression>

namespace zentravo {

namespace {

CommandOutcome refused(const QString& why)
{
    return refusal(QStringLiteral("setgroup"), why);
}

} // namespace

SetGroupRequest parseSetGroupArguments(const QStringList& args, QString* error)
{
    SetGroupRequest request;
    const CommandArguments scanned = scanArguments(args, {QStringLiteral("--home"), QStringLiteral("--name")});
    // When takeCommonArguments returns false, the request goes back as it stands and the caller
    // looks at *error.
    if (!takeCommonArguments(scanned, request, error))
        return request;
    // value() yields an empty string both for an absent --name and for one given empty, so
    // haveName keeps them apart; only a name that was given is checked below.
    const bool haveName = scanned.values.contains(QStringLiteral("--name"));
    request.name = scanned.values.value(QStringLiteral("--name"));
    // Exactly two positionals are needed: for example "setgroup ABC" fails with "got 1
    // argument(s)".
    if (scanned.positional.size() != 2) {
        *error = QStringLiteral("wants a GUID and a GROUP, got %1 argument(s)").arg(scanned.positional.size());
        return request;
    }
    request.guid = scanned.positional[0];
    request.group = scanned.positional[1];
    // guidProblem yields a message only for an unusable GUID; the group is not checked here but
    // against the settings in runSetGroup.
    if (const auto problem = guidProblem(request.guid)) {
        *error = *problem;
        return request;
    }
    if (haveName) {
        // A name with any ASCII control character (0x00 to 0x1f, or 0x7f) is refused, and so is
        // text that SettingsFile::representable rejects.
        static const QRegularExpression control(QStringLiteral("[\\x00-\\x1f\\x7f]"));
        if (request.name.contains(control) || !SettingsFile::representable(request.name)) {
            *error = QStringLiteral("--name must be Windows-1252 text without control characters");
            return request;
        }
    }
    return request;
}

CommandOutcome runSetGroup(const SetGroupRequest& request, const Clock& clock)
{
    QString why;
    // The settings are read first, so an unknown group is refused before any database is opened.
    const std::optional<FolderSettings> folder = readFolderSettings(request.home, &why);
    if (!folder)
        return refused(why);
    const GroupTable& groups = folder->groups;

    // storedGroupFor maps the typed group to the code that records store; no value means the
    // settings know no such group.
    const std::optional<QString> stored = storedGroupFor(groups, request.group);
    if (!stored)
        return refused(unknownGroup(groups, request.group));

    PlayerDatabase db(clock);
    QStringList problems;
    // Opened with true here, where the read-only listing of the players command passes false.
    if (!openPlayerDatabase(db, *folder, true, &problems, &why))
        return refused(why);
    // Shared refusal for any database failure after opening, built from the problems collected so
    // far.
    const auto failure = [&] { return refused(databaseTrouble(db, problems, QStringLiteral("did not take the change"))); };

    const QString target = shownGroup(groups, *stored);
    // A lookup that went wrong shows up in problems, so problems is checked before an id of 0 is
    // taken to mean that there is no record.
    int id = db.findPlayerId(request.guid);
    if (!problems.isEmpty())
        return failure();
    // A new record gets its group in the one statement that adds it; a record
    // another program adds meanwhile is changed instead.
    if (id == 0 && db.addPlayer(request.name, request.guid, *stored)) {
        id = db.findPlayerId(request.guid);
        return {0, QStringLiteral("Added player %1 (\"%2\") as record %3 in group %4\n")
                       .arg(request.guid, request.name, QString::number(id), target), {}};
    }
    // Reached when addPlayer returned false. A second lookup finds a record that appeared
    // meanwhile, and an id that is still 0 ends in failure below.
    if (id == 0)
        id = db.findPlayerId(request.guid);
    // before keeps the old group for the report line, so it has to be read before setGroup changes
    // it.
    const std::optional<PlayerRecord> before = id == 0 ? std::nullopt : db.record(id);
    if (!before || !db.setGroup(id, *stored))
        return failure();
    return {0, QStringLiteral("Set player %1 (\"%2\", record %3) to group %4, was %5\n")
                   .arg(request.guid, before->userName, QString::number(id), target, shownGroup(groups, before->group)),
            {}};
}

QString setGroupUsageText()
{
    return QStringLiteral(
        "Usage:\n"
        "  zentravo setgroup [--home DIR] [--name NAME] GUID GROUP\n"
        "\n"
        "Puts the player with this GUID into a group in the player database the program in DIR uses\n"
        "(its settings' Datapath: the SQLite file or the PostgreSQL database), and adds his record when\n"
        "there is none yet. Safe while zentravo runs on the same database: it takes the new group at its\n"
        "next status poll.\n"
        "\n"
        "GROUP is one of the groups in [Permissions] \"Groups\" (any letter case; the default group is\n"
        "stored as \"follow the default\"), Owner, Banned, or Default.\n"
        "\n"
        "Options:\n"
        "  --home DIR            the program's folder (default: the per-user folder)\n"
        "  --name NAME           the player's name for a record that has to be added (default empty;\n"
        "                        the program fills it in when he next joins)\n"
        "  --help                show this text\n"
        "\n"
        "Exit status: 0 done (one line says what), 2 refused: bad arguments, an unknown group, or\n"
        "unusable settings or database; nothing is written then.\n");
}

} // namespace zentravo
