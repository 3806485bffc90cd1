#pragma once

#include "link/CommandQueue.h"

#include <QStringList>

namespace zentravo::test {

// Every queued line in order: "kick ", "msg " or "other " and its text, then
// " -> slot/guid" when it is bound to a player and, when asked for,
// " (not the program's)" for a line sent on someone's behalf.
inline QStringList queuedLines(const CommandQueue& queue, bool markRequester = true)
{
    QStringList out;
    for (const QueuedCommand& c : queue.commands()) {
        QString shown = (c.kind == QueuedCommand::Kind::Removal   ? QStringLiteral("kick ")
                             : c.kind == QueuedCommand::Kind::Message ? QStringLiteral("msg ")
                                                                       : QStringLiteral("other "))
            + c.text;
        if (c.target)
            shown += QStringLiteral(" -> %1/%2").arg(QString::number(c.target->slot), c.target->guid);
        if (markRequester && c.requester != Requester::program())
            shown += QStringLiteral(" (not the program's)");
        out << shown;
    }
    return out;
}

} // namespace zentravo::test
