#pragma once

// Plain HTTP/1.1 server publishing the game log's tail, one request per
// connection, with the provider's quirks and switchable faults.

#include "SimTypes.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QTcpServer>

#include <functional>

class QTcpSocket;

namespace zentravo::gamesim {

class GameLog;

class LogHost : public QObject {
    Q_OBJECT
public:
    LogHost(const GameLog& log, const Faults& faults, std::function<qint64()> now, QObject* parent = nullptr);
    ~LogHost() override;

    bool listen(quint16 port, QString* error);
    quint16 port() const { return m_server.serverPort(); }
    void setPath(const QByteArray& path) { m_path = path; }
    void setChunkSize(qsizetype size) { m_chunkSize = size; }

private:
    void accept();
    void readRequest(QTcpSocket* socket);
    void answer(QTcpSocket* socket, const QByteArray& head);
    void sendTail(QTcpSocket* socket, const QByteArray& range);
    void writeInTurns(QTcpSocket* socket, QList<QByteArray> pieces, bool close);
    void streamForever(QTcpSocket* socket, const QByteArray& body);

    const GameLog& m_log;
    const Faults& m_faults;
    std::function<qint64()> m_now;
    QTcpServer m_server;
    QHash<QTcpSocket*, QByteArray> m_pending; // request bytes until the head is complete
    QByteArray m_path = "/logs/games_mp.log";
    qsizetype m_chunkSize = 4000;
    qint64 m_lastServedMs = -1;
};

} // namespace zentravo::gamesim
