#pragma once

// Computer players that keep a server lively: they join (CNCT first), chat,
// type "!" commands, fight, change ping, leave and come back. Everything
// they do is drawn from a generator seeded with the server's seed and timed
// on the server's clock, so a seed and a clock give the same game.

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QRandomGenerator>

namespace zentravo::gamesim {

class GameSim;

class Bots : public QObject {
    Q_OBJECT
public:
    Bots(GameSim& sim, int count, QObject* parent = nullptr);

    void start();
    // Every bot stops where it is: no more joins, words or fights.
    void stop() { m_stopped = true; }

    static const QList<QByteArray>& phrases();
    static const QList<QByteArray>& chatCommands();
    static const QList<QByteArray>& adminCommands();

private:
    struct Bot {
        QByteArray name;
        QByteArray guid;
        QByteArray loadout;
        int slot = -1;
        quint64 id = 0;
        bool admin = false; // types admin commands where others chat
    };

    void join(int index);
    void act(int index);
    void fight(Bot& bot);
    void later(int index, qint64 minMs, qint64 spreadMs, void (Bots::*step)(int));
    bool online(const Bot& bot);

    GameSim& m_sim;
    QRandomGenerator m_rng;
    QList<Bot> m_bots;
    bool m_stopped = false;
};

} // namespace zentravo::gamesim
