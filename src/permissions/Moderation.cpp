/*
 * Turns chat commands and operator requests into logged server commands, each queued with the
 * player it targets and who asked for it. The constructor binds six chat actions to handlers. Each
 * chat handler first resolves its target through findTarget, which answers the speaker itself when
 * no single player is found. Warn, kick, temporary ban and ban then pass mayActOn, which keeps
 * non-Owners off Owner-group players. A ban from chat or from the operator also writes the
 * player's record into "Banned" through GroupAssignment before the removal is queued.
 */
#include "permissions/Moderation.h"

#include "core/AnnounceModes.h"
#include "core/ChatCommands.h"
#include "core/Config.h"
#include "core/SubsystemContext.h"
#include "link/CommandQueue.h"
#include "link/RconText.h"
#include "logs/ActivityLog.h"
#include "permissions/GroupAssignment.h"
#include "permissions/GroupLookup.h"
#include "permissions/GroupTable.h"
#include "players/PlayerLookup.h"
#include "players/SlotTable.h"

namespace zentravo {

namespace {

using Outcome = PlayerLookupResult::Outcome;

// Per-action texts for a removal: the server command, whether the reason is appended to it, the
// public announcement prefix and the verb used in the log.
struct RemovalTexts {
    const char* command; // the server command
    bool quotedReason;   // kick and temporary ban show the reason in the kick message
    const char* announcement;
    const char* verb; // in the server log
};

// Kick and TempBan carry the reason in their command, Ban does not; Warn, and any value outside
// the switch, falls through to an empty command and announcement with the verb "warned".
RemovalTexts textsOf(ModerationAction action)
{
    switch (action) {
    case ModerationAction::Kick: return {"clientkick", true, "^1Kicking player: ^2", "kicked"};
    case ModerationAction::TempBan: return {"tempbanclient", true, "^1Temp Banning player: ^2", "tempbanned"};
    case ModerationAction::Ban: return {"banclient", false, "^1Banning player: ^2", "banned"};
    case ModerationAction::Warn: break;
    }
    return {"", false, "", "warned"};
}

} // namespace

// References are taken from the context once; the bound lambdas capture this, so the handlers stay
// valid only as long as this object lives.
Moderation::Moderation(SubsystemContext& context, PlayerLookup& lookup, GroupAssignment& groups)
    : config_(context.config), database_(context.database), groups_(context.groups), slots_(context.slots),
      queue_(context.queue), log_(context.log), lookup_(lookup), assignment_(groups)
{
    ChatCommands& commands = context.commands;
    commands.bind(CommandAction::Warn, [this](const ChatCommand& c) { warn(c); });
    commands.bind(CommandAction::Kick, [this](const ChatCommand& c) { removeByChat(c, ModerationAction::Kick); });
    commands.bind(CommandAction::TempBan, [this](const ChatCommand& c) { removeByChat(c, ModerationAction::TempBan); });
    commands.bind(CommandAction::Ban, [this](const ChatCommand& c) { removeByChat(c, ModerationAction::Ban); });
    commands.bind(CommandAction::PrivateMessage, [this](const ChatCommand& c) { privateMessage(c); });
    commands.bind(CommandAction::AdminCheck, [this](const ChatCommand& c) { adminCheck(c); });
}

// The lookup gets the speaker's slot as text plus the command argument. Only Found returns true.
// Ambiguous relays the lookup's own reply, and Refused sends nothing. NobodyOnline sends
// NobodyOnlineReply only when nobodyOnlineMarked is set, otherwise the plain NotFoundReply. Chat
// removals pass false, so "kick" with nobody online reads as "not found".
bool Moderation::findTarget(const ChatCommand& command, PlayerLookupResult& found, bool nobodyOnlineMarked)
{
    found = lookup_.find(QString::number(command.speaker.slot), command.argument);
    switch (found.outcome) {
    case Outcome::Found: return true;
    case Outcome::Ambiguous: queue_.sendPrivate(command.speaker, found.reply); return false;
    case Outcome::Refused: return false;
    case Outcome::NobodyOnline:
        queue_.sendPrivate(command.speaker,
                           nobodyOnlineMarked ? PlayerLookup::NobodyOnlineReply : PlayerLookup::NotFoundReply);
        return false;
    case Outcome::NotFound: queue_.sendPrivate(command.speaker, PlayerLookup::NotFoundReply); return false;
    }
    return false;
}

// The check compares group names from the players' records, not group numbers. An Owner target
// with an Owner speaker passes. An Owner target with a speaker in any other group gets
// OwnerOnlyReply and false. Any non-Owner target always passes.
bool Moderation::mayActOn(const ChatCommand& command, const PlayerLookupResult& target)
{
    const QString owner = groups_.entry(GroupTable::OwnerGroup).Name;
    if (groupNameOf(database_, groups_, target.guid) != owner || groupNameOf(database_, groups_, command.speaker.guid) == owner)
        return true;
    queue_.sendPrivate(command.speaker, GroupAssignment::OwnerOnlyReply);
    return false;
}

// Only kick, temporary ban and ban come here; the constructor binds no other action to this
// handler.
void Moderation::removeByChat(const ChatCommand& command, ModerationAction action)
{
    PlayerLookupResult target;
    if (!findTarget(command, target, false) || !mayActOn(command, target))
        return;
    const RemovalTexts texts = textsOf(action);
    // rconSafe is applied to the texts that go into server commands. The log line below uses the
    // raw name and reason.
    const QString reason = rconSafe(target.rest);
    const QString name = rconSafe(target.name);
    const int n = target.slot;
    // One arg() call: a "%4" in a player's name stays text.
    log_.report(Severity::Info, QStringLiteral("%1 %2 %3 [Slot %4] for %5")
                                    .arg(command.speakerName, QLatin1String(texts.verb), target.name,
                                         QString::number(n), target.rest));
    const Requester by = Requester::of(command.speaker);
    // Only a ban can turn the announcement off; kicks and temporary bans are always announced.
    bool announce = true;
    if (action == ModerationAction::Ban) {
        // The record first: a ban that could not be written is not announced
        // (the server still removes him).
        announce = assignment_.assignGuid(target.guid, {QStringLiteral("Banned"), target.name, command.speaker, target.player()})
            == GroupAssignment::Outcome::Done;
    }
    // Kick of slot 5 with reason spam gives clientkick 5 spam followed by a closing quote. A ban
    // gives only banclient 5, since its quotedReason is false.
    const QString removal = texts.quotedReason ? QStringLiteral("%1 %2 %3\"").arg(QLatin1String(texts.command)).arg(n).arg(reason)
                                               : QStringLiteral("%1 %2").arg(QLatin1String(texts.command)).arg(n);
    // Both overtake the waiting messages, the announcement first: said while
    // the player is still listed in the slot. Said after the removal, a poll
    // in between finds the slot empty and drops it. Bound to the same player,
    // a removal whose player already left takes its announcement with it.
    queue_.enqueueGuarded(QueuedCommand{QueuedCommand::Kind::Removal, removal, target.player(), by});
    if (announce)
        queue_.prepend(QueuedCommand{QueuedCommand::Kind::Message,
                                     QStringLiteral("say %1%2 ^1Reason: ^2%3").arg(QLatin1String(texts.announcement), name, reason),
                                     target.player(), by});
}

// Unlike privateMessage, a warning must pass mayActOn. The speaker's confirmation is sent as soon
// as the tell is queued, not when it reaches the player.
void Moderation::warn(const ChatCommand& command)
{
    PlayerLookupResult target;
    if (!findTarget(command, target, true) || !mayActOn(command, target))
        return;
    log_.report(Severity::Info, QStringLiteral("%1 warned %2 [Slot %3] for %4")
                                    .arg(command.speakerName, target.name, QString::number(target.slot), target.rest));
    queue_.sendPrivate(command.speaker, QStringLiteral("Warn sent to player"));
    // The tell addresses the slot number, but it is queued with the target's player reference,
    // like the removals.
    queue_.enqueueGuarded(QueuedCommand{
        QueuedCommand::Kind::Message,
        QStringLiteral("tell %1 ^1You have been warned for: ^2%2").arg(target.slot).arg(rconSafe(target.rest)),
        target.player(), Requester::of(command.speaker)});
}

// No mayActOn check, so any speaker may message an Owner. The speaker's name is sanitized as well,
// because it becomes part of the server line.
void Moderation::privateMessage(const ChatCommand& command)
{
    PlayerLookupResult target;
    if (!findTarget(command, target, true))
        return;
    queue_.enqueueGuarded(QueuedCommand{QueuedCommand::Kind::Message,
                                        QStringLiteral("tell %1 ^1PM from %2: ^2%3")
                                            .arg(target.slot)
                                            .arg(rconSafe(command.speakerName), rconSafe(target.rest)),
                                        target.player(), Requester::of(command.speaker)});
}

// The group is read from the database by GUID, so a player without a stored group shows whatever
// groupNameOf returns for an unknown GUID.
void Moderation::adminCheck(const ChatCommand& command)
{
    PlayerLookupResult target;
    if (!findTarget(command, target, true))
        return;
    // The group of the player in that slot, from his record.
    const QString group = groupNameOf(database_, groups_, target.guid);
    // Default is decided by name. A group named like the default group is also reported as
    // "default".
    const bool isDefault = group == groups_.entry(groups_.DefaultGroup()).Name;
    const QString text = QStringLiteral("^2%1 is in the %2group: ^1%3")
                             .arg(rconSafe(target.name), isDefault ? QStringLiteral("default ") : QString(), group);
    // The public reply is appended with no player binding (std::nullopt), so it is said even if
    // the target has left. The private reply goes only to the speaker.
    if (AnnounceModes::fromValues(config_.PMSettings).of(AnnounceKind::AdminCheck) == Announcement::Public)
        queue_.append({QueuedCommand::Kind::Message, QStringLiteral("say ") + text, std::nullopt,
                       Requester::of(command.speaker)});
    else
        queue_.sendPrivate(command.speaker, text);
}

// A slot outside the table or an empty GUID does nothing and returns false. The reason is
// sanitized and trimmed, so a blank reason counts as none.
bool Moderation::operatorAction(ModerationAction action, const PlayerRef& target, const QString& name,
                                const QString& reason)
{
    if (!SlotTable::isSlot(target.slot) || target.guid.isEmpty())
        return false;
    const QString cleanReason = rconSafe(reason).trimmed();
    const int n = target.slot;
    const Requester by = Requester::operatorConsole();
    // The return value of assignGuid is ignored here. The removal is queued and true is returned
    // whether or not the record was written.
    if (action == ModerationAction::Ban) {
        // The record is banned even if he has just left: he is banned again on his next visit.
        assignment_.assignGuid(target.guid, {QStringLiteral("Banned"), name, std::nullopt, target});
        queue_.enqueueGuarded(
            QueuedCommand{QueuedCommand::Kind::Removal, QStringLiteral("banclient %1").arg(n), target, by});
        log_.report(Severity::Info, QStringLiteral("Player: %1 was banned").arg(name));
        return true;
    }
    // For warn, kick and temporary ban, the slot must still hold the target's GUID; a successor in
    // the slot gets a warning in the log instead.
    if (slots_[n].Guid != target.guid) {
        log_.report(Severity::Warning, QStringLiteral("Player: %1 is no longer in slot %2; nothing was done").arg(name, QString::number(n)));
        return false;
    }
    QString line;
    QString logged;
    if (action == ModerationAction::Warn) {
        // For slot 3, an empty reason gives "tell 3 ^1PM: You have been warned by an admin!".
        // Otherwise the reason follows after "for: ^2".
        line = cleanReason.isEmpty() ? QStringLiteral("tell %1 ^1PM: You have been warned by an admin!").arg(n)
                                     : QStringLiteral("tell %1 ^1PM: You have been warned by an admin for: ^2%2").arg(n).arg(cleanReason);
        logged = QStringLiteral("warned");
    } else {
        const RemovalTexts texts = textsOf(action);
        // Only Kick and TempBan reach this branch. TempBan on slot 3 with no reason gives
        // "tempbanclient 3".
        line = cleanReason.isEmpty() ? QStringLiteral("%1 %2").arg(QLatin1String(texts.command)).arg(n)
                                     : QStringLiteral("%1 %2 %3\"").arg(QLatin1String(texts.command)).arg(n).arg(cleanReason);
        logged = QLatin1String(texts.verb);
    }
    // The command kind is derived from the line itself by QueuedCommand::kindOf, while the chat
    // paths name it explicitly.
    queue_.enqueueGuarded(QueuedCommand{QueuedCommand::kindOf(line), line, target, by});
    log_.report(Severity::Info, cleanReason.isEmpty()
                                    ? QStringLiteral("Player: %1 was %2").arg(name, logged)
                                    : QStringLiteral("Player: %1 was %2 for %3").arg(name, logged, cleanReason));
    return true;
}

} // namespace zentravo
