#pragma once

#include "core/PlayerRef.h"
#include "core/Subsystem.h"

#include <QHash>
#include <QString>

#include <optional>

namespace zentravo {

class ActivityLog;
class CommandQueue;
class GroupTable;
class OnlineList;
class PlayerDatabase;
class PlayerLookup;
class SlotTable;
struct ChatCommand;
struct Config;
struct SubsystemContext;

// Puts a player's record into a group: by the "!setgroup" chat command, from
// the window's group menus, and for bans. The record is what lasts; the
// player's slot shows the new group at once and every poll re-reads it.
class GroupAssignment final : public Subsystem {
public:
    enum class Outcome {
        Done,
        UnknownGroup, // no such group: nothing changed
        NoRecord,     // the GUID or record number names no record
        Refused,      // the speaker may not give (or take) this group
        WriteFailed,  // the database did not take it: reported, nothing announced
    };

    // Who asks: a chat command's speaker (answered and checked against his
    // rights), or the operator (silent, no rank checks).
    struct Request {
        QString level; // a group name in any letter case, "Owner", "Banned", or a number 0..11
        QString name;  // the player's name, for messages
        std::optional<PlayerRef> speaker; // unset: the operator
        // The slot the player is in, when he is online: its group is updated at once.
        std::optional<PlayerRef> online;
    };

    GroupAssignment(SubsystemContext& context, PlayerLookup& lookup);

    // "!setgroup <player> <group name or number>".
    void setGroupByChat(const ChatCommand& command);

    Outcome assignRecord(int recordId, const Request& request);
    // A ban the database could not take (it was away, or the GUID has no
    // record yet) is held and stored on a later schedule tick: on the
    // record, or as a new "Banned" record under the name given.
    Outcome assignGuid(const QString& guid, const Request& request);

    void scheduleTick() override;
    static constexpr int MaxHeldBans = 256;

    // A ban given while the player is away: the record becomes "Banned" and
    // he is banned when a poll next finds him.
    Outcome offlineBan(int recordId);
    // Lifts a ban: the server forgets it ("unbanuser" with the record's
    // name), then the record gets the group chosen. NoRecord also when the
    // record is not banned.
    Outcome unban(int recordId, const QString& level);

    // The group name of a record as the group table reads it ("Owner", a
    // group's name, the default group for "D", "Banned").
    QString groupOfRecord(int recordId);

    static inline const QString UsageReply = QStringLiteral("To setgroup use: ^2!setgroup <player> <group name or level>");
    static inline const QString OwnerOnlyReply = QStringLiteral("^1Only an Owner can do that to an Owner or make one");

private:
    Outcome assign(int recordId, const QString& guid, const Request& request);
    void reply(const Request& request, const QString& text);
    // Stores the group; a failure is reported and nothing is announced.
    bool write(int recordId, const QString& stored, const QString& name);
    void holdBan(const QString& guid, const Request& request);

    const Config& config_;
    PlayerDatabase& database_;
    const GroupTable& groups_;
    SlotTable& slots_;
    OnlineList& online_;
    CommandQueue& queue_;
    ActivityLog& log_;
    PlayerLookup& lookup_;
    QHash<QString, QString> heldBans_; // GUID -> name
};

} // namespace zentravo
