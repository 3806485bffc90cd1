#pragma once

// A simulated game server with its log host, for running the tool against
// something real on loopback: RCON over UDP, the game log over HTTP, a line
// based control channel, scripted players and bots. One thread, Qt events.
//
// Time is the server's own clock. With Options::manualClock it only moves
// through advance(), so map cycles, bots and rate limits run without waiting.

#include "SimTypes.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QRandomGenerator>
#include <QTimer>

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace zentravo::gamesim {

class Bots;
class ControlServer;
class DvarTable;
class GameLog;
class LogHost;
class RconServer;
struct RconRequest;

class GameSim : public QObject {
    Q_OBJECT
public:
    explicit GameSim(Options options = {}, QObject* parent = nullptr);
    ~GameSim() override;

    // Binds every port on 127.0.0.1 and starts the first map.
    bool start(QString* error = nullptr);

    quint16 rconPort() const;
    quint16 httpPort() const;
    quint16 controlPort() const;
    QByteArray logPath() const { return m_options.logPath; }
    QByteArray password() const { return m_options.password; }
    QByteArray hostname() const;
    int slots() const { return m_options.slots; }
    const Options& options() const { return m_options; }

    // Clock -----------------------------------------------------------------
    qint64 nowMs() const;
    // Moves the clock on, running everything that falls due on the way.
    void advance(qint64 ms);
    // Runs task once the clock has moved delayMs further.
    void schedule(qint64 delayMs, std::function<void()> task);

    // Players ---------------------------------------------------------------
    // Takes the lowest free slot; the player shows CNCT until
    // finishConnecting(). -1 when the server is full or the GUID is banned.
    int addPlayer(const PlayerSetup& setup);
    // Gives the player a team and a ping and writes the J line.
    bool finishConnecting(int slot);
    int joinPlayer(const PlayerSetup& setup); // both of the above at once
    // The player leaves; Q line when its J line was written.
    bool removePlayer(int slot);
    bool say(int slot, const QByteArray& text, bool team = false);
    // attacker -1 is the world. Empty mod and location are filled in.
    bool kill(int attacker, int victim, const QByteArray& weapon, int damage = 100, const QByteArray& mod = {},
              const QByteArray& location = {});
    bool damage(int attacker, int victim, const QByteArray& weapon, int damage, const QByteArray& mod = {},
                const QByteArray& location = {});
    bool setPing(int slot, int ping);
    bool setShape(int slot, LineShape shape);
    Player* player(int slot);
    const std::map<int, Player>& players() const { return m_players; }
    // A slot number or a name (colour codes and letter case ignored); -1.
    int findPlayer(const QByteArray& reference) const;
    bool isBanned(const QByteArray& guid) const;
    // The bots (Options::bots) stop acting; those on the server stay.
    void stopBots();

    // Maps ------------------------------------------------------------------
    QByteArray currentMap() const { return m_map; }
    QByteArray currentGametype() const { return m_gametype; }
    int currentPlaylist() const { return m_playlist; }
    bool inGame() const { return m_inGame; }
    // Ends the running map now; map follows after the intermission.
    void changeMap(const QByteArray& map);
    // Ends the running map now; the rotation picks what follows.
    void endMap();

    // Server variables ------------------------------------------------------
    QByteArray dvar(const QByteArray& name) const;
    bool setDvar(const QByteArray& name, const QByteArray& value);

    // Console ---------------------------------------------------------------
    // Runs a console command as an authorised RCON request would, without
    // recording it; returns the reply text after the header.
    QByteArray runCommand(const QByteArray& command);
    const QList<ReceivedCommand>& receivedCommands() const { return m_received; }
    void clearReceivedCommands() { m_received.clear(); }

    // Log and faults --------------------------------------------------------
    QByteArray logText() const;
    const GameLog& log() const { return *m_log; }
    Faults& faults() { return m_faults; }
    QRandomGenerator& random() { return m_rng; }

    // Schedules "SECONDS COMMAND ..." lines, counted from now; see ScriptCommands.
    bool loadScenario(const QString& path, QString* error = nullptr);

Q_SIGNALS:
    void commandReceived(const zentravo::gamesim::ReceivedCommand& command);
    void logLineWritten(const QByteArray& line);
    void mapStarted(const QByteArray& map);

private:
    std::optional<QByteArray> handleRcon(const RconRequest& request);
    void runDue(qint64 until);
    void writeLog(const QByteArray& event);
    QByteArray stamp() const;
    void startMap(const QByteArray& map);
    void exitLevel();
    QByteArray nextMap();
    QByteArray teamName(int team) const;
    QByteArray hitLine(char kind, int attacker, int victim, const QByteArray& weapon, int damage, QByteArray mod,
                       QByteArray location) const;
    void ban(const Player& player, qint64 untilMs);
    int freeSlot() const;

    // console commands (GameSimConsole.cpp)
    QByteArray consoleSay(const QByteArray& args);
    QByteArray consoleTell(const QByteArray& args);
    QByteArray consoleKick(const QByteArray& args, int banSeconds);
    QByteArray consoleKickByName(const QByteArray& args, int banSeconds);
    QByteArray consoleUnban(const QByteArray& args);
    QByteArray consoleDvar(const QByteArray& name, const QByteArray& args, bool hasArgs);

    Options m_options;
    Faults m_faults;
    QRandomGenerator m_rng;
    std::unique_ptr<DvarTable> m_dvars;
    GameLog* m_log = nullptr;
    RconServer* m_rcon = nullptr;
    LogHost* m_logHost = nullptr;
    ControlServer* m_control = nullptr;
    Bots* m_bots = nullptr;

    // clock
    bool m_started = false;
    qint64 m_virtualNow = 0;
    qint64 m_skew = 0;
    qint64 m_startMs = 0;
    std::multimap<qint64, std::function<void()>> m_tasks;
    QTimer m_realTicker;

    // game
    std::map<int, Player> m_players;
    quint64 m_nextPlayerId = 1;
    struct Ban {
        QByteArray guid;
        QByteArray name;
        qint64 untilMs = 0; // 0 = for good
    };
    QList<Ban> m_bans;
    QByteArray m_map;
    QByteArray m_gametype;
    QByteArray m_forcedNext;
    int m_playlist = 1;
    bool m_inGame = false;
    quint64 m_mapGeneration = 0;
    QList<ReceivedCommand> m_received;
};

} // namespace zentravo::gamesim
