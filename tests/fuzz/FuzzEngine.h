#pragma once

// The program's parts wired as the program wires them, on virtual time, for
// the targets that feed the whole engine: three players seated (Rook is an
// Owner, so every chat command is open to him), the log live, and the
// server on a loopback port where nothing answers.

#include "ChatFixture.h"
#include "FuzzCheck.h"

#include <QCoreApplication>

#include <cstdlib>

namespace zentravo::fuzz {

inline void startApplication(int* argc, char*** argv)
{
    qputenv("QT_LOGGING_RULES", "*.debug=false;*.warning=false");
    static QCoreApplication app(*argc, *argv);
}

struct FuzzEngine : test::ChatFixture {
    FuzzEngine()
    {
        parts.config.ServerPort = 9; // discard: nothing on 127.0.0.1 answers
        record(test::Rook, QStringLiteral("Owner"));
        record(test::Viper, QStringLiteral("Member"));
    }

    // Every queued line: one RCON line (no line end or NUL that would start
    // another), bound to a slot the table has; with seatedOnly, to one of the
    // seated players as they sit.
    void checkQueue(bool seatedOnly) const
    {
        for (const QueuedCommand& command : parts.queue.commands()) {
            const QString& text = command.text;
            check(!text.contains(u'\r') && !text.contains(u'\n') && !text.contains(QChar(0)),
                  "a queued line is one line", text);
            if (!command.target)
                continue;
            const int slot = command.target->slot;
            check(SlotTable::isSlot(slot), "a queued line is bound to a slot", text);
            if (seatedOnly)
                check(parts.slots[slot].Guid == command.target->guid, "bound to the player in that slot", text);
        }
    }
};

} // namespace zentravo::fuzz
