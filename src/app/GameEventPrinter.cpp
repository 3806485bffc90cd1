#include "app/GameEventPrinter.h"

namespace zentravo {

namespace {

QString orWorld(QStringView value)
{
    return value.isEmpty() ? QStringLiteral("the world") : value.toString();
}

} // namespace

void GameEventPrinter::playerJoined(const PresenceChange& change)
{
    print(QStringLiteral("joined: ") + orWorld(change.writtenName));
}

void GameEventPrinter::playerLeft(const PresenceChange& change)
{
    print(QStringLiteral("left: ") + orWorld(change.writtenName));
}

void GameEventPrinter::killReported(const CombatEvent& kill)
{
    // Joined, not formatted: a "%1" in a player's name stays text.
    print(QStringLiteral("kill: ") + orWorld(kill.attacker.name) + QStringLiteral(" killed ") + orWorld(kill.victim.name) +
          QStringLiteral(" (") + orWorld(kill.weapon) + u')');
}

void GameEventPrinter::print(const QString& text)
{
    std::fprintf(out_, "game %s\n", text.toLocal8Bit().constData());
    std::fflush(out_);
}

} // namespace zentravo
