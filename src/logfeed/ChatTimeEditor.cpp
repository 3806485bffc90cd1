/*
 * Backs the chat time settings page: it lists the time zones and stores the zone index and the
 * chat format. Each change is written through writeEditedSetting and then read back with
 * storedSetting, and the running Config takes only what the file returned.
 */
#include "logfeed/ChatTimeEditor.h"

#include "core/Config.h"
#include "core/NumberText.h"
#include "logfeed/LogTime.h"
#include "logs/EditedSetting.h"

#include <cstdlib>

namespace zentravo {

namespace {

const QString ZoneKey = QStringLiteral("GMT");
const QString FormatKey = QStringLiteral("Chat Format");
// Utc is the index of the zero offset, so index minus Utc gives the hour offset. Index 0 gives
// "GMT -12:00", 12 gives "GMT", and 26 gives "GMT +14:00".
constexpr int ZoneCount = 27;
constexpr int Utc = 12;

} // namespace

ChatTimeEditor::ChatTimeEditor(Config& config, SettingsFile& file, ActivityLog& log, const RunState& state)
    : config_(config), file_(file), log_(log), state_(state)
{
}

QStringList ChatTimeEditor::zoneNames()
{
    QStringList names;
    for (int index = 0; index < ZoneCount; ++index) {
        const int hours = index - Utc;
        const QString sign = hours < 0 ? QStringLiteral("-") : QStringLiteral("+");
        names << (hours == 0 ? QStringLiteral("GMT")
                             : QStringLiteral("GMT %1%2:00").arg(sign).arg(std::abs(hours), 2, 10, QLatin1Char('0')));
    }
    return names;
}

bool ChatTimeEditor::chooseZone(int index)
{
    if (index < 0 || index >= ZoneCount)
        return false;
    if (!writeEditedSetting(file_, log_, state_, ZoneKey, QString::number(index)))
        return false;
    // An unreadable or out-of-range value read back leaves GmtIndex unchanged, but the call still
    // reports success.
    if (const std::optional<int> stored = toInt32(storedSetting(file_, ZoneKey)); stored && *stored >= 0 && *stored < ZoneCount)
        config_.GmtIndex = *stored;
    return true;
}

bool ChatTimeEditor::formatLeft(const QString& text)
{
    // An empty text or an unchanged format writes nothing and returns false.
    if (text.isEmpty() || text == config_.ChatFormat)
        return false;
    if (!writeEditedSetting(file_, log_, state_, FormatKey, text))
        return false;
    config_.ChatFormat = storedSetting(file_, FormatKey);
    return true;
}

QString ChatTimeEditor::example(const QString& stamp, int zone, const QString& format)
{
    return chatTimeText(stamp, zone, format);
}

} // namespace zentravo
