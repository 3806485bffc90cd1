#include "logs/KillFeed.h"

#include "core/WeaponNames.h"
#include "logs/ActivityLog.h"

namespace zentravo {

namespace {

// "Rook killed Viper with Ak47" after what `text` holds. Joined, not
// formatted: a "%1" in a player's name stays text. One allocation for the
// whole line, which matters on a busy server (a line per kill).
void appendDescription(QString& text, const CombatEvent& kill)
{
    const QStringView world = u"the world";
    const QStringView attacker = kill.attacker.name.isEmpty() ? world : QStringView(kill.attacker.name);
    const QStringView victim = kill.victim.name.isEmpty() ? world : QStringView(kill.victim.name);
    const bool armed = !kill.weapon.isEmpty() && kill.weapon != u"none";
    const QString weapon = armed ? killWeaponName(kill.weapon) : QString();
    text.reserve(text.size() + attacker.size() + 8 + victim.size() + (armed ? 6 + weapon.size() : 0));
    text += attacker;
    text += u" killed ";
    text += victim;
    if (armed) {
        text += u" with ";
        text += weapon;
    }
}

} // namespace

QString KillFeed::describe(const CombatEvent& kill)
{
    QString text;
    appendDescription(text, kill);
    return text;
}

void KillFeed::killReported(const CombatEvent& kill)
{
    QString text;
    text.reserve(kill.time.size() + 64);
    text += kill.time;
    text += u": ";
    appendDescription(text, kill);
    LogLine line = LogLine::plain(text, colour::Grey);
    line.searchable = false; // no chat line is ever compared with it
    log_.chatView().append(line);
    log_.chatView().trim();
}

} // namespace zentravo
