#pragma once

#include "core/Config.h"
#include "core/SettingsCatalogue.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace zentravo {

class PermissionsSection;
class Prompts;
class SettingsFile;

struct LoadResult {
    std::optional<QString> error; // the load failed: the description to report
    QStringList notes;            // values that were corrected, to report in red
    QList<Section> sectionsRead;  // in file order; what was not read kept its values
};

// The full load of the settings file: sections found by their headers, value
// lines taken by position, the version migrated on the way.
class SettingsLoader {
public:
    SettingsLoader(SettingsFile& file, Config& config, PermissionsSection& groups, Prompts& prompts);

    LoadResult loadSettings();

    enum class VersionAction { None, Reload };
    // Checks the version value and migrates older files.
    VersionAction NeedsUpdate(const QString& version, LoadResult& result);

private:
    // One pass over the file; no value when a migration asks to start again.
    std::optional<LoadResult> scan(bool migrationAllowed);
    void noteMissingSections(LoadResult& result) const;

    SettingsFile& file_;
    Config& config_;
    PermissionsSection& groups_;
    Prompts& prompts_;
};

} // namespace zentravo
