/*
 * Parses remote-console request datagrams, passes each request to a handler, and sends the
 * handler's reply back to the sender cut into datagrams no larger than the configured size.
 * RconServer binds to loopback and, on each readyRead, drains every pending datagram, skipping
 * malformed ones without a reply. The Faults it holds are read at reply time, so a fault changed
 * mid-run applies to the next reply.
 */
#include "RconServer.h"

#include <QNetworkDatagram>

namespace zentravo::gamesim {

std::optional<RconRequest> parseRconRequest(const QByteArray& datagram)
{
    static const QByteArray prefix("\xff\xff\xff\xff\x00", 5);
    if (!datagram.startsWith(prefix))
        return std::nullopt;
    QByteArray rest = datagram.mid(prefix.size());
    // Trailing NULs are dropped before the split, so they never end up in the command.
    while (rest.endsWith('\0'))
        rest.chop(1);
    // Only the first blank separates the two parts. The password cannot hold a blank, while the
    // command keeps any further blanks.
    const qsizetype blank = rest.indexOf(' ');
    if (blank < 0)
        return std::nullopt;
    RconRequest request{rest.left(blank), rest.mid(blank + 1)};
    // A request with a blank command is treated like malformed input and gets no reply.
    if (request.command.trimmed().isEmpty())
        return std::nullopt;
    return request;
}

QByteArray rconReplyHeader()
{
    return QByteArray("\xff\xff\xff\xff\x01print\n", 11);
}

QList<QByteArray> splitRconReply(const QByteArray& body, int datagramSize)
{
    const QByteArray header = rconReplyHeader();
    // qMax keeps at least one body byte per datagram, so a datagramSize no bigger than the header
    // still terminates. Example: size 1400 with the 11-byte header leaves 1389 body bytes, so a
    // 3000-byte body becomes datagrams carrying 1389, 1389 and 222 bytes.
    const qsizetype room = qMax<qsizetype>(datagramSize - header.size(), 1);
    QList<QByteArray> datagrams;
    qsizetype at = 0;
    // The do-while means an empty body still yields one datagram holding just the header.
    do {
        datagrams.append(header + body.mid(at, room));
        at += room;
    } while (at < body.size());
    return datagrams;
}

RconServer::RconServer(const Faults& faults, Handler handler, QObject* parent)
    : QObject(parent)
    , m_faults(faults)
    , m_handler(std::move(handler))
{
    connect(&m_socket, &QUdpSocket::readyRead, this, &RconServer::readPending);
}

bool RconServer::listen(quint16 port, QString* error)
{
    // Port 0 lets the system pick a free port, which port() reports afterwards.
    if (m_socket.bind(QHostAddress::LocalHost, port))
        return true;
    if (error)
        *error = QStringLiteral("RCON port %1: %2").arg(port).arg(m_socket.errorString());
    return false;
}

void RconServer::readPending()
{
    while (m_socket.hasPendingDatagrams()) {
        const QNetworkDatagram datagram = m_socket.receiveDatagram();
        const std::optional<RconRequest> request = parseRconRequest(datagram.data());
        if (!request)
            continue; // not ours: a real server ignores it too
        const std::optional<QByteArray> body = m_handler(*request);
        if (!body || m_faults.rconSilent)
            continue;
        const QList<QByteArray> parts = splitRconReply(*body, m_datagramSize);
        for (qsizetype i = 0; i < parts.size(); ++i) {
            // Only index 1 is skipped, so a reply that fits in one datagram is unaffected by this
            // fault.
            if (i == 1 && m_faults.dropSecondDatagram)
                continue;
            m_socket.writeDatagram(parts[i], datagram.senderAddress(), quint16(datagram.senderPort()));
        }
    }
}

} // namespace zentravo::gamesim
