/*
 * Picks the next map and game type for the simulated server from a fixed list of map codes,
 * filtered by an Exclusions value. chooseNextMap walks mapCodes() and drops the current map, any
 * code named in the blank-separated exclusion list, and any map whose pack (from mapPack) is
 * switched off. It then draws one of the rest with the caller's generator. gametypeFor turns a
 * playlist number into a game type by the block of the numbering it falls in, except for tactical
 * playlists, which draw from five types minus the excluded ones.
 */
#include "MapRotation.h"

#include "SimText.h"

#include <QRandomGenerator>

namespace zentravo::gamesim {

namespace {

bool listed(const QByteArray& list, const QByteArray& code)
{
    // The variable may arrive quoted and with uneven blanks: unquote and simplified turn "\"mp_zoo
    // MP_HOTEL\"" into two words, and sameWord makes the match case-insensitive. An empty list
    // yields one empty word, which matches no map code.
    const QList<QByteArray> words = unquote(list).simplified().split(' ');
    for (const QByteArray& word : words) {
        if (sameWord(word, code))
            return true;
    }
    return false;
}

// Playlist numbers of Team Tactical, whose game type varies per map.
bool isTactical(int playlist)
{
    return playlist == 25 || playlist == 30 || playlist == 31 || playlist == 40 || playlist == 49
        || playlist == 57;
}

} // namespace

const QList<QByteArray>& mapCodes()
{
    static const QList<QByteArray> codes = {
        "mp_array", "mp_berlinwall2", "mp_cracked", "mp_crisis", "mp_gridlock", "mp_discovery",
        "mp_drivein", "mp_firingrange", "mp_duga", "mp_area51", "mp_hanoi", "mp_cairo", "mp_hotel",
        "mp_golfcourse", "mp_havoc", "mp_kowloon", "mp_cosmodrome", "mp_nuked", "mp_radiation",
        "mp_silo", "mp_stadium", "mp_outskirts", "mp_mountain", "mp_villa", "mp_russianbase", "mp_zoo",
    };
    return codes;
}

bool isMapCode(const QByteArray& code)
{
    for (const QByteArray& known : mapCodes()) {
        if (sameWord(known, code))
            return true;
    }
    return false;
}

// Unlike isMapCode, the lookup below is exact and case-sensitive, so "MP_ZOO" gives 0.
int mapPack(const QByteArray& code)
{
    static const QList<QByteArray> packs[3] = {
        {"mp_berlinwall2", "mp_discovery", "mp_kowloon", "mp_stadium"},
        {"mp_gridlock", "mp_hotel", "mp_outskirts", "mp_zoo"},
        {"mp_drivein", "mp_area51", "mp_golfcourse", "mp_silo"},
    };
    for (int i = 0; i < 3; ++i) {
        // Index i holds pack i + 2, so a map in the second list, such as mp_hotel, gives 3.
        if (packs[i].contains(code))
            return i + 2;
    }
    return 0;
}

QByteArray chooseNextMap(const QByteArray& current, const Exclusions& excluded, QRandomGenerator& rng)
{
    QList<QByteArray> allowed;
    for (const QByteArray& code : mapCodes()) {
        const int pack = mapPack(code);
        // pack - 2 turns pack numbers 2..4 into dlc indexes 0..2. Pack 0 short-circuits before the
        // index is read.
        if (code == current || listed(excluded.maps, code) || (pack && excluded.dlc[pack - 2]))
            continue;
        allowed.append(code);
    }
    // When everything is excluded, or only the current map is left, the current map repeats rather
    // than failing.
    if (allowed.isEmpty())
        return current;
    // bounded(n) draws from 0..n-1, so each allowed map is equally likely, and the same generator
    // state repeats the same choice.
    return allowed[rng.bounded(int(allowed.size()))];
}

QByteArray gametypeFor(int playlist, const Exclusions& excluded, QRandomGenerator& rng)
{
    static const char* const types[] = {"tdm", "dm", "ctf", "sd", "koth", "dom", "sab", "dem"};
    if (isTactical(playlist)) {
        QList<QByteArray> allowed;
        for (const char* code : {"tdm", "dom", "ctf", "dem", "sd"}) {
            if (!listed(excluded.gametypes, code))
                allowed.append(code);
        }
        // If all five types are excluded, the tactical playlist falls back to tdm despite the
        // exclusion.
        return allowed.isEmpty() ? QByteArray("tdm") : allowed[rng.bounded(int(allowed.size()))];
    }
    // Each block of the numbering starts a new mode or player count.
    for (int first : {1, 9, 17, 32, 41, 50}) {
        // Blocks are eight wide and line up with the eight entries of types. For example, playlist
        // 19 lies in the block starting at 17, so types[2] gives ctf. Numbers outside every block,
        // such as 26 or 58, fall through to tdm.
        if (playlist >= first && playlist < first + 8)
            return types[playlist - first];
    }
    return "tdm";
}

int maxHealthFor(int playlist)
{
    // Gives 30 for playlists 9..16, 30 and 41..49; every other number, including out-of-range
    // ones, gives 100.
    return (playlist >= 9 && playlist <= 16) || playlist == 30 || (playlist >= 41 && playlist <= 49) ? 30 : 100;
}

} // namespace zentravo::gamesim
