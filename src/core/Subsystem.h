#pragma once

namespace zentravo {

// A part of the program that takes part in the engine's life: it reads its
// own settings when they are (re)loaded, joins the start-up, ticks with the
// one-second schedule and lets go at shut-down. Empty defaults throughout.
class Subsystem {
public:
    virtual ~Subsystem() = default;

    virtual void settingsApplied() {}
    virtual void started() {}
    virtual void scheduleTick() {}
    virtual void shuttingDown() {}
};

} // namespace zentravo
