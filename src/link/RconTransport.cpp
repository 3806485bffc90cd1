#include "link/RconTransport.h"

#include "core/Clock.h"
#include "core/Config.h"
#include "core/NumberText.h"
#include "core/RunState.h"
#include "link/RconDatagram.h"
#include "logs/ActivityLog.h"

#include <QNetworkDatagram>
#include <QNetworkProxy>
#include <QUdpSocket>

namespace zentravo {

namespace {

// The text of a reply datagram after its header: four 0xFF bytes, on some
// servers 0x01, then "print" and a line feed.
QByteArray replyBody(const QByteArray& datagram)
{
    qsizetype at = 4;
    if (datagram.size() > at && datagram[at] == '\x01')
        ++at;
    if (datagram.mid(at, 6) == "print\n")
        at += 6;
    return datagram.mid(at);
}

// The whole lines of a reply; text after the last line feed is a line whose
// end was lost with a datagram and is dropped.
QStringList replyLines(const QByteArray& reply)
{
    const qsizetype end = reply.lastIndexOf('\n');
    if (end < 0)
        return {};
    // A CR before a line feed is part of the line end; a stray CR is shown
    // as '?' like any control character, so no name or field keeps one.
    QByteArray text = reply.left(end + 1);
    text.replace("\r\n", "\n");
    text.replace('\r', '?');
    QStringList lines = rcon::cleanReply(text, false).split(QStringLiteral("\r\n"));
    lines.removeLast(); // the empty text after the final line end
    return lines;
}

bool isPlayerList(const QStringList& lines)
{
    return !lines.isEmpty() && lines.first().split(u' ', Qt::SkipEmptyParts).value(0) == u"map:";
}

} // namespace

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
    settle_ = clock_.createTimer(StatusSettleMs, true, [this] { completeStatusReply(); });
}

RconTransport::~RconTransport()
{
    closeEndpoints();
}

void RconTransport::closeEndpoints()
{
    settle_->stop();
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
        log_.report(Severity::Error, QStringLiteral("Unable to connect to server, check port"));
    else
        log_.report(Severity::Error, description);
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
    // Straight to the game server: a datagram cannot pass a web proxy, and
    // looking one up would cost a wait on every request.
    socket->setProxy(QNetworkProxy::NoProxy);
    connect(socket, &QUdpSocket::readyRead, this, [this, &endpoint] { readDatagrams(endpoint); });
    endpoint.peerPort = static_cast<quint16>(port);
    const QByteArray datagram = rcon::buildRequest(config_.RconPassword, command);

    log_.reportConsole(QStringLiteral("]") + command);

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
            log_.report(Severity::Info, endpoint.socket->errorString());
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

void RconTransport::sendCommand(const QString& command)
{
    if (command == lastCommand_)
        return;
    lastCommand_ = command;
    if (send(*command_, command))
        Q_EMIT commandSent(command);
}

void RconTransport::handleCommandReply(const QByteArray& datagram)
{
    // The status time-out keeps running: only a status reply answers it.
    const QString cleaned = rcon::cleanReply(datagram, true);
    log_.reportConsole(cleaned);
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

void RconTransport::sendStatusQuery()
{
    if (status_.StatusSendLock) {
        // Nothing goes out; a request that is not waiting for an answer must
        // not hold the command queue, and one that is stays watched.
        if (!status_.StatusAwaiting)
            status_.StatusBusy = false;
        else if (!statusTimeout_->isActive())
            statusTimeout_->start();
        return;
    }
    sendLock_->start();
    status_.StatusSendLock = true;
    // A fresh request: whatever came for an earlier one is dropped, so that
    // no leftover claims a slot in this reply.
    settle_->stop();
    status_.StatusPackets = 0;
    status_.StatusReply.clear();
    status_.StatusComplete = false;
    // A running time-out is not re-armed: polls closer together than the
    // time-out must not keep a silent server from being noticed.
    if (!statusTimeout_->isActive())
        statusTimeout_->start();
    status_.StatusAwaiting = true;
    status_.StatusBusy = true;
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
    if (status_.StatusSilenceReported) {
        status_.StatusSilenceReported = false;
        log_.report(Severity::Info, QStringLiteral("RCON connection re-established"));
    }

    const QString cleaned = rcon::cleanReply(datagram, false);
    if (cleaned.mid(7, 14) == u"Invalid passwo")
        log_.report(Severity::Error, QStringLiteral("Invalid Password"));
    log_.reportConsole(cleaned);
    if (status_.StatusComplete)
        return; // a straggler of a reply already handled

    // The datagrams are joined before the text is split into lines, so a
    // line cut anywhere, even inside a colour code, comes out whole.
    status_.StatusReply += replyBody(datagram);
    settle_->start();
}

void RconTransport::completeStatusReply()
{
    settle_->stop();
    if (status_.StatusComplete)
        return;
    status_.StatusComplete = true;
    status_.StatusBusy = false;
    const QStringList lines = replyLines(status_.StatusReply);
    status_.StatusReply.clear();
    // A rejection or an empty reply lists nobody; parsing it would empty the table.
    if (isPlayerList(lines))
        Q_EMIT statusReplyComplete(lines);
}

void RconTransport::statusTimedOut()
{
    statusTimeout_->stop();
    Q_EMIT queueResumeRequested();
    status_.StatusBusy = false;
    if (!status_.StatusAwaiting)
        return;
    if (++status_.StatusTimeouts >= StatusTimeoutsReported) {
        status_.StatusTimeouts = 0;
        status_.StatusAwaiting = false;
        // Once per silence; the next answer is reported as the recovery.
        if (!status_.StatusSilenceReported) {
            status_.StatusSilenceReported = true;
            log_.report(Severity::Warning, QStringLiteral("RCON connection error retrieving status - timeout"));
        }
        return;
    }
    Q_EMIT statusRetryRequested();
}

} // namespace zentravo
