/*
 * Sends the operator's rule list, one queued rule line per entry, when the Rules chat command
 * fires or sendRules is called directly, and passes the rule count to the queue on each settings
 * apply. The list is read from the shared configuration at send time, so a saved list applies to
 * the next request.
 */
#include "messages/Rules.h"

#include "core/ChatCommands.h"
#include "core/Config.h"
#include "core/SubsystemContext.h"
#include "link/CommandQueue.h"
#include "link/RconText.h"
#include "core/AnnounceModes.h"

namespace zentravo {

Rules::Rules(SubsystemContext& context) : config_(context.config), queue_(context.queue)
{
    context.commands.bind(CommandAction::Rules, [this](const ChatCommand& c) { sendRules(c.speaker); });
}

void Rules::settingsApplied()
{
    // The queue paces rule lines by how many the list holds.
    queue_.setRuleCount(static_cast<int>(config_.RulesList.size()));
}

void Rules::sendRules(const ReplyTarget& asker)
{
    // Rules are told privately only when a player in game asked and the Rules announcement is
    // Private; slot 0 always gets the public say.
    const bool toAsker = asker.slot != 0
        && AnnounceModes::fromValues(config_.PMSettings).of(AnnounceKind::Rules) == Announcement::Private;
    const Requester requester = asker.slot != 0 ? Requester::of(asker) : Requester::program();
    for (const QString& rule : config_.RulesList) {
        if (rule.isEmpty())
            break; // an empty line ends the rules
        const QString line = rconSafe(rule);
        if (toAsker) {
            queue_.append({QueuedCommand::Kind::RuleLine, QStringLiteral("tell %1 ^1PM: ^7%2").arg(asker.slot).arg(line),
                           asker, requester});
        } else {
            queue_.append({QueuedCommand::Kind::RuleLine, QStringLiteral("say ") + line, std::nullopt, requester});
        }
    }
}

} // namespace zentravo
