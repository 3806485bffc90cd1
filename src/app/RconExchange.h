#pragma once

#include <QString>

namespace zentravo {

class Clock;

// One RCON command sent from a command-line tool, and the server's answer.
struct RconAnswer {
    enum class Result {
        Answered,   // reply holds the server's text
        Refused,    // the server rejected the RCON password
        NoAnswer,   // nothing came back in time
        SendFailed, // the datagram could not be sent (error says why)
    };
    Result result = Result::NoAnswer;
    QString reply; // the reply's lines without the header, joined by "\n", trimmed
    QString error;
};

// Sends the command to host:port as one request datagram and waits, on the
// calling thread's event loop, for the first reply from that server or until
// timeoutMs have passed on the clock.
RconAnswer exchangeRcon(Clock& clock, const QString& host, int port, const QString& password, const QString& command,
                        int timeoutMs);

} // namespace zentravo
