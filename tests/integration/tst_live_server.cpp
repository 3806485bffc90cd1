// The engine against the simulated game server and log host on loopback:
// RCON commands, status polls, log batches and the player database end to end.
// Engine and server time are both virtual; only socket I/O runs for real.

#include "engine/EngineParts.h"
#include "permissions/GroupAssignment.h"

#include "LiveServer.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <functional>

using namespace zentravo;
using namespace zentravo::test;

namespace {

using Live = LiveServer;

// Puts the player with this GUID into a group straight in the database, as
// the program reads it at the next poll.
bool setGroupOf(Live& live, const char* guid, const char* group)
{
    PlayerDatabase& db = live.engine->database();
    return db.setGroup(db.findPlayerId(QLatin1String(guid)), QLatin1String(group));
}

// Starts the engine on the players already in game, Rook among them, and
// makes Rook an admin once his record is there.
bool startWithRookAsAdmin(Live& live)
{
    live.engine->start();
    live.run(3000);
    return setGroupOf(live, "8326146", "Admin");
}

// The 87 "Weapons" flags: "1" for every item `forbidden` holds for.
QByteArray weaponFlags(const std::function<bool(int)>& forbidden)
{
    QByteArray flags;
    for (int item = 0; item < 87; ++item)
        flags += (item ? ";" : "") + QByteArray(forbidden(item) ? "1" : "0");
    return flags;
}

} // namespace

class TestLiveServer : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void startupQueriesPollsAndFollowsTheLog()
    {
        Live live;
        QVERIFY2(live.server.ok(), qPrintable(live.server.error()));
        const int rook = live.join("Rook", "8326146");
        const int wolf = live.join("^1big ^2 bad  wolf", "56089378");
        live.server.sim().say(rook, "history is not acted on");

        live.engine->start();
        live.run(5000);
        QStringList sent = live.received();
        QVERIFY(sent.contains(QStringLiteral("teamstatus")));
        sent.removeAll(QStringLiteral("teamstatus"));
        QVERIFY2(sent.size() >= 5, qPrintable(sent.join(u'|')));
        QCOMPARE(sent.mid(0, 3), (QStringList{"playlist", "g_logTimeStampInSeconds 1", "g_logsync 1"}));
        QVERIFY(sent.contains(QStringLiteral("say ^2This Server is now running the ^1Zentravo")));
        QCOMPARE(live.engine->runState().CurrentPlaylist, live.server.sim().currentPlaylist());

        // The first batch is history: nothing shown, then the go-ahead.
        QVERIFY2(live.home.serverLog().contains("] You can now send commands\r\n"), live.home.serverLog().constData());
        QVERIFY(live.engine->log().chatView().lines().isEmpty());

        // The table and the database know both players; nobody was greeted.
        SlotTable& slots = live.engine->slots();
        QCOMPARE(slots[rook].Name, QStringLiteral("Rook"));
        QCOMPARE(slots[wolf].Name, QStringLiteral("big bad wolf"));
        QCOMPARE(live.engine->onlineList().cell(wolf, OnlineList::Username), QStringLiteral("big bad wolf"));
        PlayerDatabase& db = live.engine->database();
        const int rookId = db.findPlayerId(QStringLiteral("8326146"));
        QVERIFY(rookId > 0);
        QCOMPARE(db.groupOf(rookId).value_or(QString()), QStringLiteral("D"));
        QCOMPARE(db.recordCount(), 2);
        QVERIFY(!live.engine->onlineList().cell(rook, OnlineList::FirstSeen).isEmpty());

        live.server.sim().say(rook, "hello; world");
        live.run(11000);
        const QList<LogLine>& chat = live.engine->log().chatView().lines();
        QStringList texts;
        for (const LogLine& line : chat)
            texts << line.text();
        // The server's own announcements, then the player, ";" and all.
        QVERIFY2(texts.filter(QStringLiteral("Rook: hello")).size() == 1, qPrintable(texts.join(u'|')));
        QVERIFY(texts.last().endsWith(u"Rook: hello; world"));
        QVERIFY(texts.first().endsWith(u"Console: ^2This Server is now running the ^1Zentravo"));
        QVERIFY(readAll(live.home.logsPath() + QStringLiteral("/ChatArchive.txt")).contains("Rook: hello; world\r\n"));
    }

    void kicksBansAndArrivals()
    {
        Live live;
        QVERIFY(live.server.ok());
        const int rook = live.join("Rook", "8326146");
        live.engine->start();
        live.run(3000);
        QCOMPARE(live.engine->slots()[rook].Guid, QStringLiteral("8326146"));

        // A guarded kick leaves in its unclosed-quote form and the player is gone.
        live.engine->queue().enqueueGuarded(QStringLiteral("clientkick %1 cheating\"").arg(rook),
                                            {rook, QStringLiteral("8326146")});
        live.run(2000);
        QVERIFY(live.received().contains(QStringLiteral("clientkick %1 \" - ^1Reason: ^7cheating").arg(rook)));
        QVERIFY(live.server.sim().player(rook) == nullptr);
        live.run(11000); // the quit reaches the log
        QCOMPARE(live.engine->slots()[rook].Name, QString());

        // A stored ban is carried out by the next poll once the player has a real ping.
        QVERIFY(setGroupOf(live, "8326146", "Banned"));
        const int back = live.join("Rook", "8326146");
        live.run(12000);
        QVERIFY(live.received().contains(QStringLiteral("banclient %1").arg(back)));
        QVERIFY(live.server.sim().isBanned("8326146"));
        QVERIFY(live.home.serverLog().contains("Offline banning player: Rook"));
    }

    // Players type commands in the game; the replies reach the server as
    // RCON lines, in order, and an owner's shut-down ends the program.
    void chatCommandsAnsweredThroughTheServer()
    {
        Live live;
        QVERIFY(live.server.ok());
        const int rook = live.join("Rook", "8326146");
        const int viper = live.join("Viper", "41414141");
        QVERIFY(startWithRookAsAdmin(live));

        live.server.sim().clearReceivedCommands();
        live.server.sim().say(rook, "!players");
        live.server.sim().say(viper, "!kick Rook");
        live.server.sim().say(viper, "!WhoAmI", true);
        live.server.sim().say(rook, "!rcon set rcon_password x");
        live.server.sim().say(rook, "!say hi all");
        live.run(15000);
        const QStringList replies = live.received().filter(QRegularExpression(QStringLiteral("^(tell|say) ")));
        const QStringList expected{
            // the start-up announcement, still queued when the players spoke
            QStringLiteral("say ^2This Server is now running the ^1Zentravo"),
            QStringLiteral("say ^2Version: 0.5.1 BETA"),
            QStringLiteral("tell %1 ^1PM:  ^3Rook[^2%1^3], ^3Viper[^2%2^3]").arg(rook).arg(viper),
            QStringLiteral("tell %1 ^1PM: ^2That command does not exist or cannot be found").arg(viper),
            QStringLiteral("tell %1 ^1PM: ^3GUID: ^241414141 ^3NAME:^2 Viper ^3GROUP:^2 Member [3]").arg(viper),
            QStringLiteral("tell %1 ^1PM: ^2That command does not exist or cannot be found").arg(rook),
            QStringLiteral("say hi all"),
        };
        QVERIFY2(replies == expected, qPrintable(replies.join(u"\n")));
        QVERIFY(live.server.sim().player(rook) != nullptr);

        QSignalSpy finished(live.engine.get(), &Engine::finished);
        QVERIFY(setGroupOf(live, "8326146", "0"));
        live.server.sim().say(rook, "!shutdown");
        live.run(13000);
        QCOMPARE(finished.count(), 1);
        QVERIFY(live.home.serverLog().contains("Shut-down requested in game by Rook (8326146)"));
    }

    // Moderation typed in the game reaches the server as it should, and only
    // the player it was meant for: a kick whose player left and whose slot a
    // newcomer took is dropped; a ban is recorded and enforced on the next visit.
    void moderationThroughTheServer()
    {
        Live live;
        QVERIFY(live.server.ok());
        const int rook = live.join("Rook", "8326146");
        const int viper = live.join("Viper", "41414141");
        const int wolf = live.join("Wolf", "56089378");
        QVERIFY(startWithRookAsAdmin(live));
        live.run(12000); // the start-up messages are out
        live.server.sim().clearReceivedCommands();

        // The kick is typed, then Wolf leaves and a newcomer takes his slot.
        live.server.sim().say(rook, "!kick wolf camping");
        QVERIFY(live.server.sim().removePlayer(wolf));
        const int newcomer = live.join("Newbie", "77777777");
        QCOMPARE(newcomer, wolf);
        live.run(12000);
        QVERIFY(live.server.sim().player(newcomer) != nullptr);
        QCOMPARE(live.received().filter(QStringLiteral("clientkick")), QStringList{});
        QVERIFY(live.home.serverLog().contains("Rook kicked Wolf [Slot " + QByteArray::number(wolf) + "] for camping"));

        live.server.sim().say(rook, "!tban newbie 1 hour");
        live.server.sim().say(rook, "!ban viper aimbot");
        live.run(12000);
        // The newcomer's greeting, then the later command first: each removal
        // overtakes what waits, announced just before it.
        const QStringList removals{
            QStringLiteral("say ^2Welcome ^1Newbie ^2to Live Test"),
            QStringLiteral("say ^1Banning player: ^2Viper ^1Reason: ^2aimbot"),
            QStringLiteral("banclient %1").arg(viper),
            QStringLiteral("say ^1Temp Banning player: ^2Newbie ^1Reason: ^21 hour"),
            QStringLiteral("tempbanclient %1 \" - ^1Reason: ^71 hour").arg(newcomer),
        };
        const QStringList sent = live.takeReceived();
        QVERIFY2(sent == removals, qPrintable(sent.join(u'\n')));
        QVERIFY(live.server.sim().player(newcomer) == nullptr);
        QVERIFY(live.server.sim().player(viper) == nullptr);
        PlayerDatabase& db = live.engine->database();
        QCOMPARE(db.groupOf(db.findPlayerId(QStringLiteral("41414141"))), std::optional<QString>(QStringLiteral("Banned")));

        // The server forgets bans; the record does not.
        live.server.sim().runCommand("unbanuser \"Viper\"");
        live.server.sim().clearReceivedCommands();
        const int back = live.join("Viper", "41414141");
        live.run(12000);
        QVERIFY(live.received().contains(QStringLiteral("banclient %1").arg(back)));
        QVERIFY(live.server.sim().player(back) == nullptr);
        QVERIFY(live.home.serverLog().contains("Offline banning player: Viper"));
    }

    // A player banned while away is banned when he comes; lifting the ban
    // tells the server, and he can play again.
    void offlineBanAndUnbanThroughTheServer()
    {
        Live live;
        QVERIFY(live.server.ok());
        const int viper = live.join("Viper", "41414141");
        live.engine->start();
        live.run(3000);
        QVERIFY(live.server.sim().removePlayer(viper));
        live.run(12000);
        PlayerDatabase& db = live.engine->database();
        const int record = db.findPlayerId(QStringLiteral("41414141"));
        GroupAssignment& groups = live.engine->groupAssignment();
        QCOMPARE(groups.offlineBan(record), GroupAssignment::Outcome::Done);

        const int back = live.join("Viper", "41414141");
        live.run(12000);
        QVERIFY(live.received().contains(QStringLiteral("banclient %1").arg(back)));
        QVERIFY(live.server.sim().isBanned("41414141"));

        QCOMPARE(groups.unban(record, QStringLiteral("Member")), GroupAssignment::Outcome::Done);
        live.run(3000);
        QVERIFY(live.received().contains(QStringLiteral("unbanuser \"Viper\"")));
        QVERIFY(!live.server.sim().isBanned("41414141"));
        QCOMPARE(db.groupOf(record), std::optional<QString>(QStringLiteral("D")));
        live.server.sim().clearReceivedCommands();
        const int again = live.join("Viper", "41414141");
        live.run(12000);
        QVERIFY(live.server.sim().player(again) != nullptr);
        QCOMPARE(live.received().filter(QStringLiteral("banclient")), QStringList{});
        const QByteArray log = live.home.serverLog();
        QVERIFY(log.contains("Offline ban issued for: Viper"));
        QVERIFY(log.contains("Viper was unbanned from the server"));
    }

    // Kills from the game reach the records, and the players' questions about
    // them are answered through the server.
    void killsRanksAndLastKillThroughTheServer()
    {
        Live live;
        QVERIFY(live.server.ok());
        const int rook = live.join("Rook", "8326146");
        const int viper = live.join("Viper", "41414141");
        const int wolf = live.join("Wolf", "56089378");
        live.engine->start();
        live.run(15000); // history, the first polls, the start-up messages
        live.server.sim().kill(rook, viper, "ak47_gl_extclip_mp");
        live.server.sim().kill(rook, wolf, "rottweil72_mp");
        live.server.sim().kill(viper, rook, "frag_grenade_mp", 150, "MOD_GRENADE_SPLASH");
        live.server.sim().kill(-1, wolf, "none", 100, "MOD_FALLING");
        live.server.sim().kill(wolf, wolf, "frag_grenade_mp");
        live.run(12000);
        PlayerDatabase& db = live.engine->database();
        QStringList counts;
        for (const PlayerRecord& r : db.allRecords())
            counts << QStringLiteral("%1 %2 %3/%4").arg(r.userName, r.guid).arg(r.kills).arg(r.deaths);
        QCOMPARE(counts, (QStringList{"Rook 8326146 2/1", "Viper 41414141 1/1", "Wolf 56089378 0/3"}));

        live.server.sim().clearReceivedCommands();
        live.server.sim().say(viper, "!lastkill");
        live.server.sim().say(rook, "!stats");
        live.server.sim().say(wolf, "!rank");
        live.server.sim().say(viper, "!top");
        live.run(15000);
        const QStringList replies = live.takeReceived();
        const QStringList expected{
            QStringLiteral("tell %1 ^1PM: ^1You were last killed by ^2Rook ^1with a ^2Ak47 (Grenade Launcher) (Extended Mags)").arg(viper),
            QStringLiteral("tell %1 ^1PM: ^3KILLS: ^72  ^3DEATHS: ^71  ^3K/D: ^72").arg(rook),
            QStringLiteral("say ^1Wolf ^2is ranked: ^73\\4 ^2with ^70 ^2kills"),
            QStringLiteral("say ^2=====Top Players ======"),
            QStringLiteral("say ^1#1: ^2Rook - 2 kills"),
            QStringLiteral("say ^1#2: ^2Viper - 1 kills"),
            QStringLiteral("say ^1#3: ^2Wolf - 0 kills"),
        };
        QVERIFY2(replies == expected, qPrintable(replies.join(u'\n')));
    }

    // The automatic rules against the simulated server: a greeting, a
    // forbidden word, a forbidden weapon, a lagging player and an unnamed one.
    void automaticRulesThroughTheServer()
    {
        Live live;
        QVERIFY(live.server.ok());
        const QByteArray weapons = weaponFlags([](int item) { return item != 75; }); // all but Second Chance
        live.home.setLine("Lang Filter", "Lang Filter = 1");
        live.home.setLine("Lang Warn", "Lang Warn = 1");
        live.home.setLine("Lang List", "Lang List = idiot%k|cheater");
        live.home.setLine("Weapons", "Weapons = " + weapons);
        live.home.setLine("Weapon Warns", "Weapon Warns = 2");
        live.home.setLine("MaxPing", "MaxPing = 300");
        live.home.setLine("MaxPingWarns", "MaxPingWarns = 1");
        live.home.setLine("Autokick Unknown", "Autokick Unknown = 1");
        const int rook = live.join("Rook", "8326146");
        const int viper = live.join("Viper", "41414141");
        live.engine->start();
        live.run(15000);
        QCOMPARE(live.server.sim().player(rook) != nullptr, true);

        live.server.sim().clearReceivedCommands();
        const int wolf = live.join("Wolf", "56089378");
        live.run(12000); // greeted at the next poll
        live.server.sim().say(viper, "you idiot");
        live.server.sim().kill(rook, viper, "ak47_mp");
        live.run(12000);
        const QStringList sent = live.takeReceived();
        const QStringList expected{
            QStringLiteral("say ^2Welcome ^1Wolf ^2to Live Test"),
            QStringLiteral("say ^1Warning ^2Viper, ^1Reason: ^2Please watch your language! [Warning ^11 ^2of 1]"),
            QStringLiteral("say ^1Warning ^2Rook, ^1Reason: ^2Ak47 is not allowed! [Warning ^11 ^2of 2]"),
        };
        QVERIFY2(sent == expected, qPrintable(sent.join(u'\n')));

        // A kick word removes at once; a lagging player is warned, then kicked;
        // a nameless one is removed.
        live.server.sim().say(wolf, "you cheater");
        QVERIFY(live.server.sim().setPing(rook, 800));
        const int nameless = live.join("Unknown Soldier", "12121212");
        live.run(75000);
        QVERIFY(live.server.sim().player(wolf) == nullptr);
        QVERIFY(live.server.sim().player(rook) == nullptr);
        QVERIFY(live.server.sim().player(nameless) == nullptr);
        QVERIFY(live.server.sim().player(viper) != nullptr);
        const QByteArray log = live.home.serverLog();
        QVERIFY(log.contains("Warning Rook for high ping of 800"));
        QVERIFY(log.contains("Kicking Rook for high ping of 800"));
        QVERIFY2(log.contains("invalid steam name"), log.constData());
    }

    // A full server: a "b|" word bans its speaker under his GUID, a name with a
    // console glyph is removed at the next poll, and the reserved slot asked
    // for in the game removes the lowest-scoring player of the default group,
    // never the admin who asked.
    void banWordGlyphNameAndReservedSlotThroughTheServer()
    {
        Live live;
        QVERIFY(live.server.ok());
        live.home.setLine("Lang Filter", "Lang Filter = 1");
        live.home.setLine("Lang List", "Lang List = b|hacker");
        live.home.setLine("Autokick Xbox", "Autokick Xbox = 1");
        const int slots = live.server.sim().slots();
        const int rook = live.join("Rook", "8326146");
        const int mouth = live.join("Mouth", "41414141");
        const int glyph = live.join("\xBDGhost", "12121212");
        const int low = live.join("Low", "56089378");
        QList<int> crowd;
        while (crowd.size() + 4 < slots - 1) // slot 0 is the democlient
            crowd << live.join("Bot" + QByteArray::number(crowd.size()), QByteArray::number(70000000 + crowd.size()));
        for (int slot : crowd)
            live.server.sim().player(slot)->score = 100 + slot;
        live.server.sim().player(rook)->score = 0;
        live.server.sim().player(mouth)->score = 50;
        live.server.sim().player(glyph)->score = 60;
        live.server.sim().player(low)->score = 10;
        QVERIFY(startWithRookAsAdmin(live));
        live.run(12000);

        live.server.sim().clearReceivedCommands();
        live.server.sim().say(rook, "!reserve");
        live.server.sim().say(mouth, "what a HACKER");
        live.run(15000);
        const QStringList sent = live.takeReceived();
        const QStringList expected{
            QStringLiteral("say ^1Kicking ^2Mouth, ^1Reason:  ^2Watch your language!"),
            QStringLiteral("banclient %1").arg(mouth),
            QStringLiteral("clientkick %1 \" - ^1Reason: ^7Reserved Slot").arg(low),
        };
        QVERIFY2(sent == expected, qPrintable(sent.join(u'\n')));

        // Who is left: the admin and the crowd; the ban is on Mouth's record.
        QVERIFY(live.server.sim().player(rook) != nullptr);
        for (int gone : {mouth, glyph, low})
            QVERIFY2(live.server.sim().player(gone) == nullptr, qPrintable(QString::number(gone)));
        for (int slot : std::as_const(crowd))
            QVERIFY(live.server.sim().player(slot) != nullptr);
        PlayerDatabase& db = live.engine->database();
        QCOMPARE(db.record(db.findPlayerId(QStringLiteral("41414141")))->group, QStringLiteral("Banned"));
        QCOMPARE(db.record(db.findPlayerId(QStringLiteral("56089378")))->group, QStringLiteral("D")); // only kicked
        const QByteArray log = live.home.serverLog();
        QVERIFY2(log.contains("Opening a reserved slot - kicking Low [Slot " + QByteArray::number(low) + "]"),
                 log.constData());
        QVERIFY(log.contains("Removing player from slot " + QByteArray::number(glyph) + " with invalid steam name"));
    }

    // A "t|" word, a forbidden attachment, a lagging player warned once a
    // minute, and a greeting held for a player who left while connecting:
    // the exact lines the server received.
    void tempbanAttachmentPingAndLeaverThroughTheServer()
    {
        Live live;
        QVERIFY(live.server.ok());
        const QByteArray weapons = weaponFlags([](int item) { return item == 50; }); // the silencer only
        live.home.setLine("Lang Filter", "Lang Filter = 1");
        live.home.setLine("Lang List", "Lang List = t|camper");
        live.home.setLine("Weapons", "Weapons = " + weapons);
        live.home.setLine("Weapon Warns", "Weapon Warns = 3");
        live.home.setLine("MaxPing", "MaxPing = 300");
        live.home.setLine("MaxPingWarns", "MaxPingWarns = 5");
        const int rook = live.join("Rook", "8326146");
        const int viper = live.join("Viper", "41414141");
        const int wolf = live.join("Wolf", "56089378");
        live.engine->start();
        live.run(15000);
        live.takeReceived();

        gamesim::PlayerSetup ghost;
        ghost.name = "Ghost";
        ghost.guid = "12121212";
        ghost.ping = 50;
        const int ghostSlot = live.server.sim().addPlayer(ghost); // listed as connecting
        live.run(6000);
        QVERIFY(live.server.sim().removePlayer(ghostSlot));
        const int late = live.join("Late", "34343434"); // the same slot, a real ping
        QCOMPARE(late, ghostSlot);
        live.server.sim().say(viper, "what a camper");
        live.server.sim().kill(rook, wolf, "ak47_silencer_mp");
        QVERIFY(live.server.sim().setPing(wolf, 800));
        live.run(70000);
        const QStringList sent = live.takeReceived();
        const QString lag = QStringLiteral("tell %1 ^2PM: ^1Warning ^2Wolf, ^1Reason: ^2Your ping is too high! Max ping on the "
                                           "server is 300 [Warning ^1%2 ^2of 5]");
        const QStringList expected{
            lag.arg(wolf).arg(1),
            QStringLiteral("say ^2Welcome ^1Late ^2to Live Test"), // never Ghost, who left while connecting
            QStringLiteral("say ^1Kicking ^2Viper, ^1Reason:  ^2Watch your language!"),
            QStringLiteral("tempbanclient %1 \" - ^1Reason: ^7Watch your language!").arg(viper),
            QStringLiteral("say ^1Warning ^2Rook, ^1Reason: ^2Silencer is not allowed! [Warning ^11 ^2of 3]"),
            lag.arg(wolf).arg(2), // a minute later, not at every poll
        };
        QVERIFY2(sent == expected, qPrintable(sent.join(u'\n')));
        QVERIFY(live.server.sim().player(viper) == nullptr);
        QVERIFY(live.server.sim().player(wolf) != nullptr);
        QVERIFY(live.server.sim().player(late) != nullptr);
    }

    void logHostTroubles()
    {
        // A wrong address: said once per download.
        {
            Live live(QStringLiteral("/logs/missing.log"));
            live.engine->start();
            live.run(20500); // the first download and two scheduled ones
            QCOMPARE(live.home.serverLog().count("Invalid GameServer URL - please fix!"), 3);
        }
        // Asked to wait: the next cycle starts when the host said.
        {
            Live live;
            QList<qint64> downloads;
            QObject::connect(live.engine.get(), &Engine::logDownloadStarted,
                             [&] { downloads << live.clock.elapsedMs(); });
            QSignalSpy waits(&live.engine->downloader(), &LogDownloader::waitRequested);
            live.server.sim().faults().rateLimitSeconds = 15;
            live.engine->start();
            live.run(20000);
            QVERIFY(waits.count() >= 1);
            const int wait = waits.first().first().toInt();
            QVERIFY(wait >= 1 && wait < 10);
            // The download that was told to wait, then the next one that many seconds later.
            QVERIFY(downloads.size() >= 2);
            QVERIFY2(qAbs(downloads[1] - downloads[0] - wait * 1000) <= 1000,
                     qPrintable(QStringLiteral("%1 %2 wait %3").arg(downloads[0]).arg(downloads[1]).arg(wait)));
        }
        // A host that accepts and never answers is reported, and the tool recovers.
        {
            Live live;
            const int rook = live.join("Rook", "8326146");
            live.server.sim().faults().httpStall = true;
            live.engine->start();
            live.run(22000);
            QVERIFY(live.home.serverLog().contains("Error retrieving the log file"));
            QVERIFY(!live.home.serverLog().contains("You can now send commands"));
            live.server.sim().faults().httpStall = false;
            live.run(10000);
            QVERIFY(live.home.serverLog().contains("You can now send commands"));
            live.server.sim().say(rook, "back again");
            live.run(10000);
            QVERIFY(!live.engine->log().chatView().lines().isEmpty());
            QVERIFY(live.engine->log().chatView().lines().last().text().endsWith(u"Rook: back again"));
        }
    }

    void endlessAnswerIsGivenUp()
    {
        // A log host that streams a chunked body without end, as fast as it can.
        QTcpServer host;
        QVERIFY(host.listen(QHostAddress::LocalHost));
        qint64 sent = 0;
        QList<QTcpSocket*> connections;
        QObject::connect(&host, &QTcpServer::newConnection, [&] {
            QTcpSocket* socket = host.nextPendingConnection();
            connections << socket;
            auto feed = [socket, &sent] {
                const QByteArray chunk = QByteArray::number(32768, 16) + "\r\n" + QByteArray(32768, 'x') + "\r\n";
                while (socket->state() == QAbstractSocket::ConnectedState && socket->bytesToWrite() < 256 * 1024) {
                    socket->write(chunk);
                    sent += chunk.size();
                }
            };
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, feed] {
                socket->readAll();
                socket->write("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n");
                feed();
            });
            QObject::connect(socket, &QTcpSocket::bytesWritten, socket, feed);
        });
        Live live;
        live.engine->setLogHost(QStringLiteral("127.0.0.1"), host.serverPort());
        live.engine->start();
        live.run(1000);
        // Read on well past the bound on what is kept in memory...
        QTRY_VERIFY_WITH_TIMEOUT(sent >= 4 * LogDownloader::MaxAnswerBytes, 20000);
        QCOMPARE(connections.size(), 1);
        // ...until the answer time-out, and given up by the next cycle.
        live.run(21000);
        QVERIFY(live.home.serverLog().contains("The log host's answer did not end within 21 seconds"));
        live.run(9000);
        QCOMPARE(connections.size(), 2);
        QCOMPARE(connections.first()->state(), QAbstractSocket::UnconnectedState);
    }

    void splitStatusReplyWithAFullServer()
    {
        Live live;
        for (int i = 1; i <= 17; ++i)
            live.join("^1Player ^2Number " + QByteArray::number(i), QByteArray::number(5000000 + i));
        live.engine->start();
        live.run(4000);
        // 17 players do not fit one datagram: the reply comes in two and every slot is read.
        QCOMPARE(live.engine->slots().OnlinePlayerCount, 17);
        QCOMPARE(live.engine->slots()[17].Name, QStringLiteral("Player Number 17"));
    }
};

QTEST_GUILESS_MAIN(TestLiveServer)
#include "tst_live_server.moc"
