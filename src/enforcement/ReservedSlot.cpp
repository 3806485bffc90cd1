#include "enforcement/ReservedSlot.h"

#include "core/ChatCommands.h"
#include "core/NumberText.h"
#include "core/SubsystemContext.h"
#include "link/CommandQueue.h"
#include "logs/ActivityLog.h"
#include "permissions/GroupTable.h"
#include "players/SlotTable.h"

#include <algorithm>

namespace zentravo {

ReservedSlot::ReservedSlot(SubsystemContext& context)
    : slots_(context.slots), groups_(context.groups), queue_(context.queue), log_(context.log)
{
    // No reply either way: the server log tells the operator what happened.
    context.commands.bind(CommandAction::ReservedSlot, [this](const ChatCommand& command) {
        joinReserve(Requester::of(command.speaker));
    });
}

std::optional<int> ReservedSlot::candidate() const
{
    const QString defaultGroup = groups_.entry(groups_.DefaultGroup()).Name;
    const QString owner = groups_.entry(GroupTable::OwnerGroup).Name;
    // Even when the operator made the Owner group the default, an Owner stays.
    if (defaultGroup.isEmpty() || defaultGroup == owner)
        return std::nullopt;
    const int last = std::min(slots_.maxClients(), SlotTable::Slots - 1);
    std::optional<int> chosen;
    int lowest = 0;
    for (int slot = 1; slot <= last; ++slot) {
        const PlayerSlot& s = slots_[slot];
        if (s.StatusSlot != slot || s.Guid.isEmpty() || s.Group != defaultGroup)
            continue;
        // A score that does not read as a number says nothing about the player.
        const std::optional<int> score = toInt32(s.Score);
        if (!score)
            continue;
        // On equal scores the higher slot is taken.
        if (!chosen || *score <= lowest) {
            chosen = slot;
            lowest = *score;
        }
    }
    return chosen;
}

void ReservedSlot::joinReserve(const Requester& asker)
{
    const std::optional<int> slot = candidate();
    if (!slot) {
        slots_.recountPlayers(groups_.entry(groups_.DefaultGroup()).Name);
        log_.report(Severity::Info, QStringLiteral("Sorry no slots are available"));
        return;
    }
    const PlayerSlot& s = slots_[*slot];
    log_.report(Severity::Info, QStringLiteral("Opening a reserved slot - kicking %1 [Slot %2] ")
                                    .arg(s.Name, QString::number(*slot)));
    queue_.enqueueGuarded(QueuedCommand{QueuedCommand::Kind::Removal,
                                        QStringLiteral("clientkick %1 Reserved Slot\"").arg(QString::number(*slot)),
                                        PlayerRef{*slot, s.Guid}, asker});
}

} // namespace zentravo
