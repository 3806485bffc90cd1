#include "logfeed/LogTime.h"

#include "core/NumberText.h"

#include <QDateTime>

namespace zentravo {

QString chatTimeText(const QString& stamp, int gmtIndex, const QString& pattern)
{
    const auto seconds = toInt32(stamp);
    if (!seconds)
        return stamp;
    const QDateTime utc = QDateTime(QDate(1970, 1, 1), QTime(0, 0), Qt::UTC).addSecs(*seconds);
    const int offset = (gmtIndex - 12) * 3600;
    const QDateTime shown = utc.addSecs(offset);
    const QString format = pattern.isEmpty() ? QLatin1String(DefaultChatFormat) : pattern;
    if (format == QLatin1String(DefaultChatFormat)) {
        // The usual pattern, without the general formatter (busy chat).
        const QTime t = shown.time();
        const char16_t text[] = {char16_t(u'0' + t.hour() / 10),   char16_t(u'0' + t.hour() % 10),   u':',
                                 char16_t(u'0' + t.minute() / 10), char16_t(u'0' + t.minute() % 10), u':',
                                 char16_t(u'0' + t.second() / 10), char16_t(u'0' + t.second() % 10)};
        return QString(reinterpret_cast<const QChar*>(text), 8);
    }
    // Computed in UTC and written at the zone index's fixed offset (so "t"
    // names it). Never through the machine's local time: a wall-clock value
    // that falls into its daylight-saving gap would come out empty.
    const QDateTime zoned = utc.toOffsetFromUtc(offset);
    return (zoned.isValid() ? zoned : shown).toString(format);
}

int secondsSinceLastStamp(const QString& stamp, QString& lastStamp)
{
    QString value = stamp.trimmed().section(u' ', 0, 0);
    value.remove(u':');
    if (lastStamp.isEmpty()) {
        lastStamp = value;
        return 6;
    }
    const qint64 difference = value.toLongLong() - lastStamp.toLongLong();
    lastStamp = value;
    return static_cast<qint16>(difference);
}

} // namespace zentravo
