/*
 * Reads the settings file into Config and the permission groups. scan walks the lines, finds each
 * section of settingsSections() by its header, takes that section's value lines by position and
 * hands them to applySection, gathering errors and notes in a LoadResult. After the first section,
 * the stored version goes through NeedsUpdate, which may rewrite the file. When it does, scan
 * returns no result and loadSettings runs it once more with migration forbidden, so the second
 * pass reads the rewritten file. Sections never met become notes, and an unusable Timeout is
 * replaced at the end.
 */
#include "core/SettingsLoader.h"

#include "core/Prompts.h"
#include "core/SettingsCatalogue.h"
#include "core/SettingsFile.h"
#include "core/Version.h"

#include <algorithm>

namespace zentravo {

namespace {

// Shown after a migration; the version text is joined in at compile time from the macro.
const QString UpdatedText = QStringLiteral(
    "Zentravo updated to " ZENTRAVO_VERSION_TEXT "! If you are using DLC Maps, make sure you enable them under the Server Menu!");

// Sections appended to files of older versions; the empty entries separate them.
const QStringList MigrationLines = {
    QStringLiteral("[Ping Kicker]"),
    QStringLiteral("MaxPing = 0"),
    QStringLiteral("MaxPingWarns = 3"),
    QString(),
    QStringLiteral("[Fun Commands]"),
    QStringLiteral("FunCommands = Rainbow%"),
    QStringLiteral("FunCommandData = ^1O^6M^2G ^3D^5O^1U^2B^7L^1E ^2R^3A^6I^7N^5B^7O^1W%"),
    QString(),
    QStringLiteral("[Server Mode]"),
    QStringLiteral("ServerMode = FALSE"),
    QStringLiteral("SIp = "),
    QStringLiteral("SPort = "),
    QStringLiteral("SPassword = "),
    QStringLiteral("Remote = "),
};

} // namespace

SettingsLoader::SettingsLoader(SettingsFile& file, Config& config, PermissionsSection& groups, Prompts& prompts)
    : file_(file), config_(config), groups_(groups), prompts_(prompts)
{
}

LoadResult SettingsLoader::loadSettings()
{
    // A migration asks for one reload; a second request in the same load
    // means the version line could not be changed, and is reported instead.
    auto result = scan(true);
    // Reached only when a migration asked for a reload; this pass cannot ask again, because a
    // Reload then becomes a note.
    if (!result)
        result = scan(false);
    if (!result)
        return LoadResult{QStringLiteral("The settings file could not be read after its update"), {}, {}};
    if (!result->error && config_.LogTimeout < 1) {
        // Without a usable [Advanced] Timeout the schedule would never download.
        result->notes << QStringLiteral("No usable Timeout in [Advanced], using 10 seconds");
        config_.LogTimeout = 10;
    }
    return *result;
}

std::optional<LoadResult> SettingsLoader::scan(bool migrationAllowed)
{
    LoadResult result;
    // Read afresh on each pass, so the second pass sees what the migration wrote.
    const auto read = file_.readLines();
    if (!read) {
        result.error = QStringLiteral("The settings file %1 cannot be read").arg(file_.path());
        return result;
    }
    const QStringList& lines = *read;
    const auto sections = settingsSections();
    // A file of blank lines only, or of no lines, skips the header check and the missing-section
    // notes, and loads nothing.
    const bool blank = std::all_of(lines.begin(), lines.end(), [](const QString& line) { return line.trimmed().isEmpty(); });
    // lines.first() exists here because a non-blank file has at least one line.
    if (!blank && !SettingsFile::isHeader(lines.first(), QLatin1String(SettingsFile::FirstHeader))) {
        // Another encoding, lone CR line ends, or not a settings file at all:
        // loading it would silently keep every initial value.
        result.error = QStringLiteral("The settings file %1 does not begin with the line %2")
                           .arg(file_.path(), QLatin1String(SettingsFile::FirstHeader));
        return result;
    }

    auto valuesAt = [&](qsizetype first, int count, const char* header) -> std::optional<QStringList> {
        QStringList values;
        for (int k = 0; k < count; ++k) {
            const qsizetype index = first + k;
            if (index >= lines.size()) {
                result.error = QStringLiteral("The section %1 is cut short by the end of the file")
                                   .arg(QLatin1String(header));
                return std::nullopt;
            }
            const QString& line = lines[index];
            if (!line.contains(QLatin1String(SettingsFile::Separator))) {
                result.error = QStringLiteral("Line %1 of the settings file (\"%2\", in %3) has no value")
                                   .arg(index + 1)
                                   .arg(line, QLatin1String(header));
                return std::nullopt;
            }
            values << SettingsFile::valueOf(line);
        }
        return values;
    };

    qsizetype j = 0;
    while (j < lines.size()) {
        bool matched = false;
        for (const SectionInfo& info : sections) {
            // j can move on inside this loop. After a section is read, the later catalogue entries
            // are tried at the line following its values, so sections in catalogue order are
            // matched in one sweep.
            if (j >= lines.size() || !SettingsFile::isHeader(lines[j], QLatin1String(info.header)))
                continue;
            matched = true;
            const bool first = info.section == Section::ModSettings;
            const bool last = info.section == Section::ServerMode;
            // The first header's values are always lines 2 to 5 of the file;
            // of [Server Mode] only the first value line is read.
            const auto values = valuesAt(first ? 1 : j + 1, last ? 1 : info.valueLines, info.header);
            if (!values)
                return result;
            if (auto error = applySection(info.section, *values, config_, groups_, result.notes)) {
                result.error = *error;
                return result;
            }
            result.sectionsRead << info.section;
            if (first) {
                // config_.SettingsVersion now holds what the first section applied. A Reload ends
                // the pass without a result while reloading is allowed; otherwise it only adds a
                // note.
                if (NeedsUpdate(config_.SettingsVersion, result) == VersionAction::Reload) {
                    if (migrationAllowed)
                        return std::nullopt;
                    result.notes << QStringLiteral("The settings version \"%1\" could not be updated; check that "
                                                   "Data\\Settings.txt is writable")
                                        .arg(config_.SettingsVersion);
                }
            }
            // Leaves the catalogue loop; the check below then ends the whole scan, so lines after
            // [Server Mode]'s value are never examined.
            if (last)
                break;
            j += info.valueLines + 1;
        }
        // Lines that start no section, such as comments or stray values, are stepped over one at a
        // time.
        if (!matched)
            ++j;
        if (!result.sectionsRead.isEmpty() && result.sectionsRead.last() == Section::ServerMode)
            break;
    }
    // Skipped for a blank file, which would otherwise get a note for every section.
    if (!blank)
        noteMissingSections(result);
    return result;
}

void SettingsLoader::noteMissingSections(LoadResult& result) const
{
    // A misspelt header keeps that section's initial values (no groups, no
    // server); say so instead of running on them unnoticed.
    for (const SectionInfo& info : settingsSections()) {
        if (!result.sectionsRead.contains(info.section))
            result.notes << QStringLiteral("The settings file has no %1 section; its values were not read")
                                .arg(QLatin1String(info.header));
    }
}

SettingsLoader::VersionAction SettingsLoader::NeedsUpdate(const QString& version, LoadResult& result)
{
    static const QStringList oldVersions = {QStringLiteral("0.3"), QStringLiteral("0.4.0"), QStringLiteral("0.4.1"),
                                            QStringLiteral("0.4.2")};
    // Files of these versions lack the sections in MigrationLines. They get them, Timeout is set
    // to 2 and the version is raised, and then the file must be read again.
    if (oldVersions.contains(version)) {
        // Sections already present are never appended twice.
        const auto lines = file_.readLines();
        const auto hasPingKicker = [](const QStringList& all) {
            return std::any_of(all.begin(), all.end(), [](const QString& line) {
                return SettingsFile::isHeader(line, QLatin1String("[Ping Kicker]"));
            });
        };
        // When the file cannot be read, nothing is appended, but the values below are still saved.
        if (lines && !hasPingKicker(*lines))
            file_.appendLines(MigrationLines);
        file_.saveValue(QStringLiteral("Timeout"), QStringLiteral("2"));
        const bool written = file_.saveValue(QStringLiteral("Version"), QLatin1String(ProgramVersion));
        // The announcement waits until the version reads back as written. Reload is returned
        // either way; after a failed write, the second pass meets the old version again and notes
        // it.
        if (written && file_.loadValue(QStringLiteral("Version")) == QLatin1String(ProgramVersion))
            prompts_.inform(QStringLiteral("Zentravo"), UpdatedText);
        return VersionAction::Reload;
    }
    // This version is only relabelled: the values already read stay valid, so no reload is
    // requested.
    if (version == u"0.5.0") {
        file_.saveValue(QStringLiteral("Version"), QLatin1String(ProgramVersion));
        prompts_.inform(QStringLiteral("Zentravo"), UpdatedText);
        return VersionAction::None;
    }
    if (version == QLatin1String(ProgramVersion))
        return VersionAction::None;
    Q_UNUSED(result);
    // Any other version, older or newer, is reported, and loading goes on with its values.
    prompts_.error(QStringLiteral("Error!"),
                   QStringLiteral("Update is not supported, please re-download from %1!").arg(QLatin1String(ProductSite)));
    return VersionAction::None;
}

} // namespace zentravo
