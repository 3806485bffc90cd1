/*
 * Helpers that the one-shot folder commands share. scanArguments splits the command line.
 * readFolderSettings checks that the settings file exists and has the current version, then loads
 * it through SettingsLoader with NoPrompts. openPlayerDatabase opens what config.Datapath names,
 * and the group helpers translate between GROUP words and the stored "Group" values. Failures come
 * back as text, in *why or CommandArguments::error, which refusal turns into exit status 2.
 * readFolderSettings comes first, because openPlayerDatabase reads Datapath and install.home from
 * its result.
 */
#include "app/FolderCommand.h"

#include "core/Prompts.h"
#include "core/SettingsFile.h"
#include "core/SettingsLoader.h"
#include "players/PlayerDatabase.h"
#include "players/PlayerDatabaseFile.h"
#include "players/PlayerDatabaseLocation.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace zentravo {

namespace {

// The settings are only read here; nothing may stop to ask anyone.
class NoPrompts final : public Prompts {
public:
    // Each question gets safeAnswer for the buttons it offers, and text questions get no answer,
    // so loading never waits on a person.
    PromptAnswer ask(const Prompt& prompt) override { return safeAnswer(prompt.buttons); }
    std::optional<QString> askText(const QString&, const QString&, const QString&) override { return std::nullopt; }
};

} // namespace

CommandOutcome refusal(const QString& command, const QString& why)
{
    return {2, {}, QStringLiteral("zentravo %1: %2\n").arg(command, why)};
}

CommandArguments scanArguments(const QStringList& args, const QStringList& valueOptions)
{
    CommandArguments scanned;
    // The scan stops at the first "--help" or error. With ["--bogus", "--help"] the result is the
    // unknown-option error, not help. A value option given twice keeps its last value, because
    // QHash::insert replaces the earlier one.
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (arg == u"--help" || arg == u"-h") {
            scanned.help = true;
            return scanned;
        }
        if (valueOptions.contains(arg)) {
            if (i + 1 >= args.size()) {
                scanned.error = QStringLiteral("%1 needs a value").arg(arg);
                return scanned;
            }
            // The next argument is taken as the value even when it starts with "--", so "--home
            // --help" sets the home to "--help".
            const QString value = args[++i];
            // An empty folder name would quietly mean the per-user folder.
            if (arg == u"--home" && value.trimmed().isEmpty()) {
                scanned.error = QStringLiteral("--home needs a folder, not an empty name");
                return scanned;
            }
            scanned.values.insert(arg, value);
        } else if (arg.startsWith(u"--")) {
            scanned.error = QStringLiteral("unknown option \"%1\"").arg(arg);
            return scanned;
        } else {
            scanned.positional.append(arg);
        }
    }
    return scanned;
}

std::optional<QString> guidProblem(const QString& guid)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    if (!digits.match(guid).hasMatch())
        return QStringLiteral("GUID \"%1\" is not a run of digits").arg(guid);
    // Only zeros, such as "000", passes the digit test but is refused here. An empty GUID already
    // failed the pattern.
    if (QStringView(guid).count(u'0') == guid.size())
        return QStringLiteral("GUID \"%1\" is the server's placeholder for a player without one").arg(guid);
    return std::nullopt;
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
    // Name i is group number i + 1. With names {Admin, Member} and DefaultGroup() == 2, "member"
    // gives "D" and "ADMIN" gives "Admin". Configured names are checked before the word "Default",
    // so a group called Default matches by this rule.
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

QString unknownGroup(const GroupTable& groups, const QString& text)
{
    return QStringLiteral("no group is named \"%1\"; choose one of: %2")
        .arg(text, groupChoices(groups).join(QStringLiteral(", ")));
}

QString shownGroup(const GroupTable& groups, const QString& stored)
{
    // Every other stored value, "0" and "Banned" included, is shown through FindGroup.
    if (stored == u"D")
        return QStringLiteral("%1 (the default group)").arg(groups.entry(groups.DefaultGroup()).Name);
    return groups.FindGroup(stored);
}

std::optional<FolderSettings> readFolderSettings(const QString& home, QString* why)
{
    FolderSettings folder;
    // absolutePath resolves a relative --home against the current directory, so the messages and
    // paths below show the full folder.
    folder.install = Installation{QDir(home.isEmpty() ? Installation::defaultHome() : home).absolutePath()};
    const Installation& install = folder.install;
    if (!QFileInfo(install.settingsPath()).isFile()) {
        *why = QStringLiteral("%1 holds no settings file (Data/Settings.txt); start zentravo or run "
                              "zentravo configure with this --home first")
                   .arg(install.home);
        return std::nullopt;
    }
    SettingsFile file(install.settingsPath());
    // An older file would be migrated, that is written, while loading.
    const QString version = file.loadValue(QStringLiteral("Version"));
    if (version != QLatin1String(ProgramVersion)) {
        *why = QStringLiteral("the settings file %1 is of version \"%2\", not %3; start zentravo once "
                              "with this folder so it updates the file")
                   .arg(install.settingsPath(), version, QLatin1String(ProgramVersion));
        return std::nullopt;
    }
    NoPrompts prompts;
    // The same folder.config and folder.groups that are returned are filled here. If the loader
    // reports an error, the partly filled folder is discarded.
    const LoadResult loaded = SettingsLoader(file, folder.config, folder.groups, prompts).loadSettings();
    if (loaded.error) {
        *why = *loaded.error;
        return std::nullopt;
    }
    return folder;
}

bool openPlayerDatabase(PlayerDatabase& db, const FolderSettings& folder, bool mayCreate, QStringList* problems,
                        QString* why)
{
    const QString& datapath = folder.config.Datapath;
    if (datapath.trimmed().isEmpty()) {
        *why = QStringLiteral("no database is named by Datapath in [Advanced] of %1").arg(folder.install.settingsPath());
        return false;
    }
    // Only a SQLite location whose file is missing is refused here. When Datapath cannot be
    // parsed, the parse error is dropped and db.open below reports the problem.
    if (!mayCreate) {
        QString error;
        const auto where = PlayerDatabaseLocation::parse(datapath, folder.install.home, &error);
        if (where && where->engine == PlayerDatabaseLocation::Engine::SQLite
            && PlayerDatabaseFileCheck::of(where->filePath).kind == PlayerDatabaseFileCheck::Kind::Missing) {
            *why = QStringLiteral("there is no player database at %1 yet (Datapath in [Advanced]); zentravo "
                                  "creates it when it first runs")
                       .arg(where->filePath);
            return false;
        }
    }
    // The reporter keeps the problems pointer, so that list must stay alive for as long as the
    // database can report errors.
    db.setErrorReporter([problems](const QString& message) { problems->append(message); });
    const PlayerDatabase::OpenResult opened = db.open(datapath, folder.install.home);
    if (!opened.ok) {
        *why = opened.error;
        return false;
    }
    // The display name is set only once the open has succeeded.
    db.setServerName(folder.config.DisplayName);
    return true;
}

QString databaseTrouble(const PlayerDatabase& db, const QStringList& problems, const QString& what)
{
    // Collected errors take precedence: describe() and what are used only when none were reported.
    if (!problems.isEmpty())
        return problems.join(QStringLiteral("; "));
    return QStringLiteral("the player database (%1) %2").arg(db.describe(), what);
}

} // namespace zentravo
