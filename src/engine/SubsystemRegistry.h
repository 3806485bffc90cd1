#pragma once

#include "core/Subsystem.h"

#include <memory>
#include <vector>

namespace zentravo {

class LogListener;
class LogParser;
class PollListener;
class StatusPoller;

// Owns the subsystems and enlists each, in the order added, with every
// event source whose listener interface it implements.
class SubsystemRegistry {
public:
    SubsystemRegistry(LogParser& parser, StatusPoller& poller);
    ~SubsystemRegistry();

    template <class T>
    T& add(std::unique_ptr<T> subsystem)
    {
        T& added = *subsystem;
        enlist(std::move(subsystem));
        return added;
    }

    const std::vector<std::unique_ptr<Subsystem>>& all() const { return subsystems_; }

    void settingsApplied();
    void started();
    void scheduleTick();
    void shuttingDown();

private:
    void enlist(std::unique_ptr<Subsystem> subsystem);

    LogParser& parser_;
    StatusPoller& poller_;
    std::vector<std::unique_ptr<Subsystem>> subsystems_;
};

} // namespace zentravo
