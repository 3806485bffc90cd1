#pragma once

// The weapons, attachments, killstreaks and equipment players fight with,
// written as the game log names them (e.g. ak47_gl_extclip_mp).

#include <QByteArray>
#include <QList>

class QRandomGenerator;

namespace zentravo::gamesim {

struct Hit {
    QByteArray weapon;
    QByteArray meansOfDeath;
    QByteArray location;
    int damage = 0;
};

// A gun with zero to two attachments, as a player would carry it.
QByteArray randomLoadout(QRandomGenerator& rng);

// One hit: mostly from the loadout, sometimes equipment or a killstreak.
Hit randomHit(QRandomGenerator& rng, const QByteArray& loadout);

// Every base code the server knows (guns, killstreaks, equipment).
QList<QByteArray> weaponCodes();

// Means of death that fits a weapon code when none is given.
QByteArray meansOfDeathFor(const QByteArray& weapon);

} // namespace zentravo::gamesim
