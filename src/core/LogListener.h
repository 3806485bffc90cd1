#pragma once

#include "core/LogEvents.h"

namespace zentravo {

// Hears what the game log says, batch by batch. Every method has an empty
// default, so a listener overrides only what it needs. The parser calls its
// listeners in the order they were added; the first batch after start-up is
// history and reaches only batchStarted and batchFinished.
class LogListener {
public:
    virtual ~LogListener() = default;

    virtual void batchStarted() {}
    virtual void chatReceived(const ChatMessage&) {}
    virtual void playerJoined(const PresenceChange&) {}
    virtual void playerLeft(const PresenceChange&) {}
    virtual void killReported(const CombatEvent&) {}
    virtual void damageReported(const CombatEvent&) {}
    virtual void mapEnded() {}
    virtual void mapStarted(const MapStart&) {}
    virtual void gameShutDown() {}
    // wasHistory: this was the first batch after start-up.
    virtual void batchFinished(bool wasHistory) { (void)wasHistory; }
};

} // namespace zentravo
