#pragma once

#include <QString>

namespace zentravo {

// The pattern used when "Chat Format" is empty.
constexpr auto DefaultChatFormat = "HH:mm:ss";

// The display time of a log time stamp (seconds since 1970), shifted by the
// time-zone index (12 = UTC, each step one hour) and written with the "Chat
// Format" pattern. Pattern letters are Qt's date-time format letters: d dd
// ddd dddd, M MM MMM MMMM, yy yyyy, h hh H HH, m mm, s ss, z zzz, AP ap, t;
// text in single quotes is copied as it stands. A stamp that is not a number
// is returned unchanged.
QString chatTimeText(const QString& stamp, int gmtIndex, const QString& pattern);

// Seconds since the previous stamp (6 when there is none); stores the new one
// in lastStamp. Callers keep one lastStamp per slot.
int secondsSinceLastStamp(const QString& stamp, QString& lastStamp);

} // namespace zentravo
