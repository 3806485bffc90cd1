#pragma once

#include "core/LogListener.h"
#include "core/Subsystem.h"

namespace zentravo {

class ActivityLog;
class PlayerRoles;

// The in-game chat as the operator reads it: each chat line shown in the
// chat view (an administrator's name in blue, a command word in red),
// appended to the chat archive file, and the view saved to Logs/Chat.rtf
// after every batch that added to it. The saved view comes back at start-up.
class ChatArchive final : public Subsystem, public LogListener {
public:
    ChatArchive(ActivityLog& log, const PlayerRoles& roles);

    // Writes the chat view to Logs/Chat.rtf; a failure is reported.
    static bool saveView(ActivityLog& log);

    void started() override;
    void chatReceived(const ChatMessage& chat) override;
    void batchFinished(bool wasHistory) override;

private:
    ActivityLog& log_;
    const PlayerRoles& roles_;
    bool viewGained_ = false;
};

} // namespace zentravo
