#pragma once

#include <QString>

namespace zentravo {

// The player-list request in flight, shared by the transport (which receives
// the reply) and the status poller (which starts requests and parses).
struct StatusState {
    bool StatusBusy = false;     // the command queue holds while set
    bool StatusAwaiting = false; // sent, no datagram yet
    int StatusTimeouts = 0;      // consecutive time-outs
    bool StatusSendLock = false; // a request went out less than 525 ms ago
    int StatusPackets = 0;       // datagrams received for this request
    QString StatusReply;         // cleaned text received so far
    bool StatusParsed = false;   // the parse of this reply has begun
};

} // namespace zentravo
