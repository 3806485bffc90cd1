#include "engine/EngineParts.h"

#include "players/PlayerArrivals.h"

namespace zentravo {

void registerSubsystems(EngineParts& parts)
{
    SubsystemContext& context = parts.context;
    SubsystemRegistry& registry = parts.registry;
    // Who is in a slot first, then what is recorded of him.
    registry.add(std::make_unique<PlayerArrivals>(context));
}

} // namespace zentravo
