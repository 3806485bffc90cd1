#pragma once

#include <QString>

namespace zentravo {

// The server's playlists: a number fixes the game type, the mode and the
// largest number of players. Game types in the order of the playlist page's
// selector; modes Softcore, Hardcore, Barebones; 18 or 12 players.
namespace PlaylistTable {
constexpr int GameTypeCount = 9;
constexpr int ModeCount = 3;
constexpr int TeamTactical = 8;
constexpr int Demolition = 7;
} // namespace PlaylistTable

// The playlist number for a game type (0..8), mode (0..2) and 18 or 12
// players; 0 when there is no such playlist (Barebones Demolition for 12).
int playlistNumber(int gameType, int mode, int maxPlayers);
// The parts of a playlist number; numbers outside the table have an empty
// type name (type index 0), Softcore and 18 players.
int playlistTypeIndex(int n);
int playlistModeIndex(int n);
QString playlistTypeName(int n); // "Search & Destroy", single ampersand
QString modeName(int n);         // of a playlist number
QString modeNameOf(int modeIndex);
int maxPlayers(int n);
bool isTeamTactical(int n);
bool isKnownPlaylist(int n);
// "Hardcore Team Deathmatch [12 players] [41]"; empty for 0.
QString playlistDisplay(int n);

// What the playlist page's selectors show: a game type, a mode, a player
// count and a next map (0 = the default rotation). -1 / 0 = nothing chosen.
struct PlaylistSelection {
    int gameType = -1;
    int mode = -1;
    int maxPlayers = 0;
    int mapRow = 0;

    friend bool operator==(const PlaylistSelection&, const PlaylistSelection&) = default;
};

// The playlist number the selection composes: 0 when a selector is empty,
// -1 for the missing Barebones Demolition for 12 players.
int selectionNumber(const PlaylistSelection& selection);
// The page's label for a selection: "Selected next playlist: Hardcore Team
// Deathmatch (18 players) [9]", the red warning text for -1, empty for 0.
QString selectionLabel(const PlaylistSelection& selection);

} // namespace zentravo
