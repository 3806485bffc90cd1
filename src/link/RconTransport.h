#pragma once

#include "link/CommandSink.h"
#include "link/StatusState.h"

#include <QAbstractSocket>
#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class QUdpSocket;

namespace zentravo {

class ActivityLog;
class Clock;
class Timer;
struct Config;
struct RunState;

// RCON over UDP: the command endpoint for queued commands, the status
// endpoint for "teamstatus". Each request re-creates its endpoint; replies
// are accepted only from the game server the request went to.
class RconTransport : public QObject, public CommandSink {
    Q_OBJECT
public:
    static constexpr int StatusTimeoutMs = 7000;
    static constexpr int SendLockMs = 525;
    // A reply may come in several datagrams; it is complete once no further
    // datagram has come for this long.
    static constexpr int StatusSettleMs = 300;
    // Time-outs in a row (7 s each, counted from the first unanswered
    // request) before a silent server is reported.
    static constexpr int StatusTimeoutsReported = 5;

    RconTransport(Clock& clock, const Config& config, RunState& state, ActivityLog& log, QObject* parent = nullptr);
    ~RconTransport() override;

    // Sends a command unless it repeats the last one sent.
    void sendCommand(const QString& command) override;
    void sendStatusQuery();
    void closeEndpoints();

    const QString& LastRconCommand() const { return lastCommand_; }
    void clearLastCommand() { lastCommand_.clear(); }
    StatusState& status() { return status_; }
    const StatusState& status() const { return status_; }

    // Reply handling, also driven directly by tests.
    void handleCommandReply(const QByteArray& datagram);
    void handleStatusDatagram(const QByteArray& datagram);
    void statusTimedOut();

    // The local port of the status endpoint (0 when closed); for tests.
    quint16 statusLocalPort() const;

Q_SIGNALS:
    // A queued command went out to the server (status queries not included).
    void commandSent(const QString& command);
    // A complete player list (its map line first), one element per line,
    // for the status parser.
    void statusReplyComplete(const QStringList& lines);
    // The time-out asks for the player list again.
    void statusRetryRequested();
    // Queued commands may flow again (status time-out).
    void queueResumeRequested();
    // The server's answer to the "playlist" query while none was known yet.
    void firstPlaylistValue(int value);

private:
    struct Endpoint;
    // Handles the reply received so far as complete: lines cut off by a lost
    // datagram are dropped, and anything but a player list is not parsed.
    // Once per request; datagrams after it are only shown.
    void completeStatusReply();
    bool send(Endpoint& endpoint, const QString& command);
    void reportSendError(QAbstractSocket::SocketError error, const QString& description);
    void readDatagrams(Endpoint& endpoint);
    void playlistHook(const QString& cleaned);

    Clock& clock_;
    const Config& config_;
    RunState& state_;
    ActivityLog& log_;
    StatusState status_;
    QString lastCommand_;
    std::unique_ptr<Endpoint> command_;
    std::unique_ptr<Endpoint> statusEndpoint_;
    std::unique_ptr<Timer> statusTimeout_;
    std::unique_ptr<Timer> sendLock_;
    std::unique_ptr<Timer> settle_;
};

} // namespace zentravo
