#pragma once

#include "core/PlayerRef.h"

#include <QList>
#include <QString>

#include <optional>

namespace zentravo {

class GroupAssignment;
class GroupTable;
class Moderation;
class OnlineList;
class Prompts;
class Reasons;
class SlotTable;
enum class ModerationAction;

// What the online player list's menu does: warn, kick, temporary ban or ban
// the player in a row after asking the operator for a reason, and put him
// into a group. The player is taken when the menu opens, so whoever takes
// the slot while the menu or the dialog is open is never hit.
class OperatorModeration {
public:
    // The player a menu acts on, as the list showed him when it opened.
    struct Target {
        PlayerRef player;
        QString name;
        QString group; // the list's Group cell

        friend bool operator==(const Target&, const Target&) = default;
    };

    // One entry of the group menu: "Owner", the groups 1..n, a separator, "Banned".
    struct GroupChoice {
        enum class Kind { Group, Separator, Banned };
        Kind kind = Kind::Group;
        int number = 0; // the group's number, 0 = Owner
        QString text;
        bool checked = false; // the player's current group

        friend bool operator==(const GroupChoice&, const GroupChoice&) = default;
    };

    OperatorModeration(const SlotTable& slots, const OnlineList& online, const GroupTable& groups,
                       const Reasons& reasons, Prompts& prompts, Moderation& moderation, GroupAssignment& assignment);

    // The player listed in the slot; nothing for a free slot or a row whose
    // Group cell is empty (not yet resolved), where the menu does not open.
    std::optional<Target> targetAt(int slot) const;

    // Asks for the reason (a ban is only confirmed) and acts on the player
    // the target names; a cancelled question does nothing.
    void requestAction(ModerationAction action, const Target& target);
    // The same for the player listed in the slot now.
    void requestAction(ModerationAction action, int slot);

    QList<GroupChoice> groupMenu(const Target& target) const;
    // A group: the player's record is put into it, silently; "Banned": the
    // ban question. A group renamed or moved since the menu opened: nothing.
    void chooseGroup(const Target& target, const GroupChoice& choice);

private:
    const SlotTable& slots_;
    const OnlineList& online_;
    const GroupTable& groups_;
    const Reasons& reasons_;
    Prompts& prompts_;
    Moderation& moderation_;
    GroupAssignment& assignment_;
};

} // namespace zentravo
