#pragma once

// Test helper: an in-process GameSim on free loopback ports with a manual
// clock, plus blocking RCON and HTTP round trips that spin the event loop
// (the server runs on the same thread, so a plain blocking read would starve
// it).
//
//   GameSimFixture server;            // started in the constructor
//   QVERIFY(server.ok());
//   auto reply = server.rcon("teamstatus");
//   server.sim().advance(60'000);     // a minute of game time, instantly

#include "gamesim/GameSim.h"
#include "gamesim/RconServer.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QHostAddress>
#include <QNetworkDatagram>
#include <QTcpSocket>
#include <QTimer>
#include <QUdpSocket>

namespace zentravo::gamesim {

class GameSimFixture {
public:
    // Fixed start time and seed, manual clock, no bots.
    static Options testOptions()
    {
        Options o;
        o.manualClock = true;
        o.startTimeMs = 1765432100000;
        o.seed = 7;
        o.mapSeconds = 600;
        return o;
    }

    explicit GameSimFixture(const Options& options = testOptions())
        : m_sim(options)
    {
        m_ok = m_sim.start(&m_error);
    }

    bool ok() const { return m_ok; }
    QString error() const { return m_error; }
    GameSim& sim() { return m_sim; }

    struct RconReply {
        QList<QByteArray> datagrams;
        // The reply bodies joined, each datagram's header removed.
        QByteArray text() const
        {
            QByteArray all;
            for (const QByteArray& d : datagrams)
                all += d.mid(rconReplyHeader().size());
            return all;
        }
    };

    static QByteArray rconRequest(const QByteArray& password, const QByteArray& command)
    {
        return QByteArray("\xff\xff\xff\xff\x00", 5) + password + ' ' + command;
    }

    // Sends one raw datagram and collects the answer until a datagram shorter
    // than the full size arrives or timeoutMs passes.
    RconReply rconRaw(const QByteArray& datagram, int timeoutMs = 2000)
    {
        QUdpSocket socket;
        socket.bind(QHostAddress::LocalHost, 0);
        socket.writeDatagram(datagram, QHostAddress::LocalHost, m_sim.rconPort());
        RconReply reply;
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < timeoutMs) {
            waitForData(&socket, timeoutMs - int(clock.elapsed()));
            bool last = false;
            while (socket.hasPendingDatagrams()) {
                const QByteArray data = socket.receiveDatagram().data();
                reply.datagrams.append(data);
                last = data.size() < m_sim.options().datagramSize;
            }
            if (last)
                break;
        }
        return reply;
    }

    RconReply rcon(const QByteArray& command, int timeoutMs = 2000)
    {
        return rconRaw(rconRequest(m_sim.password(), command), timeoutMs);
    }

    // Sends raw bytes to the log host and returns everything received until
    // the host closes or timeoutMs passes. *closed tells which.
    QByteArray http(const QByteArray& request, int timeoutMs = 2000, bool* closed = nullptr)
    {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, m_sim.httpPort());
        socket.write(request);
        QByteArray received;
        QElapsedTimer clock;
        clock.start();
        while (socket.state() != QAbstractSocket::UnconnectedState && clock.elapsed() < timeoutMs) {
            QEventLoop loop;
            QTimer::singleShot(timeoutMs - int(clock.elapsed()), &loop, &QEventLoop::quit);
            QObject::connect(&socket, &QTcpSocket::readyRead, &loop, &QEventLoop::quit);
            QObject::connect(&socket, &QTcpSocket::stateChanged, &loop, &QEventLoop::quit);
            loop.exec();
            received += socket.readAll();
        }
        received += socket.readAll();
        if (closed)
            *closed = socket.state() == QAbstractSocket::UnconnectedState;
        return received;
    }

    // The request the tool sends for the log's tail.
    QByteArray tailRequest(int bytes, const QByteArray& path = {}) const
    {
        return "GET " + (path.isEmpty() ? m_sim.logPath() : path) + " HTTP/1.1\r\nHost: 127.0.0.1\r\nRange: bytes=-"
            + QByteArray::number(bytes) + " \r\nUser-Agent: Zentravo 0.5\r\n\r\n";
    }

    // Undoes chunked transfer-coding; chunks receives the pieces in order.
    // Returns false when the body is cut off before its final "0" chunk.
    static bool dechunk(const QByteArray& body, QByteArray* data, QList<QByteArray>* chunks = nullptr)
    {
        qsizetype at = 0;
        for (;;) {
            const qsizetype lineEnd = body.indexOf("\r\n", at);
            if (lineEnd < 0)
                return false;
            bool ok = false;
            const qsizetype size = body.mid(at, lineEnd - at).toLongLong(&ok, 16);
            if (!ok || lineEnd + 2 + size + 2 > body.size())
                return false;
            if (size == 0)
                return true;
            const QByteArray chunk = body.mid(lineEnd + 2, size);
            if (data)
                *data += chunk;
            if (chunks)
                chunks->append(chunk);
            at = lineEnd + 2 + size + 2;
        }
    }

private:
    // Runs the event loop until the socket has data or ms pass.
    static void waitForData(QUdpSocket* socket, int ms)
    {
        if (ms <= 0)
            return;
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        QObject::connect(socket, &QUdpSocket::readyRead, &loop, &QEventLoop::quit);
        loop.exec();
    }

    GameSim m_sim;
    bool m_ok = false;
    QString m_error;
};

} // namespace zentravo::gamesim
