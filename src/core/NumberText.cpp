#include "core/NumberText.h"

#include <QLocale>

#include <cmath>
#include <limits>

namespace zentravo {

namespace {

std::optional<long long> toRounded(QStringView text)
{
    const QStringView trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    // Digits, an optional sign and one decimal point; no exponents, hex or
    // group separators, so "1e5" or "0x10" typed into a box is not a number.
    bool digits = false;
    bool point = false;
    for (qsizetype i = 0; i < trimmed.size(); ++i) {
        const QChar c = trimmed[i];
        if (c.isDigit() && c.unicode() < 0x80)
            digits = true;
        else if (c == u'.' && !point)
            point = true;
        else if ((c == u'-' || c == u'+') && i == 0)
            continue;
        else
            return std::nullopt;
    }
    if (!digits)
        return std::nullopt;
    if (!point && trimmed.size() <= 16) {
        // Whole numbers (slots, stamps, pings) need no floating point.
        long long value = 0;
        const bool negative = trimmed[0] == u'-';
        for (const QChar c : trimmed) {
            if (c.isDigit())
                value = value * 10 + (c.unicode() - u'0');
        }
        return negative ? -value : value;
    }
    bool ok = false;
    const double value = QLocale::c().toDouble(trimmed, &ok);
    if (!ok || !std::isfinite(value) || std::fabs(value) > 9.0e15)
        return std::nullopt;
    return static_cast<long long>(std::nearbyint(value)); // default mode: ties to even
}

template <typename T>
std::optional<int> inRange(QStringView text)
{
    const auto value = toRounded(text);
    if (!value || *value < std::numeric_limits<T>::min() || *value > std::numeric_limits<T>::max())
        return std::nullopt;
    return static_cast<int>(*value);
}

} // namespace

std::optional<int> toInt16(QStringView text)
{
    return inRange<qint16>(text);
}

std::optional<int> toInt32(QStringView text)
{
    return inRange<qint32>(text);
}

bool isINT(QStringView text)
{
    return toInt16(text).has_value();
}

bool isLong(QStringView text)
{
    return toInt32(text).has_value();
}

} // namespace zentravo
