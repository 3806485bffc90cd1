#pragma once

#include <QString>

namespace zentravo {

// Where the command queue hands each line it lets out: the RCON transport
// in the program, a recorder in tests.
class CommandSink {
public:
    virtual ~CommandSink() = default;
    virtual void sendCommand(const QString& command) = 0;
};

} // namespace zentravo
