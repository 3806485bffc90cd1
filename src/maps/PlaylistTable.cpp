/*
 * Maps playlist numbers to game type, mode and player count through one 9×6 table, and back again.
 * Every reverse query goes through cellOf, a linear search that reports a miss as type and column
 * -1. Each accessor turns that miss into its own fallback: type index 0, mode 0 (Softcore), 18
 * players, an empty name. Columns 0–2 are the three modes for 18 players and 3–5 the same modes
 * for 12, so column % 3 gives the mode and column >= 3 means 12 players.
 */
#include "maps/PlaylistTable.h"

#include <array>

namespace zentravo {

namespace {

// Rows: game types; columns: Softcore, Hardcore, Barebones for 18 players,
// then the same for 12. 0: no such playlist.
constexpr std::array<std::array<int, 6>, PlaylistTable::GameTypeCount> Numbers{{
    {1, 9, 17, 32, 41, 50},
    {2, 10, 18, 33, 42, 51},
    {3, 11, 19, 34, 43, 52},
    {4, 12, 20, 35, 44, 53},
    {5, 13, 21, 36, 45, 54},
    {6, 14, 22, 37, 46, 55},
    {7, 15, 23, 38, 47, 56},
    {8, 16, 24, 39, 48, 0},
    {25, 30, 31, 40, 49, 57},
}};

// -1 in either field means the number is not in the table.
struct Cell {
    int type = -1;
    int column = -1;
};

Cell cellOf(int n)
{
    // 0 also marks the table's empty cell, so without this guard n = 0 would be found at type 7,
    // column 5.
    if (n <= 0)
        return {};
    for (int t = 0; t < PlaylistTable::GameTypeCount; ++t) {
        for (int c = 0; c < 6; ++c) {
            if (Numbers[t][c] == n)
                return {t, c};
        }
    }
    return {};
}

const char* const TypeNames[PlaylistTable::GameTypeCount] = {
    "Team Deathmatch", "Free For All", "Capture The Flag", "Search & Destroy", "Headquarters",
    "Domination",      "Sabotage",     "Demolition",       "Team Tactical",
};

} // namespace

int playlistNumber(int gameType, int mode, int maxPlayers)
{
    if (gameType < 0 || gameType >= PlaylistTable::GameTypeCount || mode < 0 || mode >= PlaylistTable::ModeCount)
        return 0;
    if (maxPlayers != 18 && maxPlayers != 12)
        return 0;
    // Hardcore (1) for 12 players reads column 1 + 3 = 4; Team Deathmatch (0) there gives 41.
    return Numbers[gameType][mode + (maxPlayers == 12 ? 3 : 0)];
}

bool isKnownPlaylist(int n)
{
    return cellOf(n).type >= 0;
}

int playlistTypeIndex(int n)
{
    return std::max(0, cellOf(n).type);
}

int playlistModeIndex(int n)
{
    const Cell cell = cellOf(n);
    // 44 sits at type 3, column 4, and 4 % 3 = 1 gives Hardcore.
    return cell.column < 0 ? 0 : cell.column % 3;
}

QString playlistTypeName(int n)
{
    const Cell cell = cellOf(n);
    return cell.type < 0 ? QString() : QString::fromLatin1(TypeNames[cell.type]);
}

QString modeNameOf(int modeIndex)
{
    switch (modeIndex) {
    case 1:
        return QStringLiteral("Hardcore");
    case 2:
        return QStringLiteral("Barebones");
    default:
        return QStringLiteral("Softcore");
    }
}

QString modeName(int n)
{
    return modeNameOf(playlistModeIndex(n));
}

int maxPlayers(int n)
{
    // A miss has column -1 and so reports 18 players.
    return cellOf(n).column >= 3 ? 12 : 18;
}

bool isTeamTactical(int n)
{
    return cellOf(n).type == PlaylistTable::TeamTactical;
}

QString playlistDisplay(int n)
{
    if (n == 0)
        return {};
    return QStringLiteral("%1 %2 [%3 players] [%4]").arg(modeName(n), playlistTypeName(n)).arg(maxPlayers(n)).arg(n);
}

int selectionNumber(const PlaylistSelection& selection)
{
    // The selectors' "nothing chosen" values give 0 here, before playlistNumber is asked.
    if (selection.gameType < 0 || selection.mode < 0 || selection.maxPlayers == 0)
        return 0;
    const int n = playlistNumber(selection.gameType, selection.mode, selection.maxPlayers);
    // playlistNumber's 0 for a missing cell becomes -1, keeping it apart from an empty selector.
    return n == 0 ? -1 : n;
}

QString selectionLabel(const PlaylistSelection& selection)
{
    const int n = selectionNumber(selection);
    if (n == 0)
        return {};
    if (n < 0)
        return QStringLiteral("Treyarch Fail - They didn't include BB Demolition (12 Players)");
    return QStringLiteral("Selected next playlist: %1 %2 (%3 players) [%4]")
        .arg(modeName(n), playlistTypeName(n))
        .arg(maxPlayers(n))
        .arg(n);
}

} // namespace zentravo
