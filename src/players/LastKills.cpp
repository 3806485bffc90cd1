/*
 * Keeps one entry per slot 0..50, holding the victim's GUID, the attacker's name and the weapon
 * from the last kill line. It answers the "!lastkill" chat command privately from that entry. A
 * kill line fills the entry; a quit, a newly listed player in the slot or a new map empties it.
 */
#include "players/LastKills.h"

#include "core/ChatCommands.h"
#include "core/NumberText.h"
#include "core/SubsystemContext.h"
#include "core/WeaponNames.h"
#include "link/CommandQueue.h"

namespace zentravo {

namespace {

std::optional<int> slotOf(QStringView text)
{
    const auto slot = toInt16(text);
    // Text that is blank, not a number, or outside 0..50 (the 51 entries) gives nothing, so such a
    // kill or quit is ignored.
    if (!slot || *slot < 0 || *slot > 50 || text.trimmed().isEmpty())
        return std::nullopt;
    return slot;
}

} // namespace

LastKills::LastKills(SubsystemContext& context) : queue_(context.queue)
{
    context.commands.bind(CommandAction::LastKill, [this](const ChatCommand& c) { showLastKill(c); });
}

void LastKills::killReported(const CombatEvent& kill)
{
    const auto victim = slotOf(kill.victim.slotText);
    if (!victim)
        return;
    // Filed under the victim's slot and tagged with his GUID. An empty attacker name later reads
    // as a self-kill.
    entries_[*victim] = {kill.victim.guid.toString(), kill.attacker.name.toString(), kill.weapon.toString(), true};
}

void LastKills::playerLeft(const PresenceChange& change)
{
    if (const auto slot = slotOf(change.slotText))
        entries_[*slot] = {};
}

void LastKills::mapStarted(const MapStart&)
{
    entries_.fill({});
}

void LastKills::playerArrived(const StatusLine& line, bool)
{
    if (line.slot >= 0 && line.slot < Slots)
        entries_[line.slot] = {};
}

void LastKills::showLastKill(const ChatCommand& command)
{
    // at() checks the speaker's slot against the 51 entries.
    const Entry& entry = entries_.at(command.speaker.slot);
    // Only his own: a kill left for an earlier occupant of the slot is not his.
    if (!entry.known || entry.guid != command.speaker.guid) {
        queue_.sendPrivate(command.speaker, UnknownReply);
        return;
    }
    // The weapon text is put into words by killWeaponName only now, at the time he asks.
    queue_.sendPrivate(command.speaker, entry.attacker.isEmpty()
                                            ? QStringLiteral("^1You killed yourself last time")
                                            : QStringLiteral("^1You were last killed by ^2") + entry.attacker
                                                  + QStringLiteral(" ^1with a ^2") + killWeaponName(entry.weapon));
}

} // namespace zentravo
