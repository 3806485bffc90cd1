/*
 * Turns dotted version text into a list of numbers and compares two such lists.
 */
#include "update/VersionNumber.h"

#include <algorithm>

namespace zentravo {

std::optional<QList<int>> versionNumbers(const QString& text)
{
    const QStringList parts = text.trimmed().split(u'.');
    if (parts.size() > 4)
        return std::nullopt;
    QList<int> numbers;
    for (const QString& part : parts) {
        // Only digits are allowed, at most five of them, so toInt cannot overflow; signs, inner
        // spaces and "1..2" are refused.
        if (part.isEmpty() || part.size() > 5 || !std::all_of(part.begin(), part.end(), [](QChar c) {
                return c >= u'0' && c <= u'9';
            }))
            return std::nullopt;
        numbers.append(part.toInt());
    }
    return numbers;
}

int compareVersions(const QList<int>& a, const QList<int>& b)
{
    for (qsizetype i = 0; i < std::max(a.size(), b.size()); ++i) {
        // Missing parts read as 0: {1,2} against {1,2,0,1} differ only at index 3, where 0 < 1
        // gives -1.
        const int left = a.value(i, 0);
        const int right = b.value(i, 0);
        if (left != right)
            return left < right ? -1 : 1;
    }
    return 0;
}

} // namespace zentravo
