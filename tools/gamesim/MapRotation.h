#pragma once

// Which map and game type come next: the server's own choice, steered only
// through its exclusion variables and the playlist number.

#include <QByteArray>
#include <QList>

class QRandomGenerator;

namespace zentravo::gamesim {

struct Exclusions {
    QByteArray maps;      // playlist_excludeMap: blank-separated map codes
    QByteArray gametypes; // playlist_excludeGametype: blank-separated codes
    bool dlc[3] = {};     // playlist_excludeDlc2..4 switched on
};

const QList<QByteArray>& mapCodes();
bool isMapCode(const QByteArray& code);

// 0 for the maps on the disc, else the number of its map pack (2..4).
int mapPack(const QByteArray& code);

// A map other than current that no exclusion rules out; current when
// nothing else is left.
QByteArray chooseNextMap(const QByteArray& current, const Exclusions& excluded, QRandomGenerator& rng);

// Game type code (tdm, dm, ctf, sd, koth, dom, sab, dem) for a playlist;
// Team Tactical picks one of its five that is not excluded.
QByteArray gametypeFor(int playlist, const Exclusions& excluded, QRandomGenerator& rng);

// Hardcore playlists start players with 30 health instead of 100.
int maxHealthFor(int playlist);

} // namespace zentravo::gamesim
