#include "engine/EngineParts.h"

#include "enforcement/LanguageFilter.h"
#include "enforcement/NameChecks.h"
#include "enforcement/PingKicker.h"
#include "enforcement/ReservedSlot.h"
#include "enforcement/SecondChance.h"
#include "enforcement/WeaponRestrictions.h"
#include "logs/ChatArchive.h"
#include "logs/KillFeed.h"
#include "maps/AutoPlaylist.h"
#include "maps/NextMap.h"
#include "maps/Playlists.h"
#include "messages/Rules.h"
#include "messages/TimedMessages.h"
#include "messages/WelcomeMessage.h"
#include "permissions/BuiltInCommands.h"
#include "permissions/GroupAssignment.h"
#include "permissions/Moderation.h"
#include "permissions/OfflineBan.h"
#include "permissions/PlayerGroups.h"
#include "players/KillCounter.h"
#include "players/LastKills.h"
#include "players/PlayerArrivals.h"
#include "players/PresenceTracker.h"
#include "players/Ranks.h"

namespace zentravo {

void registerSubsystems(EngineParts& parts)
{
    SubsystemContext& context = parts.context;
    SubsystemRegistry& registry = parts.registry;
    // A listed player's group first: what follows reads it from his slot.
    PlayerGroups& playerGroups = registry.add(std::make_unique<PlayerGroups>(context));
    // A chat line is shown and archived before anything acts on it.
    registry.add(std::make_unique<ChatArchive>(context.log, playerGroups));
    registry.add(std::make_unique<KillFeed>(context.log));
    // Then chat commands run; the parts below bind the commands they answer.
    registry.add(parts.commands);
    registry.add(std::make_unique<BuiltInCommands>(context));
    GroupAssignment& assignment = registry.add(std::make_unique<GroupAssignment>(context, parts.lookup));
    registry.add(std::make_unique<Moderation>(context, parts.lookup, assignment));
    registry.add(std::make_unique<LanguageFilter>(context, assignment));
    registry.add(std::make_unique<PlayerArrivals>(context, parts.poller));
    registry.add(std::make_unique<OfflineBan>(context));
    registry.add(std::make_unique<NameChecks>(context));
    registry.add(std::make_unique<PingKicker>(context));
    registry.add(std::make_unique<ReservedSlot>(context));
    registry.add(std::make_unique<WelcomeMessage>(context));
    registry.add(std::make_unique<LastKills>(context));
    registry.add(std::make_unique<KillCounter>(context));
    registry.add(std::make_unique<Ranks>(context));
    // The weapon rule shares Second Chance's warnings: one count, one warning per batch.
    SecondChance& secondChance = registry.add(std::make_unique<SecondChance>(context));
    registry.add(std::make_unique<WeaponRestrictions>(context, secondChance.warnings()));
    registry.add(std::make_unique<TimedMessages>(context));
    registry.add(std::make_unique<Rules>(context));
    // The next map first: the playlists' map start asks it whether the forced map was reached.
    NextMap& nextMap = registry.add(std::make_unique<NextMap>(context, parts.settings));
    Playlists& playlists = registry.add(std::make_unique<Playlists>(context, parts.settings, nextMap));
    // The cycle hears a map start after the map and the playlist have taken it in.
    registry.add(std::make_unique<AutoPlaylist>(context, parts.config, parts.settings, nextMap, playlists));
    // Clears PlayerListChanged when a batch ends: whoever reads it then is added above.
    registry.add(std::make_unique<PresenceTracker>(context));
}

} // namespace zentravo
