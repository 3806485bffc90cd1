/*
 * Changes the group stored on a player's record and shows the change. setGroupByChat,
 * assignRecord, assignGuid, offlineBan and unban are the entry points; each record they find goes
 * through assign, which turns a number into a group name, checks a chat speaker's rights, writes
 * the stored value ("0" for the Owner, "Banned", "D" for the default group, otherwise the group's
 * name), answers or announces, updates the player's slot and the online list and recounts players.
 * Bans assignGuid could not store wait in heldBans_ until scheduleTick writes them. Requests
 * without a speaker come from the operator: no replies and no rights checks.
 */
#include "permissions/GroupAssignment.h"

#include "core/AnnounceModes.h"
#include "core/ChatCommands.h"
#include "core/Config.h"
#include "core/NumberText.h"
#include "core/SubsystemContext.h"
#include "link/CommandQueue.h"
#include "link/RconText.h"
#include "logs/ActivityLog.h"
#include "permissions/BuiltInCommands.h"
#include "permissions/GroupLookup.h"
#include "permissions/GroupTable.h"
#include "players/OnlineList.h"
#include "players/PlayerDatabase.h"
#include "players/PlayerLookup.h"
#include "players/SlotTable.h"

namespace zentravo {

namespace {

const QString Owner = QStringLiteral("OWNER");
const QString Banned = QStringLiteral("BANNED");

} // namespace

GroupAssignment::GroupAssignment(SubsystemContext& context, PlayerLookup& lookup)
    : config_(context.config), database_(context.database), groups_(context.groups), slots_(context.slots),
      online_(context.online), queue_(context.queue), log_(context.log), lookup_(lookup)
{
    // The handler captures this, so the object must outlive every dispatch of the SetGroup word.
    context.commands.bind(CommandAction::SetGroup, [this](const ChatCommand& c) { setGroupByChat(c); });
}

void GroupAssignment::setGroupByChat(const ChatCommand& command)
{
    // The speaker's slot is passed as text together with the argument; found.rest is then used as
    // the group name or number.
    const PlayerLookupResult found = lookup_.find(QString::number(command.speaker.slot), command.argument);
    if (found.outcome == PlayerLookupResult::Outcome::Ambiguous) {
        queue_.sendPrivate(command.speaker, found.reply);
        return;
    }
    if (found.outcome == PlayerLookupResult::Outcome::Refused)
        return;
    const QString level = found.rest.trimmed();
    // The player in the slot the command named: never a namesake elsewhere.
    if (!found.found() || level.isEmpty()) {
        queue_.sendPrivate(command.speaker, PlayerLookup::NotFoundReply);
        return;
    }
    const int id = database_.findPlayerId(found.guid);
    if (id == 0) {
        queue_.sendPrivate(command.speaker, PlayerLookup::NotFoundReply);
        return;
    }
    // Passing the speaker makes assign check his rights and answer him; found.player() lets it
    // update the target's slot.
    assign(id, found.guid, {level, found.name, command.speaker, found.player()});
}

GroupAssignment::Outcome GroupAssignment::assignRecord(int recordId, const Request& request)
{
    const auto record = database_.record(recordId);
    if (!record)
        return Outcome::NoRecord;
    return assign(recordId, record->guid, request);
}

GroupAssignment::Outcome GroupAssignment::assignGuid(const QString& guid, const Request& request)
{
    const int id = database_.findPlayerId(guid);
    const Outcome outcome = id == 0 ? Outcome::NoRecord : assign(id, guid, request);
    // Only a failed or impossible store is handed to holdBan, which keeps it only when the level
    // is a ban.
    if (outcome == Outcome::NoRecord || outcome == Outcome::WriteFailed)
        holdBan(guid, request);
    return outcome;
}

void GroupAssignment::holdBan(const QString& guid, const Request& request)
{
    // The level is compared trimmed and upper-cased; an empty GUID or "0" is never held.
    if (request.level.trimmed().toUpper() != Banned || guid.isEmpty() || guid == u"0")
        return;
    // At most MaxHeldBans GUIDs are held; a GUID already held gets the newer name even when the
    // hash is full, and a new one past the limit is dropped.
    if (heldBans_.size() < MaxHeldBans || heldBans_.contains(guid))
        heldBans_.insert(guid, request.name);
}

void GroupAssignment::scheduleTick()
{
    for (auto it = heldBans_.begin(); it != heldBans_.end();) {
        const int id = database_.findPlayerId(it.key());
        // A GUID that has gained a record since is banned on it; otherwise a new record is added
        // under the held name.
        const bool stored = id != 0 ? database_.setGroup(id, QStringLiteral("Banned"))
                                    : database_.addPlayer(it.value(), it.key(), QStringLiteral("Banned"));
        // Returning while the database is closed leaves this entry and every later one held.
        if (!stored && !database_.isOpen())
            return; // still away: the next tick tries again
        if (stored)
            log_.report(Severity::Info, QStringLiteral("The ban of %1 is now saved in the player database").arg(it.value()));
        it = heldBans_.erase(it); // stored, or refused by a working database (reported there)
    }
}

GroupAssignment::Outcome GroupAssignment::offlineBan(int recordId)
{
    const auto record = database_.record(recordId);
    if (!record)
        return Outcome::NoRecord;
    // No speaker and no online slot: a silent operator ban that only writes the record.
    const Outcome outcome = assign(recordId, record->guid, {QStringLiteral("Banned"), record->userName, {}, {}});
    if (outcome == Outcome::Done)
        log_.report(Severity::Info, QStringLiteral("Offline ban issued for: ") + record->userName);
    return outcome;
}

GroupAssignment::Outcome GroupAssignment::unban(int recordId, const QString& level)
{
    // Neither "Banned" in any letter case nor its number 11 is accepted, so an unban never leaves
    // the record banned; nothing is changed or queued.
    if (level.trimmed().compare(Banned, Qt::CaseInsensitive) == 0 || level.trimmed() == u"11")
        return Outcome::UnknownGroup;
    const auto record = database_.record(recordId);
    if (!record || record->group != u"Banned")
        return Outcome::NoRecord;
    QString name = record->userName;
    // Inside the quotes of the server's command: nothing may close them or end it.
    name.remove(u'"');
    name.remove(u';');
    name.remove(u'\r');
    name.remove(u'\n');
    name.remove(QChar(u'\0'));
    // Example: a stored name A"b;c is sent as unbanuser "Abc". A name left blank only warns; the
    // record's group is still changed below.
    if (name.trimmed().isEmpty()) {
        log_.report(Severity::Warning, QStringLiteral("Player %1 has no name the server could unban; "
                                                      "remove him from the server's ban list by hand").arg(record->guid));
    } else {
        queue_.append({QueuedCommand::Kind::Command, QStringLiteral("unbanuser \"%1\"").arg(name), std::nullopt,
                       Requester::operatorConsole()});
        log_.report(Severity::Info, QStringLiteral("%1 was unbanned from the server").arg(record->userName));
    }
    return assign(recordId, record->guid, {level, record->userName, {}, {}});
}

QString GroupAssignment::groupOfRecord(int recordId)
{
    const auto stored = database_.groupOf(recordId);
    // A failed read and "D" both give the default group's name; any other value goes through
    // FindGroup, which can return "Unknown [...]".
    if (!stored || *stored == u"D")
        return groups_.entry(groups_.DefaultGroup()).Name;
    return groups_.FindGroup(*stored);
}

void GroupAssignment::reply(const Request& request, const QString& text)
{
    if (request.speaker)
        queue_.sendPrivate(*request.speaker, text);
}

bool GroupAssignment::write(int recordId, const QString& stored, const QString& name)
{
    if (database_.setGroup(recordId, stored))
        return true;
    log_.report(Severity::Error, QStringLiteral("The group of %1 could not be saved in the player database").arg(name));
    return false;
}

GroupAssignment::Outcome GroupAssignment::assign(int recordId, const QString& guid, const Request& request)
{
    const bool silent = !request.speaker;
    // The sanitised name is used in replies and announcements; the log line below keeps the name
    // as given.
    const QString name = rconSafe(request.name);
    QString level = request.level.trimmed();
    // Example: "3" becomes the name of entry 3, "0" "Owner", "11" "Banned"; a number outside 0..11
    // becomes "null" and normally ends in UnknownGroup.
    if (toInt16(level))
        level = groups_.NumtoGroup(level);
    const QString upper = level.toUpper();

    if (request.speaker) {
        // An Owner is made, moved or banned by Owners only; a ban needs the ban command.
        const QString speakerGroup = groupNameOf(database_, groups_, request.speaker->guid);
        const bool speakerIsOwner = speakerGroup == groups_.entry(GroupTable::OwnerGroup).Name;
        // groupOfRecord reads the target's stored group, not his slot.
        const bool targetIsOwner = groupOfRecord(recordId) == groups_.entry(GroupTable::OwnerGroup).Name;
        if (!speakerIsOwner && (targetIsOwner || upper == Owner)) {
            reply(request, OwnerOnlyReply);
            return Outcome::Refused;
        }
        // A ban also needs the speaker's group to be allowed the word at position 0 of the
        // configured command words.
        if (upper == Banned && !groups_.mayRun(speakerGroup, config_.CommandWords.value(0))) {
            reply(request, QStringLiteral("^2That command does not exist or cannot be found"));
            return Outcome::Refused;
        }
    }

    int number = -1;
    if (upper == Owner) {
        // The Owner is stored as "0", which FindGroup and groupOfRecord read back as the Owner's
        // name.
        if (!write(recordId, QStringLiteral("0"), name))
            return Outcome::WriteFailed;
        number = GroupTable::OwnerGroup;
        if (!silent)
            queue_.append({QueuedCommand::Kind::Message, QStringLiteral("say ^2%1 was set to the group: ^1Owner").arg(name),
                           std::nullopt, Requester::of(*request.speaker)});
    } else if (upper == Banned) {
        // Only the record changes: the next poll bans him if he is still there.
        if (!write(recordId, QStringLiteral("Banned"), name))
            return Outcome::WriteFailed;
        // A ban returns before the slot update, the announcement and the log line, but players are
        // still recounted and the list marked changed.
        slots_.recountPlayers(groups_.entry(groups_.DefaultGroup()).Name);
        slots_.PlayerListChanged = true;
        return Outcome::Done;
    } else {
        // Only the configured entries 1..n are searched, in any letter case, so the table's
        // spelling of the name is what gets stored.
        for (int i = GroupTable::OwnerGroup + 1; i <= groups_.groupCount(); ++i) {
            if (groups_.entry(i).Name.compare(level, Qt::CaseInsensitive) == 0) {
                number = i;
                break;
            }
        }
        if (number < 0) {
            if (!silent) {
                // Only a chat speaker is told the usage and the group list.
                reply(request, UsageReply);
                sendGroupList(queue_, groups_, *request.speaker);
            }
            return Outcome::UnknownGroup;
        }
        const bool isDefault = number == groups_.DefaultGroup();
        // The default group is stored as "D": the player follows a later change of the default.
        if (!write(recordId, isDefault ? QStringLiteral("D") : groups_.entry(number).Name, name))
            return Outcome::WriteFailed;
        if (!silent) {
            const QString text = QStringLiteral("^2%1 was set to the %2group: ^1%3")
                                     .arg(name, isDefault ? QStringLiteral("default ") : QString(), groups_.entry(number).Name);
            // The PMSettings announce mode decides between a public say and a private reply to the
            // speaker.
            if (AnnounceModes::fromValues(config_.PMSettings).of(AnnounceKind::SetGroup) == Announcement::Public)
                queue_.append({QueuedCommand::Kind::Message, QStringLiteral("say ") + text, std::nullopt,
                               Requester::of(*request.speaker)});
            else
                reply(request, text);
        }
    }

    const QString groupName = groups_.entry(number).Name;
    // The slot shows the new group at once, if the player is still the one in it.
    if (request.online && SlotTable::isSlot(request.online->slot) && slots_[request.online->slot].Guid == guid
        && !guid.isEmpty()) {
        slots_[request.online->slot].Group = groupName;
        online_.setCell(request.online->slot, OnlineList::Group, groupName);
    }
    slots_.recountPlayers(groups_.entry(groups_.DefaultGroup()).Name);
    log_.report(Severity::Info, QStringLiteral("%1 was set to the level: %2").arg(request.name, groupName));
    slots_.PlayerListChanged = true;
    return Outcome::Done;
}

} // namespace zentravo
