#include "link/RconTransport.h"

#include "core/Clock.h"
#include "core/Config.h"
#include "core/NumberText.h"
#include "core/RunState.h"
#include "link/RconDatagram.h"
#include "logs/ActivityLog.h"

#include <QNetworkDatagram>
#include <QUdpSocket>

namespace zentravo {

struct RconTransport::Endpoint {
    std::unique_ptr<QUdpSocket> socket;
    QHostAddress peer;     // replies from anyone else are ignored
    quint16 peerPort = 0;
    QByteArray pending;    // waiting for a host name to resolve
    bool isStatus = false;

    void close()
    {
        if (socket) {
            socket->disconnect();
            socket->close();
            socket.release()->deleteLater(); // we may be inside one of its signals
        }
        pending.clear();
    }
};

RconTransport::RconTransport(Clock& clock, const Config& config, RunState& state, ActivityLog& log, QObject* parent)
    : QObject(parent), clock_(clock), config_(config), state_(state), log_(log),
      command_(std::make_unique<Endpoint>()), statusEndpoint_(std::make_unique<Endpoint>())
{
    statusEndpoint_->isStatus = true;
    statusTimeout_ = clock_.createTimer(StatusTimeoutMs, true, [this] { statusTimedOut(); });
    sendLock_ = clock_.createTimer(SendLockMs, true, [this] { status_.StatusSendLock = false; });
}

RconTransport::~RconTransport()
{
    closeEndpoints();
}

void RconTransport::closeEndpoints()
{
    command_->close();
    statusEndpoint_->close();
}

quint16 RconTransport::statusLocalPort() const
{
    return statusEndpoint_->socket ? statusEndpoint_->socket->localPort() : 0;
}

void RconTransport::reportSendError(QAbstractSocket::SocketError error, const QString& description)
{
    if (error == QAbstractSocket::SocketAddressNotAvailableError)
        log_.SMS(QStringLiteral("Unable to connect to server, check port"), colour::Red);
    else
        log_.SMS(description, colour::Red);
}

bool RconTransport::send(Endpoint& endpoint, const QString& command)
{
    endpoint.close();
    const int port = config_.ServerPort;
    if (port < 1 || port > 65535) {
        reportSendError(QAbstractSocket::SocketAddressNotAvailableError, {});
        return false;
    }
    endpoint.socket = std::make_unique<QUdpSocket>();
    QUdpSocket* socket = endpoint.socket.get();
    connect(socket, &QUdpSocket::readyRead, this, [this, &endpoint] { readDatagrams(endpoint); });
    endpoint.peerPort = static_cast<quint16>(port);
    const QByteArray datagram = rcon::buildRequest(config_.RconPassword, command);

    log_.SmsConsole(QStringLiteral("]") + command);

    QHostAddress address;
    if (address.setAddress(config_.ServerAddress.trimmed())) {
        endpoint.peer = address;
        if (socket->writeDatagram(datagram, address, endpoint.peerPort) < 0) {
            reportSendError(socket->error(), socket->errorString());
            return false;
        }
        return true;
    }
    // A host name: resolve, then send on the connected socket.
    endpoint.pending = datagram;
    connect(socket, &QUdpSocket::connected, this, [this, &endpoint] {
        endpoint.peer = endpoint.socket->peerAddress();
        endpoint.socket->write(endpoint.pending);
        endpoint.pending.clear();
    });
    connect(socket, &QUdpSocket::errorOccurred, this, [this, &endpoint](QAbstractSocket::SocketError error) {
        if (endpoint.isStatus) {
            log_.SMS(endpoint.socket->errorString());
            status_.StatusBusy = false;
        } else {
            reportSendError(error, endpoint.socket->errorString());
        }
    });
    socket->connectToHost(config_.ServerAddress.trimmed(), endpoint.peerPort);
    return true;
}

void RconTransport::readDatagrams(Endpoint& endpoint)
{
    while (endpoint.socket && endpoint.socket->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = endpoint.socket->receiveDatagram();
        // Only the server we asked may answer; anything else is ignored.
        if (!datagram.isValid() || datagram.senderPort() != endpoint.peerPort ||
            !datagram.senderAddress().isEqual(endpoint.peer, QHostAddress::TolerantConversion))
            continue;
        if (!rcon::isReply(datagram.data()))
            continue;
        if (endpoint.isStatus)
            handleStatusDatagram(datagram.data());
        else
            handleCommandReply(datagram.data());
    }
}

void RconTransport::SendRCON(const QString& command)
{
    if (command == lastCommand_)
        return;
    lastCommand_ = command;
    send(*command_, command);
}

void RconTransport::handleCommandReply(const QByteArray& datagram)
{
    statusTimeout_->stop();
    const QString cleaned = rcon::cleanReply(datagram, true);
    log_.SmsConsole(cleaned);
    playlistHook(cleaned);
    command_->close();
}

void RconTransport::playlistHook(const QString& cleaned)
{
    // "Command Executed", CR LF, then "playlist" in quotes and its value in quotes.
    if (!state_.AwaitPlaylistReply || cleaned.mid(19, 8).compare(u"playlist", Qt::CaseInsensitive) != 0)
        return;
    state_.AwaitPlaylistReply = false;
    const QString value = cleaned.mid(33, 4).remove(u'"');
    if (state_.CurrentPlaylist == 0) {
        if (const auto number = toInt16(value))
            Q_EMIT firstPlaylistValue(*number);
    }
    if (const auto number = toInt16(value))
        state_.CurrentPlaylist = *number;
}

void RconTransport::SendStatus()
{
    if (status_.StatusSendLock) {
        // Nothing goes out; a request that is not waiting for an answer must
        // not hold the command queue.
        if (!status_.StatusAwaiting)
            status_.StatusBusy = false;
        return;
    }
    sendLock_->start();
    status_.StatusSendLock = true;
    if (status_.StatusPackets == 0) {
        statusTimeout_->start();
        status_.StatusAwaiting = true;
        status_.StatusBusy = true;
    }
    if (!send(*statusEndpoint_, QStringLiteral("teamstatus"))) {
        status_.StatusBusy = false;
    }
}

void RconTransport::handleStatusDatagram(const QByteArray& datagram)
{
    command_->close();
    ++status_.StatusPackets;
    status_.StatusTimeouts = 0;
    statusTimeout_->stop();
    status_.StatusAwaiting = false;

    const QString cleaned = rcon::cleanReply(datagram, false);
    const bool rejected = cleaned.mid(7, 14) == u"Invalid passwo";
    if (rejected)
        log_.SMS(QStringLiteral("Invalid Password"), colour::Red);
    log_.SmsConsole(cleaned);
    status_.StatusReply += cleaned;

    const bool complete = (status_.StatusPackets == 1 && datagram.size() < rcon::FullDatagramBytes) ||
                          status_.StatusPackets == 2;
    if (!complete)
        return;
    status_.StatusBusy = false;
    const QStringList lines = status_.StatusReply.split(QStringLiteral("\r\n"));
    status_.StatusReply.clear();
    // A rejection lists nobody; parsing it would empty the table.
    if (lines.size() >= 3 && !rejected)
        Q_EMIT statusReplyComplete(lines);
}

void RconTransport::statusTimedOut()
{
    statusTimeout_->stop();
    Q_EMIT queueResumeRequested();
    status_.StatusBusy = false;
    if (!status_.StatusAwaiting)
        return;
    if (status_.StatusTimeouts++ == 4) {
        status_.StatusTimeouts = 0;
        status_.StatusAwaiting = false;
        log_.SMS(QStringLiteral("RCON connection error retrieving status - timeout"), colour::Red);
        return;
    }
    Q_EMIT statusRetryRequested();
}

} // namespace zentravo
