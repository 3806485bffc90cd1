#pragma once

#include "core/Config.h"
#include "core/RunState.h"
#include "VirtualClock.h"
#include "link/CommandQueue.h"
#include "link/RconTransport.h"
#include "link/Reasons.h"
#include "logs/ActivityLog.h"
#include "players/SlotTable.h"

#include "RecordingSink.h"
#include "TestSupport.h"

namespace zentravo::test {

// The link without a server. The queue hands its lines to a recorder; the
// transport is there for the status requests the queue waits for.
struct QueueFixture {
    TestHome home;
    VirtualClock clock;
    Config config;
    RunState state;
    ActivityLog log{clock, config, state, home.logsPath()};
    RconTransport transport{clock, config, state, log};
    SlotTable slots{18};
    Reasons reasons;
    RecordingSink sink;
    CommandQueue queue{clock, state, transport.status(), sink, slots, reasons, log};

    QueueFixture()
    {
        config.ServerAddress = QStringLiteral("127.0.0.1");
        config.ServerPort = 9; // discard: nothing answers
        config.RconPassword = QStringLiteral("secret");
        state.GameRunning = true;
    }
    void occupy(int slot, const QString& guid, const QString& name = QStringLiteral("Player"))
    {
        slots[slot].Guid = guid;
        slots[slot].Name = name;
    }
    // Runs n queue ticks and returns what they sent.
    QStringList tick(int n = 1)
    {
        sink.sent.clear();
        for (int i = 0; i < n; ++i)
            queue.pump();
        return sink.sent;
    }
};

} // namespace zentravo::test
