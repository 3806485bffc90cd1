/*
 * Accepts TCP connections on the loopback interface and treats each received line as a script
 * command for the GameSim. Every non-empty line goes to runScriptCommand(), and the lines of its
 * result are written back, one per line, in the order the commands came in.
 */
#include "ControlServer.h"

#include "ScriptCommands.h"

#include <QTcpSocket>

namespace zentravo::gamesim {

ControlServer::ControlServer(GameSim& sim, QObject* parent)
    : QObject(parent)
    , m_sim(sim)
{
    connect(&m_server, &QTcpServer::newConnection, this, &ControlServer::accept);
}

ControlServer::~ControlServer()
{
    // Sockets from nextPendingConnection() are children of the QTcpServer. Disconnecting them from
    // this first means their readyRead lambdas, which use m_sim, can no longer run during
    // teardown.
    const QList<QTcpSocket*> sockets = m_server.findChildren<QTcpSocket*>();
    for (QTcpSocket* socket : sockets) {
        socket->disconnect(this);
        delete socket;
    }
}

bool ControlServer::listen(quint16 port, QString* error)
{
    // Binds only to the local host, so the channel is reachable from this machine alone.
    if (m_server.listen(QHostAddress::LocalHost, port))
        return true;
    if (error)
        *error = QStringLiteral("control port %1: %2").arg(port).arg(m_server.errorString());
    return false;
}

void ControlServer::accept()
{
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        // Each socket deletes itself when its peer disconnects.
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
            // A partial line stays buffered until its newline arrives.
            while (socket->canReadLine()) {
                const QByteArray line = socket->readLine().trimmed();
                if (line.isEmpty())
                    continue;
                for (const QByteArray& answer : runScriptCommand(m_sim, line).lines)
                    socket->write(answer + '\n');
            }
        });
    }
}

} // namespace zentravo::gamesim
