/*
 * Carries out the player log's row menu and Delete. A row names a record only by its ID.
 * chooseGroup and requestAction first look for a slot that holds that record under the same GUID
 * now; when one does, the slot goes to OperatorModeration, so an online player is handled as from
 * the online list. For a record that is away, a ban, an unban or a group change goes to
 * GroupAssignment by record ID, and each question is a yes/no prompt. After a deletion only a
 * status poll is requested.
 */
#include "permissions/PlayerLogActions.h"

#include "core/Prompts.h"
#include "permissions/GroupAssignment.h"
#include "permissions/GroupTable.h"
#include "permissions/Moderation.h"
#include "players/SlotTable.h"
#include "players/StatusPoller.h"

namespace zentravo {

namespace {

// True only when the answer is Yes; any other answer counts as No.
bool yes(Prompts& prompts, const QString& title, const QString& text)
{
    return prompts.ask({title, text, PromptIcon::Question, PromptButtons::YesNo}) == PromptAnswer::Yes;
}

} // namespace

PlayerLogActions::PlayerLogActions(const SlotTable& slots, const GroupTable& groups, Prompts& prompts,
                                   GroupAssignment& assignment, OperatorModeration& moderation, StatusPoller& poller)
    : slots_(slots), groups_(groups), prompts_(prompts), assignment_(assignment), moderation_(moderation),
      poller_(poller)
{
}

QSet<int> PlayerLogActions::onlineRecordIds() const
{
    // Stops at MaxClients or at the first number SlotTable does not accept as a slot, whichever
    // comes first. A slot counts only with a record (DbId above 0) and a name, as an empty name
    // marks a free slot.
    QSet<int> ids;
    // Slot 0 is the server's own client, never a player of the log.
    for (int slot = 1; slot <= slots_.maxClients() && SlotTable::isSlot(slot); ++slot) {
        const PlayerSlot& s = slots_[slot];
        if (s.DbId > 0 && !s.Name.isEmpty())
            ids.insert(s.DbId);
    }
    return ids;
}

std::optional<OperatorModeration::Target> PlayerLogActions::onlineTarget(const Row& row) const
{
    for (int slot = 1; slot <= slots_.maxClients() && SlotTable::isSlot(slot); ++slot) {
        const PlayerSlot& s = slots_[slot];
        // Both the record ID and the GUID must match, so a record whose slot now holds someone
        // else gives nothing. Example: row ID 12 with GUID A, and slot 3 holding DbId 12 with GUID
        // B: no target. A row without a record (ID 0) never matches.
        if (row.recordId > 0 && s.DbId == row.recordId && !s.Name.isEmpty() && s.Guid == row.guid)
            return moderation_.targetAt(slot);
    }
    return std::nullopt;
}

QList<OperatorModeration::GroupChoice> PlayerLogActions::groupMenu(const Row& row) const
{
    // Built by OperatorModeration from the row's GUID, name and group, with slot 0, which
    // onlineRecordIds never counts as a player's slot.
    return moderation_.groupMenu({{0, row.guid}, row.name, row.group});
}

void PlayerLogActions::chooseGroup(const Row& row, const OperatorModeration::GroupChoice& choice)
{
    using Kind = OperatorModeration::GroupChoice::Kind;
    // A separator is no choice, and a row without a record (ID 0 or below) has nothing to write
    // to.
    if (choice.kind == Kind::Separator || row.recordId <= 0)
        return;
    // The offline cases below run only when no slot holds this record under this GUID.
    if (const auto target = onlineTarget(row)) {
        moderation_.chooseGroup(*target, choice);
        return;
    }
    // The row's Group cell holds a group's name, so a banned record is recognised by the banned
    // group's current name.
    const QString banned = groups_.entry(GroupTable::BannedGroup).Name;
    if (choice.kind == Kind::Banned) {
        // Already banned: no question is asked and nothing is written.
        if (row.group == banned)
            return;
        if (yes(prompts_, QStringLiteral("Ban Player: ") + row.name,
                QStringLiteral("%1 is not on the server. Ban this player on the next visit?").arg(row.name)))
            assignment_.offlineBan(row.recordId);
        return;
    }
    // The menu named a group that has since been renamed or moved.
    if (choice.number < GroupTable::OwnerGroup || choice.number > GroupTable::MaxGroups
        || groups_.entry(choice.number).Name != choice.text)
        return;
    // Any valid group chosen for a banned record lifts the ban. The group number goes as text, as
    // in assignRecord below.
    if (row.group == banned) {
        if (yes(prompts_, QStringLiteral("Unban Player: ") + row.name,
                QStringLiteral("Lift the ban of %1 and put the record into the group %2?").arg(row.name, choice.text)))
            assignment_.unban(row.recordId, QString::number(choice.number));
        return;
    }
    // Neither banned nor online: the group is written without a question, under the row's name.
    GroupAssignment::Request request;
    request.level = QString::number(choice.number);
    request.name = row.name;
    assignment_.assignRecord(row.recordId, request);
}

void PlayerLogActions::requestAction(ModerationAction action, const Row& row)
{
    // Does nothing for a player who is away.
    if (const auto target = onlineTarget(row))
        moderation_.requestAction(action, *target);
}

bool PlayerLogActions::confirmDelete(const Row& row)
{
    // The text names both the player and the record ID; true only on Yes.
    return yes(prompts_, QStringLiteral("Delete Player"),
               QStringLiteral("Delete the record of %1 (ID %2) from the player database?").arg(row.name).arg(row.recordId));
}

void PlayerLogActions::recordDeleted()
{
    // Only a poll is requested. If that poll finds a listed GUID without a record, its listeners
    // file him again.
    poller_.requestStatus();
}

} // namespace zentravo
