/*
 * Queues a kick for any listed player whose name is the game's placeholder or holds one of a fixed
 * set of characters, each check switched by its own setting. playerListed runs once per status
 * line: it skips players still connecting, tests the name, and then looks through the command
 * queue for a removal already waiting for the same slot and guid. That lookup is what keeps a
 * player who is listed again before his kick goes out from being queued twice.
 */
#include "enforcement/NameChecks.h"

#include "core/Config.h"
#include "core/PlayerRef.h"
#include "core/SubsystemContext.h"
#include "link/CommandQueue.h"
#include "logs/ActivityLog.h"

namespace zentravo {

NameChecks::NameChecks(SubsystemContext& context)
    : config_(context.config), queue_(context.queue), log_(context.log)
{
}

bool NameChecks::isUnknownSoldier(QStringView name)
{
    // A prefix test, so a name that goes on after these letters, such as "Unknown Soldier2", is
    // caught as well.
    return name.startsWith(u"Unknown Soldier"); // exact letter case, as the game writes it
}

bool NameChecks::hasButtonGlyph(QStringView name)
{
    // One character from the list anywhere in the name is enough; an empty name returns false.
    for (const QChar c : name) {
        switch (c.unicode()) {
        case 0x00BD: case 0x00BC:
        case 0x00FD: case 0x00DD: // either letter case
        case 0x0001: case 0x0002: case 0x0003: case 0x0004: case 0x0005: case 0x0006:
        case 0x000E: case 0x000F:
        case 0x0010: case 0x0011: case 0x0012: case 0x0013:
        case 0x0014: case 0x0015: case 0x0016: case 0x0017:
            return true;
        default:
            break;
        }
    }
    return false;
}

bool NameChecks::removalWaiting(const PlayerRef& player) const
{
    // The target is compared with a PlayerRef built from the listed slot and guid, so a removal
    // waiting for someone else in the same slot does not hold this one back.
    for (const QueuedCommand& c : queue_.commands()) {
        if (c.kind == QueuedCommand::Kind::Removal && c.target == player)
            return true;
    }
    return false;
}

void NameChecks::playerListed(const StatusLine& line)
{
    if (!config_.AutokickUnknown && !config_.AutokickXbox)
        return;
    // A connecting player shows the placeholder name until his own arrives.
    if (line.rawPing == u"CNCT" || line.rawPing == u"999" || line.guid.isEmpty())
        return;
    const bool bad = (config_.AutokickUnknown && isUnknownSoldier(line.name))
        || (config_.AutokickXbox && hasButtonGlyph(line.name));
    if (!bad)
        return;
    const PlayerRef player{line.slot, line.guid};
    if (removalWaiting(player))
        return;
    queue_.enqueueGuarded(QueuedCommand{QueuedCommand::Kind::Removal,
                                        QStringLiteral("clientkick %1 Please change your name in Steam Settings\"")
                                            .arg(QString::number(line.slot)),
                                        player, Requester::program()});
    log_.report(Severity::Info,
                QStringLiteral("Removing player from slot %1 with invalid steam name").arg(QString::number(line.slot)));
}

} // namespace zentravo
