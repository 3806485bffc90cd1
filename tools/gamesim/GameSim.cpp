/*
 * Holds the simulated server's state: players by slot, the variable table, the game log, and a
 * queue of tasks ordered by due time. start() binds the RCON, log host and control front ends,
 * which call back into this object, then starts the first map and the bots. The clock is either
 * virtual and moved only by advance(), or wall time plus a skew. Map changes are scheduled tasks
 * tagged with m_mapGeneration, so bumping the generation cancels any pending task of an older map.
 */
#include "GameSim.h"

#include "Bots.h"
#include "ControlServer.h"
#include "DvarTable.h"
#include "GameLog.h"
#include "LogHost.h"
#include "MapRotation.h"
#include "RconServer.h"
#include "ScriptCommands.h"
#include "SimText.h"
#include "Weapons.h"

#include <QDateTime>
#include <QFile>

#include <utility>

namespace zentravo::gamesim {

namespace {
constexpr qint64 shutdownDelayMs = 1000;  // ExitLevel to ShutdownGame
constexpr qint64 intermissionMs = 12000;  // ExitLevel to the next InitGame
constexpr qint64 rejoinDelayMs = 3000;    // InitGame to the players' J lines
} // namespace

GameSim::GameSim(Options options, QObject* parent)
    : QObject(parent)
    , m_options(std::move(options))
    , m_rng(m_options.seed)
    , m_dvars(std::make_unique<DvarTable>())
    , m_log(new GameLog(this))
{
    const qint64 realNow = QDateTime::currentMSecsSinceEpoch();
    m_startMs = m_options.startTimeMs > 0 ? m_options.startTimeMs : realNow;
    m_virtualNow = m_startMs;
    // The skew makes nowMs() begin at startTimeMs on the real clock too.
    m_skew = m_startMs - realNow;
    // Slots are held to 2–64, and datagrams to at least 32 bytes.
    m_options.slots = qBound(2, m_options.slots, 64);
    m_options.datagramSize = qMax(m_options.datagramSize, 32);
    m_log->setKeepAtMost(m_options.logKeepBytes);

    DvarTable& d = *m_dvars;
    d.add("playlist", QByteArray::number(m_options.playlist), "1");
    d.add("playlist_excludeMap", "", "");
    d.add("playlist_excludeGametype", "", "");
    d.add("playlist_excludeDlc2", "0", "0");
    d.add("playlist_excludeDlc3", "0", "0");
    d.add("playlist_excludeDlc4", "0", "0");
    d.add("g_logsync", "0", "0");
    d.add("g_logTimeStampInSeconds", "1", "0");
    d.add("g_password", "", "");
    d.add("sv_hostname", m_options.hostname, "CoDHost");
    // Read-only, so an RCON set cannot change the slot count, which is fixed at construction.
    d.add("sv_maxclients", QByteArray::number(m_options.slots), "18", true);
    d.add("sv_privateClients", "0", "0");
    d.add("sv_ranked", QByteArray::number(m_options.ranked), "2", true);
    d.add("mapname", "", "", true);
    d.add("g_gametype", "", "tdm", true);

    // The demo client takes slot 0 for good: removePlayer() refuses it, so real players start at
    // slot 1.
    Player demo;
    demo.id = m_nextPlayerId++;
    demo.slot = 0;
    demo.name = "democlient";
    demo.guid = "0";
    demo.demo = true;
    demo.connecting = false;
    demo.qport = 1773;
    demo.rate = 5000;
    m_players.emplace(0, demo);

    connect(m_log, &GameLog::lineWritten, this, &GameSim::logLineWritten);
    // With the real clock, due tasks run every 100 ms once start() launches the ticker.
    connect(&m_realTicker, &QTimer::timeout, this, [this] { runDue(nowMs()); });
}

GameSim::~GameSim() = default;

bool GameSim::start(QString* error)
{
    if (m_started)
        return true;
    m_rcon = new RconServer(m_faults, [this](const RconRequest& r) { return handleRcon(r); }, this);
    m_rcon->setDatagramSize(m_options.datagramSize);
    m_logHost = new LogHost(*m_log, m_faults, [this] { return nowMs(); }, this);
    m_logHost->setPath(m_options.logPath);
    m_control = new ControlServer(*this, this);
    // Checks run in order and stop at the first failure, whose message is left in error.
    if (!m_rcon->listen(m_options.rconPort, error) || !m_logHost->listen(m_options.httpPort, error)
        || !m_control->listen(m_options.controlPort, error)
        || (!m_options.logFile.isEmpty() && !m_log->openFile(m_options.logFile, error))) {
        // Leave nothing half-bound, so start() can be tried again.
        delete std::exchange(m_rcon, nullptr);
        delete std::exchange(m_logHost, nullptr);
        delete std::exchange(m_control, nullptr);
        return false;
    }

    m_started = true;
    // Falls back to mp_nuked when firstMap is not a known map code.
    startMap(isMapCode(m_options.firstMap) ? m_options.firstMap : QByteArray("mp_nuked"));
    if (m_options.bots > 0) {
        m_bots = new Bots(*this, m_options.bots, this);
        m_bots->start();
    }
    // With the manual clock nothing runs until advance() is called.
    if (!m_options.manualClock)
        m_realTicker.start(100);
    return true;
}

quint16 GameSim::rconPort() const
{
    return m_rcon ? m_rcon->port() : 0;
}

quint16 GameSim::httpPort() const
{
    return m_logHost ? m_logHost->port() : 0;
}

quint16 GameSim::controlPort() const
{
    return m_control ? m_control->port() : 0;
}

QByteArray GameSim::hostname() const
{
    return m_dvars->value("sv_hostname");
}

// Clock ----------------------------------------------------------------------

qint64 GameSim::nowMs() const
{
    return m_options.manualClock ? m_virtualNow : QDateTime::currentMSecsSinceEpoch() + m_skew;
}

// Negative steps are ignored. On the real clock, advancing adds to the skew, so the server stays
// that far ahead of wall time from then on.
void GameSim::advance(qint64 ms)
{
    if (ms < 0)
        return;
    if (m_options.manualClock) {
        runDue(m_virtualNow + ms);
    } else {
        m_skew += ms;
        runDue(nowMs());
    }
}

void GameSim::schedule(qint64 delayMs, std::function<void()> task)
{
    // A negative delay counts as zero, so the task is due at once but still runs only from
    // runDue().
    m_tasks.emplace(nowMs() + qMax<qint64>(delayMs, 0), std::move(task));
}

// Each task is removed before it runs, so a task may queue new ones. Any that fall within until
// run in the same call: advance(5000) from 0, with a task at 2000 that schedules 1000 ms ahead,
// also runs the new task at 3000.
void GameSim::runDue(qint64 until)
{
    while (!m_tasks.empty() && m_tasks.begin()->first <= until) {
        auto it = m_tasks.begin();
        // The virtual clock moves to each task's due time first, so nowMs() inside the task reads
        // that time.
        if (m_options.manualClock)
            m_virtualNow = qMax(m_virtualNow, it->first);
        std::function<void()> task = std::move(it->second);
        m_tasks.erase(it);
        task();
    }
    if (m_options.manualClock)
        m_virtualNow = qMax(m_virtualNow, until);
}

// Log ------------------------------------------------------------------------

QByteArray GameSim::stamp() const
{
    // Any value other than "0" gives epoch seconds.
    if (m_dvars->value("g_logTimeStampInSeconds") != "0")
        return QByteArray::number(nowMs() / 1000);
    // Without the switch the game stamps minutes:seconds of server uptime.
    const qint64 up = (nowMs() - m_startMs) / 1000;
    // Uptime of 125 s gives minutes 2 and seconds "05".
    return rjust(up / 60, 3) + ':' + QByteArray::number(up % 60).rightJustified(2, '0');
}

void GameSim::writeLog(const QByteArray& event)
{
    m_log->write(stamp(), event);
}

QByteArray GameSim::logText() const
{
    return m_log->text();
}

// Maps -----------------------------------------------------------------------

void GameSim::startMap(const QByteArray& map)
{
    // The new generation makes the previous map's pending rejoin and time-limit tasks do nothing.
    const quint64 generation = ++m_mapGeneration;
    int playlist = 0;
    // A non-numeric playlist or one outside 1–57 falls back to 1.
    if (!toInt(m_dvars->value("playlist"), &playlist) || playlist < 1 || playlist > 57)
        playlist = 1;
    Exclusions excluded{m_dvars->value("playlist_excludeMap"), m_dvars->value("playlist_excludeGametype"), {}};
    m_map = map;
    m_playlist = playlist;
    m_gametype = gametypeFor(playlist, excluded, m_rng);
    m_inGame = true;
    m_dvars->update("mapname", m_map);
    m_dvars->update("g_gametype", m_gametype);

    writeLog("InitGame: \\g_compassShowEnemies\\0\\g_gametype\\" + m_gametype + "\\g_logTimeStampInSeconds\\"
             + m_dvars->value("g_logTimeStampInSeconds") + "\\g_randomSeed\\"
             + QByteArray::number(m_rng.bounded(1, 2147483647)) + "\\gamename\\Call of Duty: Black Ops\\mapname\\"
             + m_map + "\\playlist\\" + QByteArray::number(m_playlist)
             + "\\protocol\\2117\\shortversion\\7\\sv_hostname\\" + stripColours(hostname()) + "\\sv_maxclients\\"
             + QByteArray::number(m_options.slots) + "\\sv_privateClients\\0\\sv_ranked\\"
             + m_dvars->value("sv_ranked"));

    // Every player, the demo client included, starts the map with a zero score and the playlist's
    // full health.
    for (auto& [slot, p] : m_players) {
        p.score = 0;
        p.health = maxHealthFor(m_playlist);
    }
    // Players already on the server come back into the new map.
    schedule(rejoinDelayMs, [this, generation] {
        if (generation != m_mapGeneration)
            return;
        for (const auto& [slot, p] : m_players) {
            if (p.joined)
                writeLog("J;" + p.guid + ';' + QByteArray::number(slot) + ';' + logName(p.name));
        }
    });
    schedule(qint64(m_options.mapSeconds) * 1000, [this, generation] {
        if (generation == m_mapGeneration)
            exitLevel();
    });
    Q_EMIT mapStarted(m_map);
}

void GameSim::exitLevel()
{
    // During intermission this returns early, so changeMap() then only sets the forced next map,
    // which the pending startMap() picks up.
    if (!m_inGame)
        return;
    m_inGame = false;
    const quint64 generation = ++m_mapGeneration;
    writeLog("ExitLevel: executed");
    // The ShutdownGame line carries no generation check and is always written.
    schedule(shutdownDelayMs, [this] { writeLog("ShutdownGame:"); });
    // startMap() runs only if nothing has bumped the generation since this exit.
    schedule(intermissionMs, [this, generation] {
        if (generation == m_mapGeneration)
            startMap(nextMap());
    });
}

QByteArray GameSim::nextMap()
{
    // A forced map is used once and then cleared.
    if (!m_forcedNext.isEmpty())
        return std::exchange(m_forcedNext, QByteArray());
    Exclusions excluded{m_dvars->value("playlist_excludeMap"), m_dvars->value("playlist_excludeGametype"), {}};
    // The variables playlist_excludeDlc2–4 fill dlc[0]–dlc[2]; any non-empty value other than "0"
    // excludes that pack.
    for (int pack = 0; pack < 3; ++pack) {
        const QByteArray v = m_dvars->value("playlist_excludeDlc" + QByteArray::number(pack + 2));
        excluded.dlc[pack] = !v.isEmpty() && v != "0";
    }
    return chooseNextMap(m_map, excluded, m_rng);
}

void GameSim::changeMap(const QByteArray& map)
{
    m_forcedNext = map;
    exitLevel();
}

void GameSim::endMap()
{
    exitLevel();
}

// Server variables -----------------------------------------------------------

QByteArray GameSim::dvar(const QByteArray& name) const
{
    return m_dvars->value(name);
}

bool GameSim::setDvar(const QByteArray& name, const QByteArray& value)
{
    return m_dvars->set(name, value);
}

// Players --------------------------------------------------------------------

int GameSim::freeSlot() const
{
    // Returns the lowest free slot below the slot count, or -1 when all are taken.
    for (int slot = 0; slot < m_options.slots; ++slot) {
        if (!m_players.count(slot))
            return slot;
    }
    return -1;
}

int GameSim::addPlayer(const PlayerSetup& setup)
{
    const int slot = freeSlot();
    // A full server and a banned guid both give -1, so callers cannot tell the two apart.
    if (slot < 0 || isBanned(setup.guid))
        return -1;
    Player p;
    p.id = m_nextPlayerId++;
    p.slot = slot;
    p.name = setup.name;
    p.guid = setup.guid;
    // Without a given address, draws 10.a.b.c with a and b in 0–255 and c in 1–254.
    p.ip = setup.ip.isEmpty() ? "10." + QByteArray::number(m_rng.bounded(256)) + '.'
                                   + QByteArray::number(m_rng.bounded(256)) + '.'
                                   + QByteArray::number(m_rng.bounded(1, 255))
                             : setup.ip;
    // Servers print ports as signed 16-bit numbers, so some come out negative.
    p.port = setup.port.value_or(m_rng.bounded(-32768, 32768));
    p.qport = setup.qport.value_or(m_rng.bounded(-32768, 32768));
    p.ping = setup.ping.value_or(25 + m_rng.bounded(120));
    p.rate = setup.rate;
    p.connectStartMs = nowMs();
    p.health = maxHealthFor(m_playlist);
    m_players.emplace(slot, p);
    return slot;
}

bool GameSim::finishConnecting(int slot)
{
    Player* p = player(slot);
    if (!p || !p->connecting)
        return false;
    int axis = 0;
    int allies = 0;
    // Counts every player already on a team, connecting ones included.
    for (const auto& [s, other] : m_players) {
        axis += other.team == 1;
        allies += other.team == 2;
    }
    p->connecting = false;
    // Ties go to team 1: with 3 players on each side the newcomer joins axis.
    p->team = axis <= allies ? 1 : 2;
    p->joined = true;
    writeLog("J;" + p->guid + ';' + QByteArray::number(slot) + ';' + logName(p->name));
    return true;
}

int GameSim::joinPlayer(const PlayerSetup& setup)
{
    const int slot = addPlayer(setup);
    if (slot >= 0)
        finishConnecting(slot);
    return slot;
}

bool GameSim::removePlayer(int slot)
{
    Player* p = player(slot);
    if (!p || p->demo)
        return false;
    // A player removed while still connecting leaves no Q line, just as he left no J line.
    if (p->joined)
        writeLog("Q;" + p->guid + ';' + QByteArray::number(slot) + ';' + logName(p->name));
    m_players.erase(slot);
    return true;
}

bool GameSim::say(int slot, const QByteArray& text, bool team)
{
    const Player* p = player(slot);
    if (!p || p->connecting || p->demo)
        return false;
    // The message field starts with the game's 0x15 marker.
    writeLog(QByteArray(team ? "sayteam;" : "say;") + p->guid + ';' + QByteArray::number(slot) + ';'
             + logName(p->name) + ";\x15" + text);
    return true;
}

QByteArray GameSim::teamName(int team) const
{
    return team == 1 ? "axis" : team == 2 ? "allies" : "";
}

QByteArray GameSim::hitLine(char kind, int attacker, int victim, const QByteArray& weapon, int damage, QByteArray mod,
                            QByteArray location) const
{
    // at() requires both slots to exist; kill() and damage() check them before calling.
    const Player& v = m_players.at(victim);
    QByteArray line = QByteArray(1, kind) + ';' + v.guid + ';' + QByteArray::number(victim) + ';' + teamName(v.team)
        + ';' + logName(v.name) + ';';
    QByteArray code = weapon;
    if (attacker < 0) {
        // A world attacker has an empty guid and name, team "world" and slot -1, and gets
        // falling-death defaults. These fill the fields first, so m16_mp only ever applies to a
        // player attacker.
        line += ";-1;world;;";
        if (code.isEmpty())
            code = "none";
        if (mod.isEmpty())
            mod = "MOD_FALLING";
        if (location.isEmpty())
            location = "none";
    } else {
        const Player& a = m_players.at(attacker);
        line += a.guid + ';' + QByteArray::number(attacker) + ';' + teamName(a.team) + ';' + logName(a.name) + ';';
    }
    if (code.isEmpty())
        code = "m16_mp";
    if (mod.isEmpty())
        mod = meansOfDeathFor(code);
    // Splash damage has no body location; any other means of death defaults to torso_upper.
    if (location.isEmpty())
        location = mod.contains("SPLASH") ? "none" : "torso_upper";
    return line + code + ';' + QByteArray::number(damage) + ';' + mod + ';' + location;
}

bool GameSim::kill(int attacker, int victim, const QByteArray& weapon, int damage, const QByteArray& mod,
                   const QByteArray& location)
{
    Player* v = player(victim);
    Player* a = attacker < 0 ? nullptr : player(attacker);
    if (!v || v->demo || v->connecting || (attacker >= 0 && (!a || a->demo || a->connecting)))
        return false;
    writeLog(hitLine('K', attacker, victim, weapon, damage, mod, location));
    // Self-kills and world kills give no score; any other kill adds 100.
    if (a && a != v)
        a->score += 100;
    // The victim comes back at full health, standing for a respawn.
    v->health = maxHealthFor(m_playlist);
    return true;
}

bool GameSim::damage(int attacker, int victim, const QByteArray& weapon, int damage, const QByteArray& mod,
                     const QByteArray& location)
{
    Player* v = player(victim);
    Player* a = attacker < 0 ? nullptr : player(attacker);
    if (!v || v->demo || v->connecting || (attacker >= 0 && (!a || a->demo || a->connecting)))
        return false;
    writeLog(hitLine('D', attacker, victim, weapon, damage, mod, location));
    // Health is not clamped; only fight() checks it before choosing damage or kill.
    v->health -= damage;
    return true;
}

bool GameSim::setPing(int slot, int ping)
{
    Player* p = player(slot);
    if (!p || p->demo)
        return false;
    p->ping = ping;
    return true;
}

bool GameSim::setShape(int slot, LineShape shape)
{
    Player* p = player(slot);
    if (!p)
        return false;
    p->shape = shape;
    return true;
}

Player* GameSim::player(int slot)
{
    auto it = m_players.find(slot);
    return it == m_players.end() ? nullptr : &it->second;
}

int GameSim::findPlayer(const QByteArray& reference) const
{
    int slot = -1;
    // A numeric reference is always taken as a slot, so a player whose name is a number cannot be
    // found by name.
    if (toInt(reference, &slot))
        return m_players.count(slot) ? slot : -1;
    const QByteArray wanted = logName(reference);
    for (const auto& [s, p] : m_players) {
        // Compares after logName() on both sides, and the first match in slot order wins.
        if (sameWord(logName(p.name), wanted))
            return s;
    }
    return -1;
}

void GameSim::ban(const Player& player, qint64 untilMs)
{
    m_bans.append({player.guid, logName(player.name), untilMs});
}

bool GameSim::isBanned(const QByteArray& guid) const
{
    for (const Ban& b : m_bans) {
        // untilMs 0 means a permanent ban; a timed ban lapses once the clock passes it.
        if (b.guid == guid && (b.untilMs == 0 || b.untilMs > nowMs()))
            return true;
    }
    return false;
}

void GameSim::stopBots()
{
    if (m_bots)
        m_bots->stop();
}

// RCON -----------------------------------------------------------------------

std::optional<QByteArray> GameSim::handleRcon(const RconRequest& request)
{
    // Every request is recorded and signalled, including those with a wrong password.
    const ReceivedCommand received{request.command, nowMs(), request.password == m_options.password};
    m_received.append(received);
    Q_EMIT commandReceived(received);
    if (!received.passwordOk)
        return QByteArray("Invalid password.\n");
    return runCommand(request.command);
}

bool GameSim::loadScenario(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return false;
    }
    // The whole file is parsed before anything is scheduled, so a parse error queues nothing.
    const std::optional<QList<ScenarioEvent>> events = parseScenario(file.readAll(), error);
    if (!events)
        return false;
    for (const ScenarioEvent& event : *events) {
        // Event times count from the moment the scenario is loaded, not from server start.
        schedule(event.atMs, [this, event] {
            const ScriptResult result = runScriptCommand(*this, event.command);
            if (!result.ok)
                qWarning("scenario line %d: %s", event.line, result.lines.value(0).constData());
        });
    }
    return true;
}

} // namespace zentravo::gamesim
