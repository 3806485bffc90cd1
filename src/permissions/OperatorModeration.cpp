/*
 * Backs the online list's menu. A row's slot is snapshot into a Target, and later actions work on
 * that snapshot rather than on the slot. A moderation request builds a question, asks the operator
 * through Prompts and hands any answer to Moderation::operatorAction. The group menu lists groups
 * by number and name. A choice is applied through GroupAssignment only if that number still
 * carries the same name; the Banned entry leads back to the ban question.
 */
#include "permissions/OperatorModeration.h"

#include "core/Prompts.h"
#include "link/Reasons.h"
#include "permissions/GroupAssignment.h"
#include "permissions/GroupTable.h"
#include "permissions/Moderation.h"
#include "players/OnlineList.h"
#include "players/SlotTable.h"

namespace zentravo {

namespace {

// The last field decides whether the reason list is offered. Warn, Kick and TempBan ask for an
// optional reason with the list; Ban asks only for confirmation, and any other value is treated
// like Ban.
ReasonRequest questionFor(ModerationAction action, const QString& name)
{
    const auto optional = [&name](const char* verb) {
        return QStringLiteral("Select or enter an optional reason for %1 player: ").arg(QLatin1String(verb)) + name;
    };
    switch (action) {
    case ModerationAction::Warn:
        return {QStringLiteral("Warn Player: ") + name, optional("warning"), {}, true};
    case ModerationAction::Kick:
        return {QStringLiteral("Kick Player: ") + name, optional("kicking"), {}, true};
    case ModerationAction::TempBan:
        return {QStringLiteral("Tempban Player: ") + name, optional("tempbanning"), {}, true};
    case ModerationAction::Ban:
        break;
    }
    return {QStringLiteral("Ban Player: ") + name, QStringLiteral("Are you sure you want to ban this player?"), {}, false};
}

} // namespace

OperatorModeration::OperatorModeration(const SlotTable& slots, const OnlineList& online, const GroupTable& groups,
                                       const Reasons& reasons, Prompts& prompts, Moderation& moderation,
                                       GroupAssignment& assignment)
    : slots_(slots), online_(online), groups_(groups), reasons_(reasons), prompts_(prompts), moderation_(moderation),
      assignment_(assignment)
{
}

// Name and GUID come from the slot table, the group from the list's Group cell. If any of the
// three is empty, there is no target.
std::optional<OperatorModeration::Target> OperatorModeration::targetAt(int slot) const
{
    if (!SlotTable::isSlot(slot))
        return std::nullopt;
    const PlayerSlot& listed = slots_[slot];
    const QString group = online_.cell(slot, OnlineList::Group);
    if (listed.Name.isEmpty() || listed.Guid.isEmpty() || group.isEmpty())
        return std::nullopt;
    return Target{{slot, listed.Guid}, listed.Name, group};
}

// Ban passes an empty reason to operatorAction, so for a ban the answer only confirms; a cancelled
// prompt (nullopt) ends the request here.
void OperatorModeration::requestAction(ModerationAction action, const Target& target)
{
    ReasonRequest question = questionFor(action, target.name);
    if (question.showReasons)
        question.reasons = reasons_.choices();
    const std::optional<QString> reason = prompts_.askReason(question);
    if (!reason)
        return;
    // Bound to the player asked about: if he left while the dialog was open,
    // his successor in the slot is not touched.
    moderation_.operatorAction(action, target.player, target.name, action == ModerationAction::Ban ? QString() : *reason);
}

void OperatorModeration::requestAction(ModerationAction action, int slot)
{
    if (const std::optional<Target> target = targetAt(slot))
        requestAction(action, *target);
}

// Order: Owner, then groups 1 upward until MaxGroups or the first unnamed number, a separator,
// then Banned. An entry is checked when its name equals the target's group cell, and the separator
// never is. With groups Admin and Member and a target in Member, only Member is checked.
QList<OperatorModeration::GroupChoice> OperatorModeration::groupMenu(const Target& target) const
{
    using Kind = GroupChoice::Kind;
    QList<GroupChoice> menu;
    const auto add = [&](Kind kind, int number, const QString& text) {
        menu.append({kind, number, text, kind != Kind::Separator && text == target.group});
    };
    add(Kind::Group, GroupTable::OwnerGroup, groups_.entry(GroupTable::OwnerGroup).Name);
    for (int number = 1; number <= GroupTable::MaxGroups && !groups_.entry(number).Name.isEmpty(); ++number)
        add(Kind::Group, number, groups_.entry(number).Name);
    add(Kind::Separator, 0, QString());
    add(Kind::Banned, GroupTable::BannedGroup, groups_.entry(GroupTable::BannedGroup).Name);
    return menu;
}

void OperatorModeration::chooseGroup(const Target& target, const GroupChoice& choice)
{
    switch (choice.kind) {
    case GroupChoice::Kind::Separator:
        return;
    case GroupChoice::Kind::Banned:
        requestAction(ModerationAction::Ban, target);
        return;
    case GroupChoice::Kind::Group:
        break;
    }
    // The menu named a group that has since been renamed or moved: the
    // operator did not choose what that number names now.
    if (choice.number < GroupTable::OwnerGroup || choice.number > GroupTable::MaxGroups
        || groups_.entry(choice.number).Name != choice.text)
        return;
    GroupAssignment::Request request;
    // The level is the group number as decimal text, so Owner becomes "0".
    request.level = QString::number(choice.number);
    request.name = target.name;
    request.online = target.player;
    assignment_.assignGuid(target.player.guid, request);
}

} // namespace zentravo
