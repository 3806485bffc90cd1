#pragma once

#include <QString>

namespace zentravo {

class ActivityLog;
class SettingsFile;
struct RunState;

// What every page editor does to write one setting: nothing while the file
// did not load (writing would overwrite what the operator must fix), the
// file's own report of a missing key or a failed write, and a warning when
// the file could not hold the value as typed.
bool writeEditedSetting(SettingsFile& file, ActivityLog& log, const RunState& state, const QString& key,
                        const QString& value);

// The value a key holds in the file now, the key matched exactly (letter
// case aside); "" when the file cannot be read or holds no such key.
QString storedSetting(const SettingsFile& file, const QString& key);

} // namespace zentravo
