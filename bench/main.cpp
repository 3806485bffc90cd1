// Measures the engine's hot paths and prints one "name: value unit" line per
// figure, so runs can be compared. The million-record player database is
// built on first use in a temporary folder and reused by later runs.

#include "core/SettingsLoader.h"
#include "engine/EngineParts.h"
#include "logfeed/HttpAnswer.h"
#include "logfeed/LogTail.h"
#include "players/PlayerLogModel.h"

#include "TestSupport.h"
#include "VirtualClock.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>

#include <algorithm>
#include <cstdio>
#include <ctime>

using namespace zentravo;

namespace {

// Wall time, or with ZENTRAVO_BENCH_CPU=1 the thread's CPU time: on a busy
// machine CPU time compares two builds where wall time mostly shows the load.
class BenchTimer {
public:
    void start() { restart(); }
    void restart() { startNs_ = nowNs(); }
    qint64 nsecsElapsed() const { return nowNs() - startNs_; }

private:
    static qint64 nowNs()
    {
        static const bool cpu = qEnvironmentVariableIntValue("ZENTRAVO_BENCH_CPU") == 1;
        if (!cpu) {
            static QElapsedTimer wall;
            if (!wall.isValid())
                wall.start();
            return wall.nsecsElapsed();
        }
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
    }
    qint64 startNs_ = 0;
};

constexpr int Records = 1'000'000;

void print(const char* name, double value, const char* unit)
{
    std::printf("%s: %.3f %s\n", name, value, unit);
    std::fflush(stdout);
}

QString guidOf(int i)
{
    return QString::number(10'000'000 + i);
}

QString fixtureHome()
{
    const QString home = QDir::tempPath() + QStringLiteral("/zentravo-bench");
    QDir().mkpath(home + QStringLiteral("/Data"));
    QDir().mkpath(home + QStringLiteral("/Logs"));
    return home;
}

// Fills the database once; later runs find it complete.
bool buildFixture(const QString& home, const Clock& clock)
{
    PlayerDatabase db(clock);
    const auto opened = db.open(QStringLiteral("Data\\bench-1m.sqlite"), home);
    if (!opened.ok) {
        std::fprintf(stderr, "cannot open the bench database: %s\n", qPrintable(opened.error));
        return false;
    }
    if (db.recordCount() >= Records)
        return true;
    std::fprintf(stderr, "building a %d-record player database (first run only)...\n", Records);
    {
        QSqlDatabase bulk = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench-bulk"));
        bulk.setDatabaseName(home + QStringLiteral("/Data/bench-1m.sqlite"));
        if (!bulk.open())
            return false;
        QSqlQuery pragma(bulk);
        pragma.exec(QStringLiteral("PRAGMA synchronous=OFF"));
        bulk.transaction();
        QSqlQuery insert(bulk);
        insert.prepare(QStringLiteral("INSERT INTO playerdb (UserName, \"Group\", guid, FirstSeen, lastseen, Server, "
                                      "kills, deaths) VALUES (?, 'D', ?, ?, ?, 'Bench', ?, ?)"));
        const QDateTime now = clock.now();
        for (int i = db.recordCount(); i < Records; ++i) {
            insert.bindValue(0, QStringLiteral("Player%1").arg(i));
            insert.bindValue(1, guidOf(i));
            insert.bindValue(2, now);
            insert.bindValue(3, now);
            insert.bindValue(4, i % 997);
            insert.bindValue(5, i % 991);
            if (!insert.exec()) {
                std::fprintf(stderr, "insert failed: %s\n", qPrintable(insert.lastError().text()));
                return false;
            }
        }
        bulk.commit();
        bulk.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench-bulk"));
    return true;
}

// The settings a new installation ships with: the command words and groups.
void writeShippedSettings(EngineParts& parts)
{
    QFile file(parts.settings.path());
    if (file.open(QIODevice::WriteOnly))
        file.write(test::shippedSettings());
    file.close();
    SettingsLoader loader(parts.settings, parts.config, parts.groups, parts.prompts);
    loader.loadSettings();
    parts.registry.settingsApplied();
    parts.config.ServerMode = true; // no log files: the commands are what is measured
    parts.config.MaxClients = 19;
}

QStringList statusReply(int players)
{
    QStringList lines{QStringLiteral("print"), QStringLiteral("map: mp_nuked"),
                      QStringLiteral("num score ping guid       name            team lastmsg address               qport rate"),
                      QStringLiteral("--- ----- ---- ---------- --------------- ---- ------- --------------------- ----- -----"),
                      QStringLiteral("  0     0    0          0 democlient         0  362150 unknown                 1773  5000")};
    for (int slot = 1; slot <= players; ++slot) {
        lines << QStringLiteral("%1 %2 %3 %4 Player%5 %6 0 10.0.0.%1:3074 %7 25000")
                     .arg(slot, 3)
                     .arg(slot * 10, 5)
                     .arg(40 + slot, 4)
                     .arg(guidOf(slot * 50'000 + 7))
                     .arg(slot * 50'000 + 7)
                     .arg(1 + slot % 2)
                     .arg(1000 + slot);
    }
    return lines;
}

// A command-heavy game log against the million-record database: one line in
// five is a "!" command of one of the 18 players online, each checked against
// the speaker's record and answered; the rest damage and kills.
void benchCommandLog(EngineParts& parts, VirtualClock& clock)
{
    writeShippedSettings(parts);
    const QStringList commands{"!whoami", "!cmd", "!players", "!groups", "!rules", "!version", "!kick Player57", "!stats"};
    QStringList lines;
    constexpr int Lines = 100'000;
    lines.reserve(Lines);
    for (int i = 0; i < Lines; ++i) {
        const int slot = 1 + i % 18;
        const int other = 1 + (i + 7) % 18;
        const QString stamp = QString::number(1765432100 + i);
        if (i % 5 == 4) {
            lines << QStringLiteral("%1 say;%2;%3;Player%4;\x15%5")
                         .arg(stamp, guidOf(slot * 50'000 + 7))
                         .arg(slot)
                         .arg(slot * 50'000 + 7)
                         .arg(commands[(i / 5) % commands.size()]);
        } else {
            lines << QStringLiteral("%1 %2;%3;%4;allies;Player%5;%6;%7;axis;Player%8;ak47_mp;35;MOD_RIFLE_BULLET;head")
                         .arg(stamp, i % 5 == 3 ? QStringLiteral("K") : QStringLiteral("D"), guidOf(other * 50'000 + 7))
                         .arg(other)
                         .arg(other * 50'000 + 7)
                         .arg(guidOf(slot * 50'000 + 7))
                         .arg(slot)
                         .arg(slot * 50'000 + 7);
        }
    }
    // Batches as downloads deliver them, a second or more apart.
    constexpr int BatchLines = 200;
    qint64 elapsedNs = 0;
    BenchTimer timer;
    for (qsizetype at = 0; at < lines.size(); at += BatchLines) {
        const QStringList batch = lines.mid(at, BatchLines);
        clock.advance(1000);
        timer.restart();
        parts.parser.handleBatch(batch);
        elapsedNs += timer.nsecsElapsed();
    }
    const double rate = lines.size() / (elapsedNs / 1e9);
    if (parts.queue.commands().size() < Lines / 5) {
        std::fprintf(stderr, "the commands were not answered (%lld replies)\n",
                     static_cast<long long>(parts.queue.commands().size()));
        return;
    }
    print("log_lines_per_s_commands", rate, "lines/s");
}

// Median of `rounds` runs of `work`, in milliseconds; the clock moves a
// second before each, so nothing is answered from the last run's memory.
template <class Work>
double medianMs(VirtualClock& clock, int rounds, Work work)
{
    QList<double> samples;
    BenchTimer timer;
    for (int i = 0; i < rounds; ++i) {
        clock.advance(1000);
        timer.start();
        work();
        samples << timer.nsecsElapsed() / 1e6;
    }
    std::sort(samples.begin(), samples.end());
    return samples[rounds / 2];
}

// Kill counting and rank answers against the million-record database.
void benchKillsAndRanks(EngineParts& parts, VirtualClock& clock)
{
    parts.slots.DemoClientPresent = true;
    int stamp = 1765500000;
    const double batchMs = medianMs(clock, 50, [&] {
        QStringList kills;
        for (int i = 0; i < 200; ++i) {
            const int attacker = 1 + i % 18;
            const int victim = 1 + (i + 5) % 18;
            kills << QStringLiteral("%1 K;%2;%3;axis;Player%4;%5;%6;allies;Player%7;ak47_mp;100;MOD_HEAD_SHOT;head")
                         .arg(QString::number(++stamp), guidOf(victim * 50'000 + 7), QString::number(victim),
                              QString::number(victim * 50'000 + 7), guidOf(attacker * 50'000 + 7),
                              QString::number(attacker), QString::number(attacker * 50'000 + 7));
        }
        parts.parser.handleBatch(kills);
    });
    print("kills_batch_1m_db", batchMs, "ms");

    PlayerDatabase& db = parts.database;
    // Kills are spread evenly over 0..996: a player near the top, one in the middle.
    const int nearTop = db.findPlayerId(guidOf(996));
    const int middle = db.findPlayerId(guidOf(500'000 + 498));
    print("rank_1m_db", medianMs(clock, 51, [&] { db.rankOf(nearTop); }), "ms");
    print("rank_1m_db_middle_player", medianMs(clock, 11, [&] { db.rankOf(middle); }), "ms");
    print("top5_1m_db", medianMs(clock, 51, [&] { db.topPlayers(5); }), "ms");
}

// The player log over the million-record database: the first screen as the
// page opens, and a header click (a sort by name, each way in turn).
void benchPlayerLog(EngineParts& parts, VirtualClock& clock)
{
    const GroupTable& groups = parts.groups;
    const auto groupName = [&groups](const QString& stored) {
        return stored == u"D" ? groups.entry(groups.DefaultGroup()).Name : groups.FindGroup(stored);
    };
    print("player_log_first_screen_1m_db", medianMs(clock, 21, [&] {
              PlayerLogModel model(parts.database, groupName);
              model.reload();
          }), "ms");
    PlayerLogModel model(parts.database, groupName);
    model.reload();
    bool descending = false;
    print("player_log_sort_1m_db", medianMs(clock, 21, [&] {
              descending = !descending;
              model.sort(PlayerLogModel::Username, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
          }), "ms");
    // A search reads the whole table: a piece held by one record in ten thousand.
    int round = 0;
    print("player_log_search_1m_db", medianMs(clock, 5, [&] {
              model.setSearch(QStringLiteral("layer%1").arg(1000 + ++round));
          }), "ms");
}

void benchDatabase(const QString& home)
{
    VirtualClock clock;
    test::ScriptedPrompts prompts;
    EngineParts parts(clock, prompts, home);
    parts.config.MaxClients = 19;
    parts.slots.setMaxClients(19);
    parts.state.GameRunning = true;
    parts.state.LogLive = true;
    parts.config.ServerMode = true; // no log files: the database is what is measured

    BenchTimer timer;
    timer.start();
    const auto opened = parts.database.open(QStringLiteral("Data\\bench-1m.sqlite"), home);
    const int count = parts.database.recordCount();
    parts.online.createRows(parts.config.MaxClients);
    const double startupMs = timer.nsecsElapsed() / 1e6;
    if (!opened.ok || count < Records) {
        std::fprintf(stderr, "bench database unusable (%d records)\n", count);
        return;
    }
    print("startup_1m_db", startupMs, "ms");

    StatusPoller& poller = parts.poller;

    const QStringList reply = statusReply(18);
    poller.parseReply(reply); // the arrivals: records updated once
    constexpr int Rounds = 200;
    QList<double> samples;
    for (int i = 0; i < Rounds; ++i) {
        clock.advance(10'000); // polls are seconds apart: nothing is remembered from the last one
        timer.restart();
        poller.parseReply(reply);
        samples << timer.nsecsElapsed() / 1e6;
    }
    std::sort(samples.begin(), samples.end());
    print("poll_18_players_1m_db", samples[Rounds / 2], "ms");
    print("poll_18_players_1m_db_p99", samples[Rounds * 99 / 100], "ms");

    benchCommandLog(parts, clock);
    benchKillsAndRanks(parts, clock);
    benchPlayerLog(parts, clock);
}

QByteArray chunked(const QByteArray& body, qsizetype start = 5000, qsizetype total = 15000)
{
    QByteArray out = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nContent-Range: bytes " + QByteArray::number(start) +
                     '-' + QByteArray::number(start + body.size() - 1) + '/' + QByteArray::number(total) + "\r\n\r\n";
    for (qsizetype at = 0; at < body.size(); at += 1000) {
        const QByteArray piece = body.mid(at, 1000);
        out += QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n";
    }
    return out + "0\r\n\r\n";
}

// What the log downloader does with a complete answer whose Content-Range
// says where the window lies: the window's new lines, found by offset.
QStringList freshLines(LogTail& tail, const QByteArray& answer)
{
    const LogTail::Step step = tail.take(logWindow(HttpAnswer::parse(answer, false), LogTail::TailBytes));
    return step.handOn ? step.lines : QStringList();
}

// rulesOnly: only the replay with every rule on (for profiling that case).
void benchLog(const QString& home, bool rulesOnly = false)
{
    VirtualClock clock;
    test::ScriptedPrompts prompts;
    EngineParts parts(clock, prompts, home); // its database is never opened: no database work
    parts.config.ServerMode = true;
    parts.config.MaxClients = 19;
    parts.slots.setMaxClients(19);
    parts.state.LogLive = true;
    LogParser& parser = parts.parser;

    // A busy server's mix: mostly damage and kills, one line in ten chat.
    const QByteArray kill = "K;56089378;2;allies;big bad wolf;8326146;1;axis;Rook;ak47_gl_extclip_mp;65;MOD_HEAD_SHOT;head";
    const QByteArray hit = "D;56089378;2;allies;big bad wolf;8326146;1;axis;Rook;ak47_gl_extclip_mp;35;MOD_RIFLE_BULLET;torso_upper";
    const QByteArray hitBack = "D;8326146;1;axis;Rook;56089378;2;allies;big bad wolf;famas_mp;30;MOD_RIFLE_BULLET;left_arm_lower";
    const QByteArray chat = "say;8326146;1;Rook;\x15nice shot";
    const QList<QByteArray> pattern = {hit, hitBack, hit, kill, hitBack, hit, hitBack, hit, kill, chat};
    auto makeLines = [&](int count, int from) {
        QByteArray text;
        for (int i = 0; i < count; ++i)
            text += QByteArray::number(1765432100 + from + i) + ' ' + pattern[i % pattern.size()] + '\n';
        return text;
    };

    // Successive 10,000-byte tail windows, each with new lines, detected and parsed.
    const int Windows = rulesOnly ? 0 : 300;
    QList<QByteArray> answers;
    for (int i = 0; i < Windows; ++i)
        answers << chunked(makeLines(200, i * 100).right(10000));
    qint64 lines = 0;
    BenchTimer timer;
    timer.start();
    LogTail windowTail;
    for (const QByteArray& answer : std::as_const(answers)) {
        const QStringList fresh = windowTail.newLines(completeLogLines(HttpAnswer::parse(answer, false), 10000));
        parser.handleBatch(fresh);
        lines += fresh.size();
    }
    const double windowRate = lines / (timer.nsecsElapsed() / 1e9);

    // A long replay: a 200,000-line log followed as it grows, each download a
    // 10,000-byte tail that overlaps the one before by half.
    const QByteArray gameLog = makeLines(200'000, 100'000);
    QList<QByteArray> replayAnswers;
    for (qsizetype end = 10000; end < gameLog.size() + 5000; end += 5000) {
        const qsizetype stop = std::min(end, gameLog.size());
        const qsizetype start = std::max<qsizetype>(0, stop - 10000);
        replayAnswers << chunked(gameLog.mid(start, stop - start), start, gameLog.size());
    }
    qint64 replayLines = 0;
    LogTail replayTail;
    timer.restart();
    for (const QByteArray& answer : rulesOnly ? QList<QByteArray>() : replayAnswers) {
        const QStringList fresh = freshLines(replayTail, answer);
        parser.handleBatch(fresh);
        replayLines += fresh.size();
    }
    const double replayRate = replayLines / (timer.nsecsElapsed() / 1e9);

    if (!rulesOnly) {
        print("log_lines_per_s", std::min(windowRate, replayRate), "lines/s");
        print("log_lines_per_s_window", windowRate, "lines/s");
        print("log_lines_per_s_replay", replayRate, "lines/s");
    }

    // A calmer mix: one line in three a kill or damage line, the rest chat.
    if (!rulesOnly) {
        const QByteArray reply = "sayteam;56089378;2;big bad wolf;\x15" "cover me";
        const QList<QByteArray> calm = {hit, chat, reply, kill, reply, chat};
        QByteArray calmLog;
        for (int i = 0; i < 200'000; ++i)
            calmLog += QByteArray::number(1765800000 + i) + ' ' + calm[i % calm.size()] + '\n';
        QList<QByteArray> calmAnswers;
        for (qsizetype end = 10000; end < calmLog.size() + 5000; end += 5000) {
            const qsizetype stop = std::min(end, calmLog.size());
            const qsizetype start = std::max<qsizetype>(0, stop - 10000);
            calmAnswers << chunked(calmLog.mid(start, stop - start), start, calmLog.size());
        }
        LogTail calmTail;
        qint64 calmLines = 0;
        timer.restart();
        for (const QByteArray& answer : std::as_const(calmAnswers)) {
            const QStringList fresh = freshLines(calmTail, answer);
            parser.handleBatch(fresh);
            calmLines += fresh.size();
        }
        print("log_lines_per_s_third_combat", calmLines / (timer.nsecsElapsed() / 1e9), "lines/s");
    }

    // The same replay with every automatic rule switched on: a 200-word
    // language list, every weapon forbidden, Second Chance, ping and name
    // checks, greetings; the two fighters listed in their slots.
    parts.config.LangFilter = true;
    parts.config.LangWarn = 3;
    parts.config.LangList.clear();
    for (int i = 0; i < 200; ++i)
        parts.config.LangList << (i % 10 == 0 ? QStringLiteral("k|bad%1word").arg(i) : QStringLiteral("bad%1word").arg(i));
    parts.config.WeaponFlags.clear();
    for (int i = 0; i < 87; ++i)
        parts.config.WeaponFlags << QStringLiteral("1");
    parts.config.WeaponWarns = 1'000'000; // warned, never kicked: the rule keeps working on every line
    parts.config.MaxPing = 300;
    parts.config.AutokickUnknown = true;
    parts.config.AutokickXbox = true;
    parts.config.WelcomeM = true;
    parts.state.CurrentPlaylist = 12;
    parts.registry.settingsApplied();
    parts.slots[1].Guid = QStringLiteral("8326146");
    parts.slots[1].Name = QStringLiteral("Rook");
    parts.slots[2].Guid = QStringLiteral("56089378");
    parts.slots[2].Name = QStringLiteral("big bad wolf");
    LogTail rulesTail;
    qint64 rulesLines = 0;
    timer.restart();
    for (const QByteArray& answer : std::as_const(replayAnswers)) {
        const QStringList fresh = freshLines(rulesTail, answer);
        parser.handleBatch(fresh);
        rulesLines += fresh.size();
    }
    print("log_lines_per_s_all_rules", rulesLines / (timer.nsecsElapsed() / 1e9), "lines/s");
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QString home = fixtureHome();
    VirtualClock clock;
    const QString only = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (only.isEmpty() || only == u"log" || only == u"log-rules")
        benchLog(home, only == u"log-rules");
    if (only.startsWith(u"log"))
        return 0;
    if (!buildFixture(home, clock))
        return 1;
    benchDatabase(home);
    return 0;
}
