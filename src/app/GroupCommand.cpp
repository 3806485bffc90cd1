#include "app/GroupCommand.h"

#include "core/Config.h"
#include "core/Installation.h"
#include "core/Prompts.h"
#include "core/SettingsCatalogue.h"
#include "core/SettingsFile.h"
#include "core/SettingsLoader.h"
#include "permissions/GroupTable.h"
#include "players/PlayerDatabase.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace zentravo {

namespace {

// The settings are only read here; nothing may stop to ask anyone.
class NoPrompts final : public Prompts {
public:
    PromptAnswer ask(const Prompt& prompt) override { return safeAnswer(prompt.buttons); }
    std::optional<QString> askText(const QString&, const QString&, const QString&) override { return std::nullopt; }
};

CommandOutcome refused(const QString& why)
{
    return {2, {}, QStringLiteral("zentravo setgroup: %1\n").arg(why)};
}

bool isGuid(const QString& text)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    return digits.match(text).hasMatch();
}

// How a stored value reads in a message.
QString shownGroup(const GroupTable& groups, const QString& stored)
{
    if (stored == u"D")
        return QStringLiteral("%1 (the default group)").arg(groups.entry(groups.DefaultGroup()).Name);
    return groups.FindGroup(stored);
}

} // namespace

SetGroupRequest parseSetGroupArguments(const QStringList& args, QString* error)
{
    SetGroupRequest request;
    QStringList positional;
    bool haveName = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (arg == u"--help" || arg == u"-h") {
            request.help = true;
            return request;
        }
        if (arg == u"--home" || arg == u"--name") {
            if (i + 1 >= args.size()) {
                *error = QStringLiteral("%1 needs a value").arg(arg);
                return request;
            }
            const QString value = args[++i];
            if (arg == u"--home") {
                if (value.trimmed().isEmpty()) {
                    *error = QStringLiteral("--home needs a folder, not an empty name");
                    return request;
                }
                request.home = value;
            } else {
                request.name = value;
                haveName = true;
            }
        } else if (arg.startsWith(u"--")) {
            *error = QStringLiteral("unknown option \"%1\"").arg(arg);
            return request;
        } else {
            positional.append(arg);
        }
    }
    if (positional.size() != 2) {
        *error = QStringLiteral("wants a GUID and a GROUP, got %1 argument(s)").arg(positional.size());
        return request;
    }
    request.guid = positional[0];
    request.group = positional[1];
    if (!isGuid(request.guid)) {
        *error = QStringLiteral("GUID \"%1\" is not a run of digits").arg(request.guid);
        return request;
    }
    if (QStringView(request.guid).count(u'0') == request.guid.size()) {
        *error = QStringLiteral("GUID \"%1\" is the server's placeholder for a player without one").arg(request.guid);
        return request;
    }
    if (haveName) {
        static const QRegularExpression control(QStringLiteral("[\\x00-\\x1f\\x7f]"));
        if (request.name.contains(control) || !SettingsFile::representable(request.name)) {
            *error = QStringLiteral("--name must be Windows-1252 text without control characters");
            return request;
        }
    }
    return request;
}

std::optional<QString> storedGroupFor(const GroupTable& groups, const QString& text)
{
    const QString word = text.trimmed();
    // The fixed groups first, as the in-game command does.
    if (word.compare(u"Owner", Qt::CaseInsensitive) == 0)
        return QStringLiteral("0");
    if (word.compare(u"Banned", Qt::CaseInsensitive) == 0)
        return QStringLiteral("Banned");
    const QStringList names = groups.names();
    for (int i = 0; i < names.size(); ++i) {
        if (names[i].compare(word, Qt::CaseInsensitive) == 0)
            return i + 1 == groups.DefaultGroup() ? QStringLiteral("D") : names[i];
    }
    if (word.compare(u"Default", Qt::CaseInsensitive) == 0)
        return QStringLiteral("D");
    return std::nullopt;
}

QStringList groupChoices(const GroupTable& groups)
{
    return groups.names() + QStringList{QStringLiteral("Owner"), QStringLiteral("Banned"), QStringLiteral("Default")};
}

CommandOutcome runSetGroup(const SetGroupRequest& request, const Clock& clock)
{
    const Installation install{QDir(request.home.isEmpty() ? Installation::defaultHome() : request.home).absolutePath()};
    if (!QFileInfo(install.settingsPath()).isFile())
        return refused(QStringLiteral("%1 holds no settings file (Data/Settings.txt); start zentravo or run "
                                      "zentravo configure with this --home first")
                           .arg(install.home));

    SettingsFile file(install.settingsPath());
    // An older file would be migrated, that is written, while loading.
    const QString version = file.loadValue(QStringLiteral("Version"));
    if (version != QLatin1String(ProgramVersion))
        return refused(QStringLiteral("the settings file %1 is of version \"%2\", not %3; start zentravo once "
                                      "with this folder so it updates the file")
                           .arg(install.settingsPath(), version, QLatin1String(ProgramVersion)));
    Config config;
    GroupTable groups;
    NoPrompts prompts;
    const LoadResult loaded = SettingsLoader(file, config, groups, prompts).loadSettings();
    if (loaded.error)
        return refused(*loaded.error);

    const std::optional<QString> stored = storedGroupFor(groups, request.group);
    if (!stored)
        return refused(QStringLiteral("no group is named \"%1\"; choose one of: %2")
                           .arg(request.group, groupChoices(groups).join(QStringLiteral(", "))));
    if (config.Datapath.trimmed().isEmpty())
        return refused(QStringLiteral("no database is named by Datapath in [Advanced] of %1").arg(install.settingsPath()));

    PlayerDatabase db(clock);
    QStringList problems;
    db.setErrorReporter([&problems](const QString& message) { problems.append(message); });
    const PlayerDatabase::OpenResult opened = db.open(config.Datapath, install.home);
    if (!opened.ok)
        return refused(opened.error);
    db.setServerName(config.DisplayName);
    const auto failure = [&] {
        return refused(problems.isEmpty() ? QStringLiteral("the player database (%1) did not take the change")
                                                .arg(db.describe())
                                          : problems.join(QStringLiteral("; ")));
    };

    const QString target = shownGroup(groups, *stored);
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
    if (id == 0)
        id = db.findPlayerId(request.guid);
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
