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
    // The last line was handled and the counts are up to date.
    virtual void pollFinished() {}
};

} // namespace zentravo
