#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace zentravo {

// "1.10.0" as its numbers {1, 10, 0}; nothing when the text is not a version
// (empty parts, letters, more than four parts, a part beyond 99999).
std::optional<QList<int>> versionNumbers(const QString& text);

// Negative, zero or positive as a is older than, the same as or newer than b,
// number by number; missing parts count as 0 (0.6 == 0.6.0).
int compareVersions(const QList<int>& a, const QList<int>& b);

} // namespace zentravo
