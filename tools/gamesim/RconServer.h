#pragma once

// The UDP side of the remote console: takes request datagrams, hands the
// command on, and sends the reply back cut into datagrams.

#include "SimTypes.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QUdpSocket>

#include <functional>
#include <optional>

namespace zentravo::gamesim {

struct RconRequest {
    QByteArray password;
    QByteArray command;
};

// FF FF FF FF 00, password, one blank, command; trailing NULs are tolerated.
std::optional<RconRequest> parseRconRequest(const QByteArray& datagram);

// FF FF FF FF 01 "print" LF, at the start of every reply datagram.
QByteArray rconReplyHeader();

// Cuts a reply body at byte boundaries (mid-line as it falls) so that no
// datagram, header included, is longer than datagramSize.
QList<QByteArray> splitRconReply(const QByteArray& body, int datagramSize);

class RconServer : public QObject {
    Q_OBJECT
public:
    // Returns the reply body, or nothing to stay silent.
    using Handler = std::function<std::optional<QByteArray>(const RconRequest&)>;

    RconServer(const Faults& faults, Handler handler, QObject* parent = nullptr);

    bool listen(quint16 port, QString* error);
    quint16 port() const { return m_socket.localPort(); }
    void setDatagramSize(int size) { m_datagramSize = size; }

private:
    void readPending();

    const Faults& m_faults;
    Handler m_handler;
    QUdpSocket m_socket;
    int m_datagramSize = 1400;
};

} // namespace zentravo::gamesim
