/*
 * Sends one RCON command over UDP and blocks in a local event loop until a matching reply arrives
 * or a clock-driven timer fires. exchangeRcon resolves the host and sends the request built by
 * rcon::buildRequest. It then filters incoming datagrams by sender and by rcon::isReply. replyText
 * strips the header before the text is classified. The answer stays NoAnswer when the timer ends
 * the loop first.
 */
#include "app/RconExchange.h"

#include "core/Clock.h"
#include "link/RconDatagram.h"

#include <QEventLoop>
#include <QHostAddress>
#include <QHostInfo>
#include <QNetworkDatagram>
#include <QUdpSocket>

namespace zentravo {

namespace {

// The reply's text: the header (four 0xFF bytes, on some servers 0x01, then
// "print" and a line feed) dropped and the rest cleaned as the console shows it.
QString replyText(const QByteArray& datagram)
{
    // Each skip checks the bytes first, so a datagram without 0x01 or "print\n" still keeps its
    // text from byte 4 on.
    qsizetype at = 4;
    if (datagram.size() > at && datagram[at] == '\x01')
        ++at;
    if (datagram.mid(at, 6) == "print\n")
        at += 6;
    QString text = rcon::cleanReply(datagram.mid(at), false);
    // CRLF becomes LF, so "a\r\nb" comes out as "a\nb" before the ends are trimmed.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text.trimmed();
}

} // namespace

RconAnswer exchangeRcon(Clock& clock, const QString& host, int port, const QString& password, const QString& command,
                        int timeoutMs)
{
    RconAnswer answer;
    QHostAddress address;
    // setAddress succeeds only for a literal IP address; any other host is resolved by name, which
    // blocks this thread.
    if (!address.setAddress(host.trimmed())) {
        // A host name; the tool has nothing else to do meanwhile.
        const QHostInfo info = QHostInfo::fromName(host.trimmed());
        if (info.error() != QHostInfo::NoError || info.addresses().isEmpty()) {
            answer.result = RconAnswer::Result::SendFailed;
            answer.error = QStringLiteral("cannot find the host \"%1\": %2").arg(host, info.errorString());
            return answer;
        }
        // The first address of the lookup is used, and replies are then accepted only from that
        // address.
        address = info.addresses().first();
    }
    // The port is checked after resolving, so a bad port on an unknown host is reported as the
    // host problem.
    if (port < 1 || port > 65535) {
        answer.result = RconAnswer::Result::SendFailed;
        answer.error = QStringLiteral("port %1 is not a UDP port").arg(port);
        return answer;
    }

    QUdpSocket socket;
    if (socket.writeDatagram(rcon::buildRequest(password, command), address, static_cast<quint16>(port)) < 0) {
        answer.result = RconAnswer::Result::SendFailed;
        answer.error = socket.errorString();
        return answer;
    }
    QEventLoop loop;
    // When the timer fires it only quits the loop, which leaves answer at its NoAnswer default.
    const auto timeout = clock.createTimer(timeoutMs, true, [&loop] { loop.quit(); });
    QObject::connect(&socket, &QUdpSocket::readyRead, &loop, [&] {
        while (socket.hasPendingDatagrams()) {
            const QNetworkDatagram datagram = socket.receiveDatagram();
            // Only the server asked may answer.
            if (!datagram.isValid() || datagram.senderPort() != port
                || !datagram.senderAddress().isEqual(address, QHostAddress::TolerantConversion)
                || !rcon::isReply(datagram.data()))
                continue;
            answer.reply = replyText(datagram.data());
            // A reply that starts with "Invalid password", in any letter case, counts as Refused;
            // any other text counts as an answer, even an error message.
            answer.result = answer.reply.startsWith(u"Invalid password", Qt::CaseInsensitive)
                                ? RconAnswer::Result::Refused
                                : RconAnswer::Result::Answered;
            loop.quit();
            return;
        }
    });
    // The timer starts only after the reply handler is connected and just before exec, so the wait
    // is counted from here.
    timeout->start();
    loop.exec();
    return answer;
}

} // namespace zentravo
