/*
 * Holds the fixed table of map rows, each a display name and a server code, and converts between
 * names, codes and row numbers by scanning it. The table is built once on first use as a
 * function-local static. Lookups by code or display name match exactly and fall back to the input
 * text or row 0; rowByDisplayName alone ignores letter case and gives -1 when nothing matches.
 */
#include "maps/MapTable.h"

#include <array>

namespace zentravo {

namespace {

const std::array<MapRow, MapTable::RowCount>& rows()
{
    // Row order sets the row numbers used elsewhere, and applyAliases names rows 8 and 18 by
    // number, so inserting a row shifts them.
    static const std::array<MapRow, MapTable::RowCount> table{{
        {QStringLiteral("Default"), QStringLiteral("Default")},
        {QStringLiteral("Array"), QStringLiteral("mp_array")},
        {QStringLiteral("Berlin Wall"), QStringLiteral("mp_berlinwall2")},
        {QStringLiteral("Cracked"), QStringLiteral("mp_cracked")},
        {QStringLiteral("Crisis"), QStringLiteral("mp_crisis")},
        {QStringLiteral("Convoy"), QStringLiteral("mp_gridlock")},
        {QStringLiteral("Discovery"), QStringLiteral("mp_discovery")},
        {QStringLiteral("Drive In"), QStringLiteral("mp_drivein")},
        {QStringLiteral("Firing Range"), QStringLiteral("mp_firingrange")},
        {QStringLiteral("Grid"), QStringLiteral("mp_duga")},
        {QStringLiteral("Hangar 18"), QStringLiteral("mp_area51")},
        {QStringLiteral("Hanoi"), QStringLiteral("mp_hanoi")},
        {QStringLiteral("Havana"), QStringLiteral("mp_cairo")},
        {QStringLiteral("Hotel"), QStringLiteral("mp_hotel")},
        {QStringLiteral("Hazard"), QStringLiteral("mp_golfcourse")},
        {QStringLiteral("Jungle"), QStringLiteral("mp_havoc")},
        {QStringLiteral("Kowloon"), QStringLiteral("mp_kowloon")},
        {QStringLiteral("Launch"), QStringLiteral("mp_cosmodrome")},
        {QStringLiteral("Nuke Town"), QStringLiteral("mp_nuked")},
        {QStringLiteral("Radiation"), QStringLiteral("mp_radiation")},
        {QStringLiteral("Silo"), QStringLiteral("mp_silo")},
        {QStringLiteral("Stadium"), QStringLiteral("mp_stadium")},
        {QStringLiteral("Stockpile"), QStringLiteral("mp_outskirts")},
        {QStringLiteral("Summit"), QStringLiteral("mp_mountain")},
        {QStringLiteral("Villa"), QStringLiteral("mp_villa")},
        {QStringLiteral("WMD"), QStringLiteral("mp_russianbase")},
        {QStringLiteral("Zoo"), QStringLiteral("mp_zoo")},
    }};
    return table;
}

} // namespace

namespace MapTable {

const MapRow& row(int index)
{
    // Out-of-range indexes fall back to row 0, "Default", so the array is never read outside its
    // bounds.
    return rows()[index >= 0 && index < RowCount ? index : 0];
}

QString englishMap(const QString& name)
{
    for (const MapRow& r : rows()) {
        if (r.code == name)
            return r.displayName;
    }
    return name;
}

QString nonEnglishMap(const QString& name)
{
    for (const MapRow& r : rows()) {
        if (r.displayName == name)
            return r.code;
    }
    return name;
}

int mapId(const QString& name)
{
    // Converting to a display name first lets codes and display names both be found; example:
    // "mp_gridlock" becomes "Convoy", row 5.
    const QString display = englishMap(name);
    for (int i = 0; i < RowCount; ++i) {
        if (rows()[i].displayName == display)
            return i;
    }
    // Unknown names land on 0, the same row as "Default".
    return 0;
}

int rowByDisplayName(const QString& name)
{
    for (int i = 0; i < RowCount; ++i) {
        if (rows()[i].displayName.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QString applyAliases(const QString& name)
{
    const QString upper = name.toUpper();
    // Only the whole name matches, letter case ignored; "nuketown" becomes "Nuke Town", row 18,
    // and "firingrange" becomes "Firing Range", row 8.
    if (upper == u"NUKETOWN")
        return row(18).displayName;
    if (upper == u"FIRINGRANGE")
        return row(8).displayName;
    return name;
}

} // namespace MapTable

} // namespace zentravo
