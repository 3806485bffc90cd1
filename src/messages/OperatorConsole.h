#pragma once

#include <QString>

namespace zentravo {

class ActivityLog;
class CommandQueue;
class Rules;

// What the operator types by hand: a line said in game from under the chat
// view, and a server command from under the console. Both leave through the
// command queue like every other line.
class OperatorConsole {
public:
    OperatorConsole(CommandQueue& queue, ActivityLog& log, Rules& rules);

    // Said publicly after every waiting line; shown in the chat view at once
    // and kept in the chat archive. Nothing for a line that is empty once
    // cleaned.
    void say(const QString& text);
    // "rules" in any letter case sends the rules publicly; anything else goes
    // to the server ahead of every waiting line. Nothing for an empty line.
    void send(const QString& command);

    // The chat view's mark of a line the operator said.
    static inline const QString SpeakerMark = QStringLiteral("Console: ");

private:
    CommandQueue& queue_;
    ActivityLog& log_;
    Rules& rules_;
};

} // namespace zentravo
