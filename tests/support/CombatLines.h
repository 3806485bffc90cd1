#pragma once

// Players fighting in the slot table and the kill and damage lines the game
// writes about them, for the rules that watch combat.

#include "engine/EngineParts.h"

#include "QueuedLines.h"
#include "WiredParts.h"

#include <QString>

#include <initializer_list>

namespace zentravo::test {

struct Fighter {
    int slot;
    const char* guid;
    const char* team;
    const char* name;
};

// "stamp E;victim GUID;slot;team;name;attacker GUID;slot;team;name;weapon;damage;means;location".
inline QString combatLine(const QString& stamp, char event, const Fighter& victim, const Fighter& attacker,
                          const QString& weapon, const QString& damage,
                          const QString& means = QStringLiteral("MOD_RIFLE_BULLET"))
{
    return QStringLiteral("%1 %2;%3;%4;%5;%6;%7;%8;%9;%10;%11;%12;%13;torso_upper")
        .arg(stamp, QString(QLatin1Char(event)), QLatin1String(victim.guid), QString::number(victim.slot),
             QLatin1String(victim.team), QLatin1String(victim.name), QLatin1String(attacker.guid),
             QString::number(attacker.slot), QLatin1String(attacker.team), QLatin1String(attacker.name), weapon,
             damage, means); // one call: a "%1" in a name stays text
}

// A queued line as the queue describes it when bound to the fighter.
inline QString boundTo(const Fighter& fighter, const QString& text)
{
    return QStringLiteral("%1 -> %2/%3").arg(text, QString::number(fighter.slot), QLatin1String(fighter.guid));
}

inline void seat(EngineParts& parts, const Fighter& fighter)
{
    parts.slots[fighter.slot].Name = QLatin1String(fighter.name);
    parts.slots[fighter.slot].Guid = QLatin1String(fighter.guid);
}

// The wired parts with the weapon rules' settings (the "Weapons" flags, the
// warnings before a kick, the announcement modes) loaded, the fighters
// seated, the log's history read and the server log watched.
struct ArmedParts : WiredParts {
    ArmedParts(const QByteArray& weapons, int warns, const QByteArray& modes, std::initializer_list<Fighter> fighters)
    {
        home.setLine("Weapons", "Weapons = " + weapons);
        home.setLine("Weapon Warns", "Weapon Warns = " + QByteArray::number(warns));
        home.setLine("PM Settings", "PM Settings = " + modes);
        if (!loadSettings())
            qFatal("settings not loaded");
        for (const Fighter& fighter : fighters)
            seat(parts, fighter);
        parts.parser.handleBatch({}); // the history
        logReports();
    }

    // Every queued line in order: its kind, text and the player it is bound to.
    QStringList queued() const { return queuedLines(parts.queue); }
};

} // namespace zentravo::test
