#pragma once

#include "permissions/OperatorModeration.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace zentravo {

class GroupAssignment;
class GroupTable;
class PlayerDatabase;
class Prompts;
class SlotTable;
class StatusPoller;
enum class ModerationAction;

// What the player log's menu and Delete do to a record: put it into a
// group, ban it while the player is away or lift its ban, delete it, and for
// a player online now the moderation of the online list. Questions go
// through Prompts; a record is named by its ID, never found again by name.
class PlayerLogActions {
public:
    // A row as the list showed it when the menu opened.
    struct Row {
        int recordId = 0;
        QString name;
        QString guid;
        QString group; // the list's Group cell (a group's name)
    };

    PlayerLogActions(const SlotTable& slots, const GroupTable& groups, Prompts& prompts, GroupAssignment& assignment,
                     OperatorModeration& moderation, StatusPoller& poller);

    // The records of the players listed in slots 1..MaxClients now.
    QSet<int> onlineRecordIds() const;
    // The player online now under this record: his slot; nothing when away.
    std::optional<OperatorModeration::Target> onlineTarget(const Row& row) const;

    // "Owner", the groups, a separator, "Banned"; the row's group checked.
    QList<OperatorModeration::GroupChoice> groupMenu(const Row& row) const;
    // Online: as the online list's menu does. Away: "Banned" asks and bans
    // the record; another group for a banned record asks and lifts the ban;
    // any other group is written silently.
    void chooseGroup(const Row& row, const OperatorModeration::GroupChoice& choice);
    // Warn, kick, tempban or ban the player online under this record.
    void requestAction(ModerationAction action, const Row& row);

    // Asks before a record is deleted.
    bool confirmDelete(const Row& row);
    // After a deletion: a poll gives a player still online a new record.
    void recordDeleted();

private:
    const SlotTable& slots_;
    const GroupTable& groups_;
    Prompts& prompts_;
    GroupAssignment& assignment_;
    OperatorModeration& moderation_;
    StatusPoller& poller_;
};

} // namespace zentravo
