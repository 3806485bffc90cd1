#pragma once

// Plain data shared by the parts of the simulated game server.

#include <QByteArray>
#include <QString>

#include <optional>

namespace zentravo::gamesim {

struct Options {
    quint16 rconPort = 0; // 0 = any free loopback port
    quint16 httpPort = 0;
    quint16 controlPort = 0;
    QByteArray password = "secret";
    quint32 seed = 1;
    int mapSeconds = 45;      // length of one map before the level exits
    int datagramSize = 1400;  // whole reply datagram, header included
    int bots = 0;
    int botPace = 1;          // a bot's pause between two actions, times this
    QByteArray adminGuid;     // not empty: the first bot plays with it and types admin commands
    int slots = 18;           // sv_maxclients; slot 0 holds the democlient
    int ranked = 2;
    int playlist = 1;
    QByteArray firstMap = "mp_nuked";
    QByteArray hostname = "^2Sim ^7Server";
    QByteArray logPath = "/logs/games_mp.log";
    QString logFile;          // optional copy of the game log on disk
    int logKeepBytes = 8 * 1024 * 1024; // the log's newest bytes kept in memory (half of it after a trim)
    bool manualClock = false; // time moves only through GameSim::advance()
    qint64 startTimeMs = 0;   // clock start in ms since 1970; 0 = now
    int connectSeconds = 3;   // how long a control "join" shows CNCT
    int tempBanSeconds = 300;
};

// Rare layouts a live server sometimes prints for one player's line.
enum class LineShape {
    Normal,
    Zombie,           // ping column reads ZMBI
    PortsRunTogether, // no blank between a negative port and the qport
    NineColumns,      // the rate column is missing
};

struct PlayerSetup {
    QByteArray name;
    QByteArray guid;
    QByteArray ip;              // empty = made up from the seed
    std::optional<int> port;    // may be negative, as servers print it
    std::optional<int> qport;
    std::optional<int> ping;    // ping once connected
    int rate = 25000;
};

struct Player {
    quint64 id = 0; // unique per join, so scheduled work can tell a re-used slot
    int slot = 0;
    QByteArray name; // raw, may hold colour codes and runs of blanks
    QByteArray guid;
    QByteArray ip;
    int port = 0;
    int qport = 0;
    int rate = 25000;
    int score = 0;
    int ping = 0;
    int team = 0; // 0 none, 1 axis, 2 allies
    int health = 100;
    bool connecting = true;
    bool joined = false; // its J line is in the log
    bool bot = false;
    bool demo = false;
    qint64 connectStartMs = 0;
    LineShape shape = LineShape::Normal;
};

struct ReceivedCommand {
    QByteArray text;
    qint64 timeMs = 0;
    bool passwordOk = true;
};

// Misbehaviour switched on by tests or the control channel.
struct Faults {
    bool rconSilent = false;         // commands are recorded but never answered
    bool dropSecondDatagram = false; // the second datagram of a reply is lost
    int httpDelayMs = 0;             // the log host answers this much later
    bool httpStall = false;          // accept, read, never answer
    bool httpReset = false;          // drop the connection abruptly
    bool httpStreamForever = false;  // a chunked body that never ends
    int rateLimitSeconds = 0;        // 403 "Please wait" when asked sooner
};

} // namespace zentravo::gamesim
