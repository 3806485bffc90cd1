/*
 * Backs the Restrictions page: reads come from the running Config, and each change writes its key
 * through writeEditedSetting, reloads the running value from the file and then calls the applied
 * handler. Category toggles edit a range of the current flags and save the whole list through
 * setForbidden. The warning box accepts digit strings only.
 */
#include "enforcement/RestrictionsEditor.h"

#include "logs/EditedSetting.h"

#include "core/Config.h"
#include "core/NumberText.h"
#include "core/RunState.h"
#include "core/SettingsFile.h"
#include "logs/ActivityLog.h"

namespace zentravo {

RestrictionsEditor::RestrictionsEditor(Config& config, SettingsFile& file, ActivityLog& log, const RunState& state)
    : config_(config), file_(file), log_(log), state_(state)
{
}

restricted::Flags RestrictionsEditor::forbidden() const
{
    return restricted::flagsOf(config_.WeaponFlags);
}

int RestrictionsEditor::warnLimit() const
{
    return config_.WeaponWarns;
}

bool RestrictionsEditor::categoryForbidden(int category) const
{
    const restricted::Category& c = restricted::category(category);
    const restricted::Flags flags = forbidden();
    // One allowed item in the range first..first+count-1 makes the whole category read as allowed.
    for (int i = c.first; i < c.first + c.count; ++i) {
        if (!flags.test(i))
            return false;
    }
    return true;
}

bool RestrictionsEditor::setForbidden(const restricted::Flags& flags)
{
    // Always all items: a short value would leave the later ones to chance.
    if (!write(weaponsKey(), restricted::valueOf(flags)))
        return false;
    // The running list comes from the file, not from flags, so the rule follows whatever the write
    // left stored.
    config_.WeaponFlags = stored(weaponsKey()).split(u';');
    applied();
    return true;
}

bool RestrictionsEditor::setCategoryForbidden(int category, bool on)
{
    const restricted::Category& c = restricted::category(category);
    restricted::Flags flags = forbidden();
    for (int i = c.first; i < c.first + c.count; ++i)
        flags.set(i, on);
    return setForbidden(flags);
}

std::optional<int> RestrictionsEditor::warningCount(const QString& text)
{
    // Digits only: "1.5", "-1" or a blank is no number of warnings, and a
    // value the settings load cannot read would stop the next start.
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    for (const QChar c : trimmed) {
        // QChar::isDigit also accepts non-ASCII decimal digits; those all lie above U+0039, so the
        // second test rejects them. Example: " 12 " gives 12, while "1.5" stops at the point.
        if (!c.isDigit() || c.unicode() > u'9')
            return std::nullopt;
    }
    return toInt16(trimmed);
}

void RestrictionsEditor::warnsTyped(const QString& text)
{
    const std::optional<int> count = warningCount(text);
    if (!count)
        return;
    // After a good write the stored text is read back, and the typed count is used when that text
    // does not parse.
    if (write(warnsKey(), QString::number(*count)))
        config_.WeaponWarns = toInt32(stored(warnsKey())).value_or(*count);
    else
        config_.WeaponWarns = *count; // still the limit for this run
    applied();
}

QString RestrictionsEditor::warnsLeft(const QString& text)
{
    // Example: "abc" or a blank becomes "0", which warnsTyped then saves as the limit.
    const QString shown = QString::number(warningCount(text).value_or(0));
    warnsTyped(shown);
    return shown;
}

bool RestrictionsEditor::write(const QString& key, const QString& value)
{
    return writeEditedSetting(file_, log_, state_, key, value);
}

QString RestrictionsEditor::stored(const QString& key) const
{
    return storedSetting(file_, key);
}

void RestrictionsEditor::applied()
{
    if (applied_)
        applied_();
}

} // namespace zentravo
