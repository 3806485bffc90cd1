#pragma once

#include <QByteArray>

namespace zentravo {

// The player-list request in flight, shared by the transport (which receives
// the reply) and the status poller (which starts requests and parses).
struct StatusState {
    bool StatusBusy = false;     // the command queue holds while set
    bool StatusAwaiting = false; // sent, no datagram yet
    int StatusTimeouts = 0;      // consecutive time-outs without any answer
    bool StatusSendLock = false; // a request went out less than 525 ms ago
    int StatusPackets = 0;       // datagrams received for this request
    QByteArray StatusReply;      // the reply so far: datagram bodies joined, headers stripped
    bool StatusComplete = false; // the reply was handled (parsed, or deliberately not); later datagrams are ignored
    bool StatusSilenceReported = false; // the server was reported silent and has not answered since
};

} // namespace zentravo
