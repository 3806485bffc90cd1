#pragma once

#include "core/PollEvents.h"

namespace zentravo {

// Hears each status poll as it is parsed. Every method has an empty default;
// the poller calls its listeners in the order they were added.
class PollListener {
public:
    virtual ~PollListener() = default;

    // The slot table was cleared for a fresh reply.
    virtual void pollStarted() {}
    // One player line, after its slot in the table was filled.
    virtual void playerListed(const StatusLine&) {}
    // A new occupant of the line's slot (not one the tool found there at
    // start-up); firstVisit: he was never seen before. Rules that count per
    // player start afresh for him.
    virtual void playerArrived(const StatusLine&, bool firstVisit) { (void)firstVisit; }
    // The last line was handled and the counts are up to date.
    virtual void pollFinished() {}
};

} // namespace zentravo
