#include "enforcement/PingKicker.h"

#include "core/Clock.h"
#include "core/Config.h"
#include "core/NumberText.h"
#include "core/SubsystemContext.h"
#include "link/CommandQueue.h"
#include "link/RconText.h"
#include "logs/ActivityLog.h"

namespace zentravo {

PingKicker::PingKicker(SubsystemContext& context)
    : clock_(context.clock), config_(context.config), queue_(context.queue), log_(context.log)
{
}

void PingKicker::playerArrived(const StatusLine& line, bool)
{
    if (isSlot(line.slot))
        entries_[line.slot] = {line.guid, 0, -1};
}

void PingKicker::playerListed(const StatusLine& line)
{
    const int maxPing = config_.MaxPing;
    if (maxPing <= 0 || !isSlot(line.slot) || line.guid.isEmpty())
        return;
    Entry& entry = entries_[line.slot];
    // Counters belong to one player: whoever else sits here starts afresh,
    // even when no arrival was announced for him (the first reply after start-up).
    if (entry.guid != line.guid)
        entry = {line.guid, 0, -1};

    // "999" is shown while a player connects; "0" and "-1" are no measurement.
    if (line.ping == u"999" || line.ping == u"0" || line.ping == u"-1")
        return;
    const std::optional<int> ping = toInt32(line.ping);
    if (!ping || *ping <= maxPing)
        return;

    // At most once per clock minute for a slot.
    const qint64 minute = clock_.nowMs() / 60000;
    if (entry.actedMinute == minute)
        return;
    entry.actedMinute = minute;

    const int limit = config_.MaxPingWarns;
    if (limit > 0) {
        const int count = ++entry.warnings;
        if (count <= limit) {
            warn(line, count);
            return;
        }
    }
    // The count is kept: a player who stays is kicked again next minute.
    kick(line);
}

void PingKicker::warn(const StatusLine& line, int count)
{
    const QString slot = QString::number(line.slot);
    const QString limit = QString::number(config_.MaxPingWarns);
    log_.report(Severity::Info, QStringLiteral("Warning %1 for high ping of %2 on slot %3 [Warn %4/%5]")
                                    .arg(line.name, line.ping, slot, QString::number(count), limit));
    // One arg() call: a "%1" in a player's name is not a placeholder.
    const QString text = QStringLiteral("tell %1 ^2PM: ^1Warning ^2%2, ^1Reason: ^2Your ping is too high! Max ping on the "
                                        "server is %3 [Warning ^1%4 ^2of %5]")
                             .arg(QString::number(line.slot), rconSafe(line.name), QString::number(config_.MaxPing),
                                  QString::number(count), limit);
    queue_.enqueueGuarded(QueuedCommand{QueuedCommand::Kind::Message, text, PlayerRef{line.slot, line.guid},
                                        Requester::program()});
}

void PingKicker::kick(const StatusLine& line)
{
    log_.report(Severity::Info,
                QStringLiteral("Kicking %1 for high ping of %2 on slot %3").arg(line.name, line.ping, QString::number(line.slot)));
    const QString text = QStringLiteral("clientkick %1 Your ping is too high! Max ping on this server is %2\"")
                             .arg(QString::number(line.slot), QString::number(config_.MaxPing));
    queue_.enqueueGuarded(QueuedCommand{QueuedCommand::Kind::Removal, text, PlayerRef{line.slot, line.guid},
                                        Requester::program()});
}

} // namespace zentravo
