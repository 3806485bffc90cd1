#pragma once

#include "core/LogListener.h"
#include "core/PlayerRoles.h"
#include "core/PollListener.h"
#include "core/Subsystem.h"

namespace zentravo {

class GroupTable;
class PlayerDatabase;
class SlotTable;
struct SubsystemContext;

// The group of every listed player, from his database record, written into
// his slot before anything else hears of him; the administrators online
// recounted after every log batch.
class PlayerGroups final : public Subsystem, public PollListener, public LogListener, public PlayerRoles {
public:
    explicit PlayerGroups(SubsystemContext& context);

    void playerListed(const StatusLine& line) override;
    void batchFinished(bool wasHistory) override;
    bool isAdmin(const QString& guid) const override;

private:
    PlayerDatabase& db_;
    const GroupTable& groups_;
    SlotTable& slots_;
};

} // namespace zentravo
