#pragma once

// Line-based TCP control channel: one command per line (see scriptHelp()),
// answered with "ok"/"error" or a listing closed by ".".

#include <QObject>
#include <QTcpServer>

namespace zentravo::gamesim {

class GameSim;

class ControlServer : public QObject {
    Q_OBJECT
public:
    ControlServer(GameSim& sim, QObject* parent = nullptr);
    ~ControlServer() override;

    bool listen(quint16 port, QString* error);
    quint16 port() const { return m_server.serverPort(); }

private:
    void accept();

    GameSim& m_sim;
    QTcpServer m_server;
};

} // namespace zentravo::gamesim
