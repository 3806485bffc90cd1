#include "app/GameEventPrinter.h"

#include "logs/KillFeed.h"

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
    print(KillFeed::describe(kill));
}

void GameEventPrinter::print(const QString& text)
{
    std::fprintf(out_, "game %s\n", text.toLocal8Bit().constData());
    std::fflush(out_);
}

} // namespace zentravo
