#pragma once

// The engine against the simulated game server and log host on loopback.
// Engine and server time are both virtual; only socket I/O runs for real.

#include "core/Installation.h"
#include "engine/Engine.h"
#include "players/PlayerDatabase.h"
#include "VirtualClock.h"
#include "gamesim/GameSimFixture.h"

#include "TestSupport.h"

#include <QTest>

#include <memory>

namespace zentravo::test {

struct LiveServer {
    gamesim::GameSimFixture server;
    TestHome home;
    VirtualClock clock;
    ScriptedPrompts prompts;
    std::unique_ptr<Engine> engine;
    int rook = -1; // set by startWithOwner()

    // logPath: the log URL's path when not the simulator's own.
    explicit LiveServer(const QString& logPath = QString(), const QString& name = QStringLiteral("Live Test"))
    {
        ServerBlockRequest block;
        block.home = home.path();
        block.host = QStringLiteral("127.0.0.1");
        block.port = server.sim().rconPort();
        block.password = QString::fromLatin1(server.sim().password());
        block.logUrl = QStringLiteral("http://127.0.0.1") +
                       (logPath.isEmpty() ? QString::fromLatin1(server.sim().logPath()) : logPath);
        block.slots = 18;
        block.name = name;
        QString error;
        writeServerBlock(block, &error);
        engine = std::make_unique<Engine>(clock, prompts, home.path());
        engine->setLogHost(QStringLiteral("127.0.0.1"), server.sim().httpPort());
    }

    // Moves both clocks on in small steps, letting the sockets deliver.
    void run(qint64 ms)
    {
        for (qint64 t = 0; t < ms; t += 50) {
            clock.advance(50);
            server.sim().advance(50);
            QTest::qWait(1);
        }
    }
    int join(const QByteArray& name, const QByteArray& guid)
    {
        gamesim::PlayerSetup setup;
        setup.name = name;
        setup.guid = guid;
        setup.ping = 50;
        return server.sim().joinPlayer(setup);
    }
    // Every command the server received, in order, status polls included.
    QStringList received()
    {
        QStringList commands;
        for (const auto& command : server.sim().receivedCommands())
            commands << QString::fromLatin1(command.text);
        return commands;
    }
    // What the server received since the last call, status polls left out.
    QStringList takeReceived()
    {
        QStringList commands = received();
        commands.removeAll(QStringLiteral("teamstatus"));
        server.sim().clearReceivedCommands();
        return commands;
    }
    // Started, with Rook in game as an Owner, and nothing received yet.
    bool startWithOwner()
    {
        rook = join("Rook", "8326146");
        engine->start();
        run(5000);
        PlayerDatabase& db = engine->database();
        if (!db.setGroup(db.findPlayerId(QStringLiteral("8326146")), QStringLiteral("0")))
            return false;
        run(2000);
        server.sim().clearReceivedCommands();
        return true;
    }
};

} // namespace zentravo::test
