#pragma once

#include "core/PlayerRef.h"
#include "core/Subsystem.h"

#include <QString>

namespace zentravo {

class CommandQueue;
class GroupTable;
class SlotTable;
struct ChatCommand;
struct SubsystemContext;

// "^1Groups:^2 ^2Owner, ^2..." told to the speaker: every group but Banned.
void sendGroupList(CommandQueue& queue, const GroupTable& groups, const PlayerRef& speaker);

// The chat commands that need no other part of the program: the speaker's
// identity, his command list, the group names, the players online, the
// version, a public message and the server-command pass-through.
class BuiltInCommands final : public Subsystem {
public:
    static inline const QString PasswordRefusal = QStringLiteral("Server password cannot be changed in-game!");

    explicit BuiltInCommands(SubsystemContext& context);

    void sendIdentity(const ChatCommand& command);
    void sendCommandList(const PlayerRef& speaker);
    void sendPlayerList(const PlayerRef& speaker);
    void sayVersion(const PlayerRef& speaker);
    void say(const ChatCommand& command);
    void passToServer(const ChatCommand& command);

private:
    CommandQueue& queue_;
    const SlotTable& slots_;
    const GroupTable& groups_;
};

} // namespace zentravo
