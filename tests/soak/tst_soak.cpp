// Three days of a busy server in virtual time: 18 bots join, chat, fight and
// leave while the server, the log host and the player database fail on a
// fixed schedule. At the end every kill, ban and player the server saw must
// be in the database exactly once, the queue must be empty and memory flat.
//
// ZENTRAVO_SOAK_HOURS shortens (or lengthens) the run; the default is 72.
// ZENTRAVO_SOAK_SEED plays another game; the default is fixed.

#include "core/Installation.h"
#include "engine/Engine.h"
#include "engine/EngineFootprint.h"
#include "link/CommandQueue.h"
#include "link/RconTransport.h"
#include "logfeed/LogDownloader.h"
#include "players/PlayerDatabase.h"

#include "TestSupport.h"
#include "VirtualClock.h"
#include "gamesim/GameSimFixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QNetworkProxyFactory>
#include <QRegularExpression>
#include <QTest>

#include <malloc.h>

#include <functional>
#include <map>
#include <set>
#include <memory>

using namespace zentravo;
using namespace zentravo::test;

namespace {

constexpr qint64 Minute = 60'000;
constexpr qint64 Hour = 60 * Minute;
// One step of both clocks; the sockets are drained after each.
constexpr qint64 StepMs = 1000;

gamesim::Options soakOptions()
{
    gamesim::Options o = gamesim::GameSimFixture::testOptions();
    o.bots = 18;
    o.botPace = 4; // a kill every few seconds and chat in between: busy, and three days still run in well under a minute
    o.seed = qEnvironmentVariableIsSet("ZENTRAVO_SOAK_SEED") ? quint32(qEnvironmentVariableIntValue("ZENTRAVO_SOAK_SEED"))
                                                             : 20261213;
    o.adminGuid = "8326146"; // the first bot, made an Admin: he types admin commands now and then
    // A full player list takes two datagrams, so a lost second one cuts the
    // list's tail. (A lost middle one of three would splice two players'
    // lines into one, which no reader can tell from a real line.)
    o.datagramSize = 1400;
    o.slots = 24;         // room for newcomers beside the bots
    // The simulator's log buffer (in this process) at its full size within
    // the first hours, so the memory figures show the engine; still four
    // times the largest tail the tool asks for.
    o.logKeepBytes = 1024 * 1024;
    return o;
}

// Counts the socket and timer events the event loop delivers, so the pump
// knows when the loopback traffic has settled.
class ActivityCounter : public QObject {
public:
    int events = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::SockAct:
        case QEvent::SockClose:
        case QEvent::Timer:
        case QEvent::MetaCall:
            ++events;
            break;
        default:
            break;
        }
        return false;
    }
};

// The name as the tool files it: colour codes gone, runs of blanks one.
QString filedName(const QByteArray& raw)
{
    QString name = QString::fromLatin1(raw);
    name.remove(QRegularExpression(QStringLiteral("\\^[0-9]")));
    return name.simplified();
}

qint64 residentKb()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() * 4 : 0; // pages of 4 KiB
}

struct Soak {
    gamesim::GameSimFixture server{soakOptions()};
    TestHome home;
    VirtualClock clock;
    ScriptedPrompts prompts;
    std::unique_ptr<Engine> engine;
    ActivityCounter activity;

    // What the server itself did, the truth the database is held to.
    struct Truth {
        int kills = 0;
        int deaths = 0;
    };
    std::map<QString, Truth> combat;       // per GUID
    std::map<QString, QString> everyone;    // GUID -> filed name
    std::map<QString, QString> banned;      // GUID -> the command that banned him
    std::map<QString, int> connections;     // filed name -> times he connected
    std::map<QString, int> welcomes;        // filed name -> greetings the server received
    quint64 lastPlayerId = 0;
    std::set<QString> offenders;            // GUIDs that said the banned word
    int databaseReturns = 0;
    bool logLive = false; // the tool's first download is history, shown but not acted on
    int killLines = 0;
    int polls = 0;
    int logFetches = 0;

    Soak()
    {
        home.setLine("Lang Filter", "Lang Filter = 1");
        home.setLine("Lang List", "Lang List = b|hacker");
        // A short chat view: the whole view is written to Chat.rtf after each
        // batch that brought chat, and at the default 1000 lines that file
        // alone would take a third of the run.
        home.setLine("Chat Time", "Chat Time = 100");
        ServerBlockRequest block;
        block.home = home.path();
        block.host = QStringLiteral("127.0.0.1");
        block.port = server.sim().rconPort();
        block.password = QString::fromLatin1(server.sim().password());
        block.logUrl = QStringLiteral("http://127.0.0.1") + QString::fromLatin1(server.sim().logPath());
        block.slots = 24;
        block.name = QStringLiteral("Soak");
        QString error;
        writeServerBlock(block, &error);
        engine = std::make_unique<Engine>(clock, prompts, home.path());
        engine->setLogHost(QStringLiteral("127.0.0.1"), server.sim().httpPort());
        QCoreApplication::instance()->installEventFilter(&activity);

        gamesim::GameSim& sim = server.sim();
        QObject::connect(&sim, &gamesim::GameSim::logLineWritten, [this](const QByteArray& line) { heard(line); });
        QObject::connect(&sim, &gamesim::GameSim::commandReceived, [this](const gamesim::ReceivedCommand& c) {
            received(c);
        });
        QObject::connect(&engine->transport(), &RconTransport::statusReplyComplete, [this] { ++polls; });
        QObject::connect(&engine->downloader(), &LogDownloader::answered, [this] {
            ++logFetches;
            logLive = true;
        });
    }
    ~Soak() { QCoreApplication::instance()->removeEventFilter(&activity); }

    QString databasePath() const { return home.path() + QStringLiteral("/Data/playerdb.sqlite"); }

    // Every kill line after the first download counts by the tool's rules:
    // the victim a death; the attacker a kill unless the world (slot -1, no
    // GUID) or the victim himself killed him. The democlient is always on
    // this server, so every match counts. Lines the first download brought
    // are history: the tool does not count them.
    void heard(const QByteArray& line)
    {
        const qsizetype space = line.indexOf(' ');
        const QList<QByteArray> f = line.mid(space + 1).trimmed().split(';');
        if (f.value(0) == "J" && f.size() >= 4)
            everyone[QString::fromLatin1(f[1])] = filedName(f[3]);
        if (f.value(0) != "K" || f.size() < 9 || !logLive)
            return;
        ++killLines;
        const QString victim = QString::fromLatin1(f[1]);
        const QString attacker = QString::fromLatin1(f[5]);
        if (!victim.isEmpty())
            ++combat[victim].deaths;
        if (f[6] != "-1" && !attacker.isEmpty() && f[6] != f[2] && attacker != victim)
            ++combat[attacker].kills;
    }

    void received(const gamesim::ReceivedCommand& command)
    {
        static const QRegularExpression welcome(QStringLiteral("^say \\^2Welcome .*\\^1(.*) \\^2to Soak$"));
        if (const QRegularExpressionMatch m = welcome.match(QString::fromLatin1(command.text)); m.hasMatch())
            ++welcomes[m.captured(1)];
        const QList<QByteArray> words = command.text.split(' ');
        if (words.size() < 2 || (words[0] != "banclient" && words[0] != "tempbanclient"))
            return;
        if (const gamesim::Player* p = server.sim().player(words[1].toInt()))
            banned[QString::fromLatin1(p->guid)] = QString::fromLatin1(words[0]);
    }

    // Both clocks move one step, then the loopback traffic runs until it settles.
    void step(qint64 ms)
    {
        clock.advance(ms);
        server.sim().advance(ms);
        noteConnections();
        pump();
    }
    // Each player's connections, told apart by the server's id for each.
    void noteConnections()
    {
        quint64 newest = lastPlayerId;
        for (const auto& [slot, p] : server.sim().players()) {
            if (p.demo || p.id <= lastPlayerId)
                continue;
            ++connections[filedName(p.name)];
            newest = qMax(newest, p.id);
        }
        lastPlayerId = newest;
    }
    // Runs the event loop until two passes in a row deliver nothing: each
    // request the step's timers sent has been answered by then (loopback
    // delivers at once), or no answer is coming and the engine's own
    // time-out, in virtual time, will carry it. Nothing here waits for time.
    void pump()
    {
        int quiet = 0;
        for (int pass = 0; pass < 64 && quiet < 2; ++pass) {
            activity.events = 0;
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            quiet = activity.events == 0 ? quiet + 1 : 0;
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    void run(qint64 ms)
    {
        for (qint64 t = 0; t < ms; t += StepMs)
            step(StepMs);
    }
};

// A fault switched on at `at` for `length`, again every `every`.
struct FaultWindow {
    const char* name;
    qint64 at;
    qint64 length;
    qint64 every;
    std::function<void(Soak&, bool)> set;

    bool activeAt(qint64 t) const { return t >= at && (t - at) % every < length; }
};

// The player database file vanishes, as an operator's backup script or a
// restore would make it, and comes back: every other time moved back (the
// same file), else as a copy (another file in its place).
void setDatabaseAway(Soak& soak, bool away)
{
    const QString path = soak.databasePath();
    const QString aside = path + QStringLiteral(".away");
    if (away) {
        QVERIFY(QFile::rename(path, aside));
        return;
    }
    if (++soak.databaseReturns % 2 == 1) {
        QVERIFY(QFile::rename(aside, path));
        return;
    }
    QVERIFY(QFile::copy(aside, path));
    QVERIFY(QFile::remove(aside));
}

const QList<FaultWindow>& faultSchedule()
{
    using S = Soak;
    static const QList<FaultWindow> windows{
        {"rcon silent", 2 * Hour, 5 * Minute, 6 * Hour, [](S& s, bool on) { s.server.sim().faults().rconSilent = on; }},
        {"second datagram lost", 3 * Hour, 20 * Minute, 6 * Hour,
         [](S& s, bool on) { s.server.sim().faults().dropSecondDatagram = on; }},
        {"database away", 2 * Hour + 3 * Minute, 6 * Minute, 6 * Hour, setDatabaseAway},
        {"http stall", 2 * Hour + 30 * Minute, 4 * Minute, 8 * Hour,
         [](S& s, bool on) { s.server.sim().faults().httpStall = on; }},
        {"http reset", 4 * Hour + 10 * Minute, 4 * Minute, 8 * Hour,
         [](S& s, bool on) { s.server.sim().faults().httpReset = on; }},
        {"http endless body", 6 * Hour, 3 * Minute, 8 * Hour,
         [](S& s, bool on) { s.server.sim().faults().httpStreamForever = on; }},
        {"http rate limit", 5 * Hour, 30 * Minute, 12 * Hour,
         [](S& s, bool on) { s.server.sim().faults().rateLimitSeconds = on ? 30 : 0; }},
    };
    return windows;
}

// Troublemakers: a new player now and then who calls someone a hacker; some
// of them while a fault is on.
struct Troll {
    qint64 at;
    int number;
};

QList<Troll> trollSchedule(qint64 end)
{
    QList<Troll> trolls;
    int n = 0;
    for (qint64 t = 30 * Minute; t < end - 2 * Hour; t += 3 * Hour)
        trolls.append({t, ++n});
    for (qint64 t = 2 * Hour + 4 * Minute; t < end - 2 * Hour; t += 12 * Hour) // database away, server silent
        trolls.append({t, ++n});
    for (qint64 t = 3 * Hour + 5 * Minute; t < end - 2 * Hour; t += 12 * Hour) // second datagrams lost
        trolls.append({t, ++n});
    for (qint64 t = 4 * Hour + 11 * Minute; t < end - 2 * Hour; t += 16 * Hour) // log host resets
        trolls.append({t, ++n});
    return trolls;
}


struct Sample {
    qint64 items = 0;
    qint64 rssKb = 0;
    qint64 heapKb = 0;
    QString parts;
};

Sample sample(Engine& engine)
{
    const EngineFootprint footprint = EngineFootprint::of(engine);
    return {footprint.total(), residentKb(), qint64(mallinfo2().uordblks / 1024), footprint.describe()};
}

} // namespace

class TestSoak : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // The program folder in memory where there is such a place: the run
        // is about the engine, not the disk (each Chat.rtf write is flushed).
        if (QFileInfo(QStringLiteral("/dev/shm")).isWritable())
            qputenv("TMPDIR", "/dev/shm");
        // Loopback only: no proxy look-ups for the many sockets.
        QNetworkProxyFactory::setUseSystemConfiguration(false);
    }

    void threeDaysUnderFaults()
    {
        const int hours = qEnvironmentVariableIsSet("ZENTRAVO_SOAK_HOURS")
                              ? qEnvironmentVariableIntValue("ZENTRAVO_SOAK_HOURS")
                              : 72;
        const qint64 end = hours * Hour;
        QElapsedTimer real;
        real.start();

        Soak soak;
        QVERIFY2(soak.server.ok(), qPrintable(soak.server.error()));
        soak.engine->start();
        soak.run(10'000);
        QVERIFY(QFile::exists(soak.databasePath()));
        PlayerDatabase& db = soak.engine->database();
        QVERIFY(db.addPlayer(QStringLiteral("Rook"), QStringLiteral("8326146"), QStringLiteral("Admin"))
                || db.setGroup(db.findPlayerId(QStringLiteral("8326146")), QStringLiteral("Admin")));

        const QList<FaultWindow>& faults = faultSchedule();
        QList<bool> on(faults.size(), false);
        int faultsSwitched = 0;
        QList<Troll> trolls = trollSchedule(end);
        std::map<qint64, std::function<void()>> scripted;
        for (const Troll& troll : std::as_const(trolls)) {
            const QByteArray name = "Troll" + QByteArray::number(troll.number);
            const QByteArray guid = QByteArray::number(55500000 + troll.number);
            scripted[troll.at] = [&soak, name, guid] {
                gamesim::PlayerSetup setup;
                setup.name = name;
                setup.guid = guid;
                setup.ping = 60;
                const int slot = soak.server.sim().joinPlayer(setup);
                if (slot < 0)
                    return; // a full server; the next one comes
                soak.server.sim().schedule(40'000, [&soak, slot, guid] {
                    if (const gamesim::Player* p = soak.server.sim().player(slot); p && p->guid == guid)
                        if (soak.server.sim().say(slot, "you are a HACKER"))
                            soak.offenders.insert(QString::fromLatin1(guid));
                });
            };
        }

        QList<Sample> samples;
        for (qint64 t = 10'000; t < end; t += StepMs) {
            for (int i = 0; i < faults.size(); ++i) {
                const bool active = faults[i].activeAt(t) && t < end - Hour;
                if (active != on[i]) {
                    faults[i].set(soak, active);
                    on[i] = active;
                    faultsSwitched += active;
                }
            }
            while (!scripted.empty() && scripted.begin()->first <= t) {
                scripted.begin()->second();
                scripted.erase(scripted.begin());
            }
            soak.step(StepMs);
            if (t % Hour == 0 && t > 0) {
                samples.append(sample(*soak.engine));
                soak.server.sim().clearReceivedCommands(); // the bans were noted as they came
            }
        }

        // Quiet: the bots stop, the last lines are fetched and written.
        soak.server.sim().stopBots();
        soak.run(2 * Minute);
        samples.append(sample(*soak.engine));

        // The faults reached the tool: each was noticed, and each ended.
        const QByteArray serverLog = soak.home.serverLog();
        const QStringList notices{"Player database connection lost", "Player database connection restored",
                                  "RCON connection error retrieving status - timeout", "RCON connection re-established",
                                  "did not end within 21 seconds", "dropped the connection without answering",
                                  "Connection to GameServers re-established"};
        QStringList noticed;
        for (const QString& notice : notices) {
            if (serverLog.contains(notice.toLatin1()))
                noticed << notice;
        }
        QCOMPARE(noticed, notices);
        // Every kill counted once.
        const QList<PlayerRecord> records = db.allRecords();
        QStringList wrong;
        std::map<QString, int> perGuid;
        for (const PlayerRecord& r : records) {
            ++perGuid[r.guid];
            const Soak::Truth truth = soak.combat.count(r.guid) ? soak.combat.at(r.guid) : Soak::Truth{};
            if (r.kills != truth.kills || r.deaths != truth.deaths)
                wrong << QStringLiteral("%1 %2: kills %3 (truth %4), deaths %5 (truth %6)")
                             .arg(r.guid, r.userName)
                             .arg(r.kills)
                             .arg(truth.kills)
                             .arg(r.deaths)
                             .arg(truth.deaths);
        }
        for (const auto& [guid, truth] : soak.combat) {
            if (!perGuid.count(guid))
                wrong << QStringLiteral("%1: no record, truth kills %2 deaths %3").arg(guid).arg(truth.kills).arg(truth.deaths);
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(u'\n')));

        // Every player once, under his name.
        QStringList players;
        for (const PlayerRecord& r : records)
            players << r.guid + u' ' + r.userName;
        QStringList truthPlayers;
        for (const auto& [guid, name] : soak.everyone)
            truthPlayers << guid + u' ' + name;
        players.sort();
        QVERIFY2(players == truthPlayers, qPrintable(QStringLiteral("filed:\n%1\nplayed:\n%2")
                                                         .arg(players.join(u'\n'), truthPlayers.join(u'\n'))));

        // Every ban on its record.
        QStringList bans;
        QStringList truthBans;
        for (const auto& [guid, how] : soak.banned) {
            truthBans << guid + QStringLiteral(" Banned");
            const auto record = db.record(db.findPlayerId(guid));
            bans << guid + u' ' + (record ? record->group : QStringLiteral("(no record)"));
        }
        QCOMPARE(bans, truthBans);
        // Banned were those who said the word, and nobody else (a ban that
        // reached a newcomer in the offender's slot would show here).
        QStringList bannedGuids;
        for (const auto& [guid, how] : soak.banned)
            bannedGuids << guid;
        QStringList offenders(soak.offenders.begin(), soak.offenders.end());
        QCOMPARE(bannedGuids, offenders);
        QVERIFY(soak.banned.size() >= 4);

        // Greeted at most once per connection (a greeting for someone who has
        // left is dropped), however often the database came and went.
        QStringList greetedTooOften;
        for (const auto& [name, count] : soak.welcomes) {
            if (count > soak.connections[name])
                greetedTooOften << QStringLiteral("%1: %2 greetings, %3 connections").arg(name).arg(count).arg(soak.connections[name]);
        }
        QVERIFY2(greetedTooOften.isEmpty(), qPrintable(greetedTooOften.join(u'\n')));
        QVERIFY(!soak.welcomes.empty());

        // The queue drained.
        QVERIFY2(soak.engine->queue().isEmpty(), qPrintable(QString::number(soak.engine->queue().commands().size())));

        const Sample first = samples.value(0);
        const Sample last = samples.value(samples.size() - 1);
        // Memory flat after the first hour. The engine's containers: the
        // server view may still fill up to its 100-line limit, nothing else
        // may grow. The process: the simulator's log buffer (2 MiB at most,
        // full within the first hours), the database's page cache and the
        // allocator's slack fit in 4 MiB; a leak of a few hundred bytes per
        // poll or kill would pass that within the first day.
        constexpr qint64 ItemMargin = 128;
        constexpr qint64 RssMarginKb = 4 * 1024;
        for (int h = 0; h < samples.size(); ++h)
            QVERIFY2(samples[h].items <= first.items + ItemMargin,
                     qPrintable(QStringLiteral("hour %1: %2").arg(h + 1).arg(samples[h].parts)));
        QVERIFY2(last.rssKb - first.rssKb <= RssMarginKb,
                 qPrintable(QStringLiteral("%1 kB then %2 kB").arg(first.rssKb).arg(last.rssKb)));
        qInfo("soak virtual_hours=%d real_s=%.1f kills=%d bans=%zu players=%zu polls=%d log_fetches=%d faults=%d "
              "container_items_h1=%lld container_items_h%d=%lld rss_kb_h1=%lld rss_kb_h%d=%lld",
              hours, real.elapsed() / 1000.0, soak.killLines, soak.banned.size(), soak.everyone.size(), soak.polls,
              soak.logFetches, faultsSwitched, first.items, hours, last.items, first.rssKb, hours, last.rssKb);
        QStringList hourly;
        for (const Sample& s : std::as_const(samples))
            hourly << QStringLiteral("%1/%2/%3").arg(s.items).arg(s.rssKb).arg(s.heapKb);
        qInfo("soak hourly items/rss_kb/heap_kb: %s", qPrintable(hourly.join(u' ')));
        qInfo("soak footprint h1: %s", qPrintable(first.parts));
        qInfo("soak footprint end: %s", qPrintable(last.parts));
    }
};

QTEST_GUILESS_MAIN(TestSoak)
#include "tst_soak.moc"
