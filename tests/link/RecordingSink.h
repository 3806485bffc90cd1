#pragma once

#include "link/CommandSink.h"
#include "link/QueuedCommand.h"

#include <QStringList>
#include <QTest>

namespace zentravo {

// Queued commands in failure messages: kind, text, bound player, who asked.
inline char* toString(const QueuedCommand& command)
{
    static const char* const kinds[] = {"command", "variable", "message", "rule", "removal"};
    static const char* const requesters[] = {"program", "operator", "player"};
    QString text = QStringLiteral("%1 \"%2\"").arg(QLatin1String(kinds[int(command.kind)]), command.text);
    if (command.target)
        text += QStringLiteral(" for %1/%2").arg(command.target->slot).arg(command.target->guid);
    text += QStringLiteral(" by %1").arg(QLatin1String(requesters[int(command.requester.kind)]));
    if (command.requester.kind == Requester::Kind::Player)
        text += QStringLiteral(" %1/%2").arg(command.requester.player.slot).arg(command.requester.player.guid);
    return QTest::toString(text);
}

namespace test {

// Takes the place of the RCON transport: keeps every line the queue lets out.
struct RecordingSink : CommandSink {
    QStringList sent;
    void sendCommand(const QString& command) override { sent << command; }
};

} // namespace test
} // namespace zentravo
