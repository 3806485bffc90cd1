#pragma once

#include "core/Config.h"
#include "core/RunState.h"
#include "VirtualClock.h"
#include "link/CommandQueue.h"
#include "link/RconTransport.h"
#include "link/Reasons.h"
#include "logs/ActivityLog.h"
#include "players/SlotTable.h"

#include "TestSupport.h"

namespace zentravo::test {

// The link without a server: what leaves is read back from the console,
// where every command sent is recorded as "]" and the command.
struct QueueFixture {
    TestHome home;
    VirtualClock clock;
    Config config;
    RunState state;
    ActivityLog log{clock, config, state, home.logsPath()};
    RconTransport transport{clock, config, state, log};
    SlotTable slots{18};
    Reasons reasons;
    CommandQueue queue{clock, state, transport.status(), transport, slots, reasons, log};
    QStringList sent;

    QueueFixture()
    {
        config.ServerAddress = QStringLiteral("127.0.0.1");
        config.ServerPort = 9; // discard: nothing answers
        config.RconPassword = QStringLiteral("secret");
        state.GameRunning = true;
        QObject::connect(&log.consoleView(), &LogView::lineAppended, [this](const LogLine& line) {
            const QString text = line.text();
            const qsizetype at = text.indexOf(QStringLiteral(": ]"));
            if (at >= 0)
                sent << text.mid(at + 3);
        });
    }
    void occupy(int slot, const QString& guid, const QString& name = QStringLiteral("Player"))
    {
        slots[slot].Guid = guid;
        slots[slot].Name = name;
    }
    // Runs n queue ticks and returns what they sent.
    QStringList tick(int n = 1)
    {
        sent.clear();
        for (int i = 0; i < n; ++i)
            queue.pump();
        return sent;
    }
};

} // namespace zentravo::test
