#pragma once

#include "core/LogListener.h"
#include "core/Subsystem.h"

namespace zentravo {

class ActivityLog;
class PlayerRoles;

// The in-game chat as the operator reads it: each chat line shown in the
// chat view (an administrator's name in blue, a command word in red),
// appended to the chat archive file, and the view saved to Logs/Chat.rtf
// on the schedule tick after a batch that added to it (and at shut-down).
// The saved view comes back at start-up.
class ChatArchive final : public Subsystem, public LogListener {
public:
    ChatArchive(ActivityLog& log, const PlayerRoles& roles);

    // Writes the chat view to Logs/Chat.rtf; a failure is reported.
    static bool saveView(ActivityLog& log);

    void started() override;
    void chatReceived(const ChatMessage& chat) override;
    void batchFinished(bool wasHistory) override;
    void scheduleTick() override;
    void shuttingDown() override;

private:
    void saveIfPending();

    ActivityLog& log_;
    const PlayerRoles& roles_;
    bool viewGained_ = false;
    bool savePending_ = false;
};

} // namespace zentravo
