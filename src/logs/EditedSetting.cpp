/*
 * Writes one edited setting and reads a key back from the settings file. The write does nothing
 * while a configuration error is recorded, leaves failure reporting to the file's own save, then
 * reads the key back to compare it with the cleaned typed value.
 */
#include "logs/EditedSetting.h"

#include "core/RunState.h"
#include "core/SettingsFile.h"
#include "logs/ActivityLog.h"

namespace zentravo {

bool writeEditedSetting(SettingsFile& file, ActivityLog& log, const RunState& state, const QString& key,
                        const QString& value)
{
    if (state.ConfigError) {
        log.report(Severity::Error, QStringLiteral("%1 not saved: the settings file has errors").arg(key));
        return false;
    }
    if (!file.saveValue(key, value))
        return false;
    // The read-back is compared with cleanValue(value), not the raw value, so the warning fires
    // only when the stored text differs from that cleaned form.
    if (storedSetting(file, key) != SettingsFile::cleanValue(value))
        log.report(Severity::Warning,
                   QStringLiteral("%1 was not stored as typed: the settings file cannot hold \" = \" or characters "
                                  "outside Windows-1252 in a value").arg(key));
    return true;
}

QString storedSetting(const SettingsFile& file, const QString& key)
{
    const auto lines = file.readLines();
    if (!lines)
        return {};
    const QString separator = QString::fromLatin1(SettingsFile::Separator);
    for (const QString& line : *lines) {
        // Lines without the separator are skipped before keyOf is asked; the first matching line
        // wins.
        if (line.contains(separator) && SettingsFile::keyOf(line).compare(key, Qt::CaseInsensitive) == 0)
            return SettingsFile::valueOf(line);
    }
    return {};
}

} // namespace zentravo
