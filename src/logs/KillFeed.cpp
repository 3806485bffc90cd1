#include "logs/KillFeed.h"

#include "core/WeaponNames.h"
#include "logs/ActivityLog.h"

namespace zentravo {

QString KillFeed::describe(const CombatEvent& kill)
{
    // Joined, not formatted: a "%1" in a player's name stays text.
    QString text = kill.attacker.name.isEmpty() ? QStringLiteral("the world") : kill.attacker.name.toString();
    text += QStringLiteral(" killed ");
    text += kill.victim.name.isEmpty() ? QStringLiteral("the world") : kill.victim.name.toString();
    if (!kill.weapon.isEmpty() && kill.weapon != u"none")
        text += QStringLiteral(" with ") + killWeaponName(kill.weapon);
    return text;
}

void KillFeed::killReported(const CombatEvent& kill)
{
    LogLine line = LogLine::plain(kill.time + QStringLiteral(": ") + describe(kill), colour::Grey);
    line.searchable = false; // no chat line is ever compared with it
    log_.chatView().append(line);
    log_.chatView().trim();
}

} // namespace zentravo
