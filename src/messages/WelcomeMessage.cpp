/*
 * Builds and delivers greetings across a status poll: pollStarted clears the arrivals,
 * playerArrived records each new player's slot, guid, name and group, and pollFinished composes
 * their greetings into per-slot holders, then sends any held greeting whose player is still in
 * that slot with a settled ping. The holders outlive the poll, so a greeting waits through later
 * replies until it is sent or its player is gone. preview and compose serve the editor page on
 * their own paths.
 */
#include "messages/WelcomeMessage.h"

#include "core/AnnounceModes.h"
#include "core/Config.h"
#include "core/Prompts.h"
#include "core/SubsystemContext.h"
#include "link/CommandQueue.h"
#include "link/RconText.h"
#include "permissions/GroupTable.h"
#include "players/SlotTable.h"

namespace zentravo {

const QString WelcomeMessage::DefaultTemplate = QStringLiteral("^2Welcome <return> ^1<group> ^7<player> ^2to <server>");

WelcomeMessage::WelcomeMessage(SubsystemContext& context)
    : config_(context.config), slots_(context.slots), groups_(context.groups), queue_(context.queue),
      prompts_(context.prompts)
{
}

// With the default template, player Ann and server Srv: a returning player in the default group
// gets "^2Welcome back ^1^7Ann ^2to Srv"; one in group Admin gets "^2Welcome ^1Admin ^7Ann ^2to
// Srv", with "<return> " removed along with its blank.
QString WelcomeMessage::compose(QString text, const QString& name, const QString& group, const QString& defaultGroup,
                                const QString& serverName, bool newPlayer)
{
    // In the order the page explains the place-holders.
    text.replace(QStringLiteral("<player>"), name);
    text.replace(QStringLiteral("<server>"), serverName);
    const bool isDefault = group == defaultGroup;
    if (!isDefault) {
        text.replace(QStringLiteral("<group>"), group);
    } else {
        text.remove(QStringLiteral("<group> "));
        text.remove(QStringLiteral("<group>"));
    }
    if (isDefault && !newPlayer) {
        text.replace(QStringLiteral("<return>"), QStringLiteral("back"));
    } else {
        text.remove(QStringLiteral("<return> "));
        text.remove(QStringLiteral("<return>"));
    }
    return text;
}

QString WelcomeMessage::held(int slot) const
{
    // An out-of-range slot reads as no greeting rather than indexing past the array.
    return slot >= 0 && slot < Slots ? held_[slot].text : QString();
}

void WelcomeMessage::dropHeld()
{
    held_.fill({});
}

QString WelcomeMessage::defaultGroupName() const
{
    return groups_.entry(groups_.DefaultGroup()).Name;
}

void WelcomeMessage::settingsApplied()
{
    // Only an on-to-off change drops held greetings; a reload that leaves the switch on keeps
    // them.
    if (switchOn_ && !config_.WelcomeM)
        dropHeld();
    switchOn_ = config_.WelcomeM;
}

void WelcomeMessage::pollStarted()
{
    arrivals_.clear();
}

void WelcomeMessage::playerArrived(const StatusLine& line, bool firstVisit)
{
    if (line.slot < 0 || line.slot >= Slots)
        return;
    // His group was read into the slot before arrivals are announced.
    const QString group = slots_[line.slot].Group;
    // A slot with no group read yet is greeted as the default group, which later makes compose
    // remove "<group>".
    arrivals_.append({line.slot, line.guid, line.name, group.isEmpty() ? defaultGroupName() : group, firstVisit});
}

void WelcomeMessage::pollFinished()
{
    // Greetings are composed only while the server records the game (its
    // democlient listed); whether it is, the whole reply tells.
    if (slots_.DemoClientPresent) {
        const QString defaultGroup = defaultGroupName();
        for (const Arrival& a : std::as_const(arrivals_)) {
            const QString text = compose(config_.WelcomeMessage, a.name, a.group, defaultGroup, config_.ServerName, a.isNew);
            held_[a.slot] = {a.guid, rconSafe(text)};
        }
    }
    arrivals_.clear();

    // Held greetings are still checked when not sending, so those whose player left are cleared
    // either way.
    const bool sending = slots_.DemoClientPresent && config_.WelcomeM;
    for (int slot = 0; slot < Slots; ++slot) {
        Greeting& greeting = held_[slot];
        if (greeting.text.isEmpty())
            continue;
        const PlayerSlot& s = slots_[slot];
        if (s.StatusSlot != slot || s.Guid != greeting.guid) {
            greeting = {}; // he left, or someone else holds the slot now
            continue;
        }
        if (!sending || s.Ping == u"999")
            continue; // still connecting: his greeting waits
        send(slot, greeting);
        greeting = {};
    }
}

void WelcomeMessage::send(int slot, const Greeting& greeting)
{
    // Any announcement mode other than Public is told to the slot.
    const AnnounceModes modes = AnnounceModes::fromValues(config_.PMSettings);
    const QString line = modes.of(AnnounceKind::Welcome) == Announcement::Public
        ? QStringLiteral("say ") + greeting.text
        : QStringLiteral("tell %1 ").arg(slot) + greeting.text;
    queue_.enqueueGuarded(
        QueuedCommand{QueuedCommand::Kind::Message, line, PlayerRef{slot, greeting.guid}, Requester::program()});
}

void WelcomeMessage::preview(const QString& text)
{
    int slot = 1;
    // Slot 0 is never previewed; the search takes the first named slot whose status line is its
    // own.
    while (slot < SlotTable::Slots && (slots_[slot].Name.isEmpty() || slots_[slot].StatusSlot != slot))
        ++slot;
    if (slot == SlotTable::Slots) {
        prompts_.error(QStringLiteral("Welcome Message"), QStringLiteral("Please enter the server to preview the results!"));
        return;
    }
    const PlayerSlot& s = slots_[slot];
    // Unlike compose, every place-holder is filled whatever the group, and "<return>" is removed
    // without its blank.
    QString filled = text;
    filled.replace(QStringLiteral("<group>"), s.Group);
    filled.replace(QStringLiteral("<player>"), s.Name);
    filled.replace(QStringLiteral("<server>"), config_.ServerName);
    filled.remove(QStringLiteral("<return>"));
    queue_.sendPublic(filled);
}

} // namespace zentravo
