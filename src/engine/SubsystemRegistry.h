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
        enlist(added);
        owned_.push_back(std::move(subsystem));
        return added;
    }
    // A subsystem the engine's parts own themselves (the chat commands).
    void add(Subsystem& shared) { enlist(shared); }

    // The first registered subsystem of type T; nullptr when there is none.
    template <class T>
    T* find() const
    {
        for (Subsystem* subsystem : order_) {
            if (auto* found = dynamic_cast<T*>(subsystem))
                return found;
        }
        return nullptr;
    }

    void settingsApplied();
    void started();
    void scheduleTick();
    void shuttingDown();

private:
    void enlist(Subsystem& subsystem);

    LogParser& parser_;
    StatusPoller& poller_;
    std::vector<Subsystem*> order_; // as registered: the order every event reaches them
    std::vector<std::unique_ptr<Subsystem>> owned_;
};

} // namespace zentravo
