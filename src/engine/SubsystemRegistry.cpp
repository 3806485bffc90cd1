#include "engine/SubsystemRegistry.h"

#include "core/LogListener.h"
#include "core/PollListener.h"
#include "logfeed/LogParser.h"
#include "players/StatusPoller.h"

namespace zentravo {

SubsystemRegistry::SubsystemRegistry(LogParser& parser, StatusPoller& poller) : parser_(parser), poller_(poller) {}

SubsystemRegistry::~SubsystemRegistry() = default;

void SubsystemRegistry::enlist(std::unique_ptr<Subsystem> subsystem)
{
    if (auto* listener = dynamic_cast<LogListener*>(subsystem.get()))
        parser_.addListener(listener);
    if (auto* listener = dynamic_cast<PollListener*>(subsystem.get()))
        poller_.addListener(listener);
    subsystems_.push_back(std::move(subsystem));
}

void SubsystemRegistry::settingsApplied()
{
    for (const auto& subsystem : subsystems_)
        subsystem->settingsApplied();
}

void SubsystemRegistry::started()
{
    for (const auto& subsystem : subsystems_)
        subsystem->started();
}

void SubsystemRegistry::scheduleTick()
{
    for (const auto& subsystem : subsystems_)
        subsystem->scheduleTick();
}

void SubsystemRegistry::shuttingDown()
{
    for (const auto& subsystem : subsystems_)
        subsystem->shuttingDown();
}

} // namespace zentravo
