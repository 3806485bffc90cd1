#pragma once

// The server lines the map rules send, as the tests expect them.

#include "maps/MapTable.h"

#include <QStringList>

namespace zentravo::test {

// The exclusion that forces the map of `row`: every other map, the last row first.
inline QString allBut(int row)
{
    QStringList codes;
    for (int r = MapTable::RowCount - 1; r >= 1; --r) {
        if (r != row)
            codes << MapTable::row(r).code;
    }
    return QStringLiteral("playlist_excludeMap \"%1\"").arg(codes.join(u' '));
}

} // namespace zentravo::test
