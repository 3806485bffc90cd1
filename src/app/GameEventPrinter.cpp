/*
 * Turns the parser's join, quit and kill callbacks into Info lines prefixed "game " on the output
 * stream, through printLine so a journal stream gets priorities.
 */
#include "app/GameEventPrinter.h"

#include "app/ConsoleLine.h"

#include "logs/KillFeed.h"

namespace zentravo {

namespace {

QString orWorld(QStringView value)
{
    // An empty written name prints as "the world" rather than as a blank.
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
    printLine(out_, QStringLiteral("game ") + text, Severity::Info, journal_);
}

} // namespace zentravo
