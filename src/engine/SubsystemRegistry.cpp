/*
 * Keeps the subsystems in registration order and hands the engine's lifecycle calls to them in
 * that order. On enlisting, a subsystem is also added as a listener to the log parser and to the
 * status poller if it implements their listener interfaces, so one object may hear both.
 */
#include "engine/SubsystemRegistry.h"

#include "core/LogListener.h"
#include "core/PollListener.h"
#include "logfeed/LogParser.h"
#include "players/StatusPoller.h"

namespace zentravo {

SubsystemRegistry::SubsystemRegistry(LogParser& parser, StatusPoller& poller) : parser_(parser), poller_(poller) {}

SubsystemRegistry::~SubsystemRegistry() = default;

void SubsystemRegistry::enlist(Subsystem& subsystem)
{
    if (auto* listener = dynamic_cast<LogListener*>(&subsystem))
        parser_.addListener(listener);
    if (auto* listener = dynamic_cast<PollListener*>(&subsystem))
        poller_.addListener(listener);
    order_.push_back(&subsystem);
}

void SubsystemRegistry::settingsApplied()
{
    for (Subsystem* subsystem : order_)
        subsystem->settingsApplied();
}

void SubsystemRegistry::started()
{
    for (Subsystem* subsystem : order_)
        subsystem->started();
}

void SubsystemRegistry::scheduleTick()
{
    for (Subsystem* subsystem : order_)
        subsystem->scheduleTick();
}

void SubsystemRegistry::shuttingDown()
{
    for (Subsystem* subsystem : order_)
        subsystem->shuttingDown();
}

} // namespace zentravo
