#pragma once

#include <QString>

namespace zentravo {

// One map the server knows: the name players and the operator see, and the
// code the server uses. Row 0 is "Default": no forced map.
struct MapRow {
    QString displayName;
    QString code;
};

// The server's maps. Display names are alphabetical, codes are not, and
// several names differ from their codes ("Convoy" is mp_gridlock): every
// conversion goes through this table, never through the text of the names.
namespace MapTable {
constexpr int RowCount = 27;

// Rows 0..26; an index outside gives row 0.
const MapRow& row(int index);
// A code's display name; "Default" and unknown names come back unchanged.
QString englishMap(const QString& name);
// A display name's code (exact match); anything else comes back unchanged.
QString nonEnglishMap(const QString& name);
// The row of a code or display name (exact); 0 for "Default" and unknown names.
int mapId(const QString& name);
// The row whose display name matches, letter case ignored; -1 when none.
int rowByDisplayName(const QString& name);
// Players' spellings of a map ("nuketown") turned into the display name;
// other text comes back as it is.
QString applyAliases(const QString& name);
} // namespace MapTable

} // namespace zentravo
