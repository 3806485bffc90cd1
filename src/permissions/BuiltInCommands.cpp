/*
 * Answers chat commands that need only the queue, slot table and group table: the constructor
 * binds seven actions, and each handler replies privately to the speaker, says a line publicly, or
 * passes a command to the server, all through the command queue. Group numbers come from the
 * online table, so they follow the last status poll.
 */
#include "permissions/BuiltInCommands.h"

#include "core/ChatCommands.h"
#include "core/SubsystemContext.h"
#include "core/Version.h"
#include "link/CommandQueue.h"
#include "link/RconText.h"
#include "permissions/GroupLookup.h"
#include "permissions/GroupTable.h"
#include "players/SlotTable.h"

#include <QStringList>

#include <algorithm>

namespace zentravo {

BuiltInCommands::BuiltInCommands(SubsystemContext& context)
    : queue_(context.queue), slots_(context.slots), groups_(context.groups)
{
    ChatCommands& commands = context.commands;
    commands.bind(CommandAction::Identity, [this](const ChatCommand& c) { sendIdentity(c); });
    commands.bind(CommandAction::CommandList, [this](const ChatCommand& c) { sendCommandList(c.speaker); });
    commands.bind(CommandAction::Groups, [this](const ChatCommand& c) { sendGroupList(queue_, groups_, c.speaker); });
    commands.bind(CommandAction::Players, [this](const ChatCommand& c) { sendPlayerList(c.speaker); });
    commands.bind(CommandAction::Version, [this](const ChatCommand& c) { sayVersion(c.speaker); });
    commands.bind(CommandAction::Say, [this](const ChatCommand& c) { say(c); });
    commands.bind(CommandAction::ServerCommand, [this](const ChatCommand& c) { passToServer(c); });
}

void BuiltInCommands::sendIdentity(const ChatCommand& command)
{
    // The group as the online table has it: it may differ from the record
    // until the next status poll.
    const QString group = onlineGroupNumberOf(slots_, groups_, command.speaker.guid);
    queue_.sendPrivate(command.speaker, QStringLiteral("^3GUID: ^2%1 ^3NAME:^2 %2 ^3GROUP:^2 %3 [%4]")
                                            .arg(command.speaker.guid, command.speakerName,
                                                 groups_.NumtoGroup(group), group));
}

void BuiltInCommands::sendCommandList(const PlayerRef& speaker)
{
    const QString group = onlineGroupNumberOf(slots_, groups_, speaker.guid);
    // The owner group is listed from the master command set; any other number reads that group's
    // ';'-separated command string.
    const int number = group.toInt();
    const QStringList words = number == GroupTable::OwnerGroup ? groups_.MasterCommands()
                                                               : groups_.entry(number).Commands.split(u';');
    QStringList shown;
    for (qsizetype i = 0; i < words.size(); ++i) {
        if (words[i].isEmpty())
            continue;
        // Lists the editor writes start with an empty element: no heading then.
        shown << (i == 0 ? QStringLiteral("^1Commands: ^2") : QStringLiteral("^2")) + words[i];
    }
    // A group with no commands gets no reply at all.
    if (!shown.isEmpty())
        queue_.sendPrivateLong(speaker, shown.join(QStringLiteral(", ")));
}

void sendGroupList(CommandQueue& queue, const GroupTable& groups, const PlayerRef& speaker)
{
    QStringList names;
    // Numbers run from the owner group through groupCount inclusive, each name prefixed with ^2.
    for (int number = GroupTable::OwnerGroup; number <= groups.groupCount(); ++number)
        names << QStringLiteral("^2") + groups.entry(number).Name;
    queue.sendPrivateLong(speaker, QStringLiteral("^1Groups:^2 ") + names.join(QStringLiteral(", ")));
}

void BuiltInCommands::sendPlayerList(const PlayerRef& speaker)
{
    // Slot 0 is not a player in game, and with no occupied slot there is nothing to list.
    if (speaker.slot == 0 || slots_.OccupiedSlots == 0)
        return;
    QStringList listed;
    // Capped at slot 30, so a larger maxClients cannot index past the table.
    const int last = std::min(slots_.maxClients(), SlotTable::Slots - 1);
    for (int slot = 1; slot <= last; ++slot) {
        const PlayerSlot& s = slots_[slot];
        // An entry reads like "^3Ann[^25^3]" for Ann in slot 5; a slot whose status line belongs
        // to another slot is skipped.
        if (s.StatusSlot == slot && !s.Name.isEmpty())
            listed << QStringLiteral("^3%1[^2%2^3]").arg(s.Name, QString::number(slot));
    }
    if (!listed.isEmpty())
        queue_.sendPrivateLong(speaker, listed.join(QStringLiteral(", ")));
}

void BuiltInCommands::sayVersion(const PlayerRef& speaker)
{
    // Said publicly and queued behind waiting lines, but credited to the player who asked.
    queue_.append({QueuedCommand::Kind::Message,
                   QStringLiteral("say ^2This Server is running ^7The Zentravo  - ^2Version: ^7%1.%2.%3")
                       .arg(VersionMajor)
                       .arg(VersionMinor)
                       .arg(VersionRevision),
                   std::nullopt, Requester::of(speaker)});
}

void BuiltInCommands::say(const ChatCommand& command)
{
    // A bare "!say" has nothing to say.
    const QString text = command.hasArgument ? rconSafe(command.argument) : QString();
    if (!text.isEmpty())
        queue_.append({QueuedCommand::Kind::Message, QStringLiteral("say ") + text, std::nullopt,
                       Requester::of(command.speaker)});
}

void BuiltInCommands::passToServer(const ChatCommand& command)
{
    if (!command.hasArgument)
        return;
    // One command only: what would end it or start another is dropped.
    // Quotes stay, values with blanks need them.
    QString text = command.argument;
    // Stripping comes before the password check, so "rcon_;password" becomes "rcon_password" and
    // is refused as well.
    text.remove(u';');
    text.remove(u'\r');
    text.remove(u'\n');
    text.remove(QChar(u'\0'));
    text = text.trimmed();
    // Anywhere in the line, in any case: "set rcon_password", "seta RCON_PASSWORD".
    if (text.contains(QStringLiteral("rcon_password"), Qt::CaseInsensitive)) {
        // The refusal is told privately and nothing reaches the server.
        queue_.sendPrivate(command.speaker, PasswordRefusal);
        return;
    }
    if (text.isEmpty())
        return;
    QueuedCommand queued = QueuedCommand::plain(text);
    queued.requester = Requester::of(command.speaker);
    // Prepended, so it runs ahead of every waiting line, as the operator console's server commands
    // do.
    queue_.prepend(queued);
}

} // namespace zentravo
