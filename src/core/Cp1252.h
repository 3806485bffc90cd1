#pragma once

#include <QByteArray>
#include <QString>

namespace zentravo::cp1252 {

// Windows-1252, one byte per character in both directions, so positions in a
// decoded text are byte positions on the wire. The five bytes the code page
// leaves undefined map to the C1 controls of the same value and back.
QString decode(QByteArrayView bytes);
// Characters outside the code page become '?'.
QByteArray encode(QStringView text);

} // namespace zentravo::cp1252
