#pragma once

#include "core/PlayerRef.h"
#include "core/Subsystem.h"

#include <QString>

namespace zentravo {

class ActivityLog;
class CommandQueue;
class GroupAssignment;
class GroupTable;
class PlayerDatabase;
class PlayerLookup;
class SlotTable;
struct ChatCommand;
struct Config;
struct PlayerLookupResult;
struct SubsystemContext;

enum class ModerationAction { Warn, Kick, TempBan, Ban };

// Warnings, kicks, temporary bans and bans, private messages and the group
// query: from chat commands and from the operator. Every line is bound to
// the player it is meant for (slot and GUID), so a newcomer in the slot is
// never hit; a ban also puts the player's record into "Banned".
class Moderation final : public Subsystem {
public:
    Moderation(SubsystemContext& context, PlayerLookup& lookup, GroupAssignment& groups);

    // Chat commands.
    void warn(const ChatCommand& command);
    void privateMessage(const ChatCommand& command);
    void adminCheck(const ChatCommand& command);

    // The operator's actions on the player who was in the slot when the menu
    // opened; an empty reason is no reason. False when nothing was done
    // (the player is no longer listed there).
    bool operatorAction(ModerationAction action, const PlayerRef& target, const QString& name, const QString& reason);

private:
    // The player a chat command names, or nothing after the lookup's own reply.
    bool findTarget(const ChatCommand& command, PlayerLookupResult& found, bool nobodyOnlineMarked);
    // An Owner is moderated by Owners only.
    bool mayActOn(const ChatCommand& command, const PlayerLookupResult& target);
    void removeByChat(const ChatCommand& command, ModerationAction action);

    const Config& config_;
    PlayerDatabase& database_;
    const GroupTable& groups_;
    SlotTable& slots_;
    CommandQueue& queue_;
    ActivityLog& log_;
    PlayerLookup& lookup_;
    GroupAssignment& assignment_;
};

} // namespace zentravo
