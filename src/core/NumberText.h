#pragma once

#include <QString>

#include <optional>

namespace zentravo {

// The program's numeric conversion: surrounding blanks ignored, a fraction
// rounded to the nearest integer with halves going to the even neighbour;
// no value on a conversion failure or when the result leaves the range.
std::optional<int> toInt16(QStringView text);
std::optional<int> toInt32(QStringView text);

// Whether a text converts to a signed 16-bit / 32-bit integer.
bool isINT(QStringView text);
bool isLong(QStringView text);

} // namespace zentravo
