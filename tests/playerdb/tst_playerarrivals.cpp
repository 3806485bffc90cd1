#include "PlayerDbFixture.h"

#include "core/PollListener.h"
#include "engine/EngineParts.h"

#include "TestSupport.h"

#include <QTest>

using namespace zentravo;
using namespace zentravo::test;

namespace {

struct Welcome {
    int slot;
    QString name;
    bool isNew;
};

// Hears the arrivals the way a greeting would.
struct WelcomeRecorder final : PollListener {
    QList<Welcome> welcomes;
    void playerArrived(const StatusLine& line, bool firstVisit) override
    {
        welcomes.append({line.slot, line.name, firstVisit});
    }
};

// The status parse with the database behind it, on one engine, wired as the
// program wires it.
struct Arrivals : EngineFixture {
    TestHome home;
    ScriptedPrompts prompts;
    EngineParts parts{clock, prompts, home.path()};
    Config& config = parts.config;
    RunState& state = parts.state;
    GroupTable& groups = parts.groups;
    SlotTable& slots = parts.slots;
    OnlineList& online = parts.online;
    CommandQueue& queue = parts.queue;
    StatusPoller& poller = parts.poller;
    LogParser& parser = parts.parser;
    WelcomeRecorder recorder;
    QList<Welcome>& welcomes = recorder.welcomes;

    explicit Arrivals(const QString& engine) : EngineFixture(engine)
    {
        config.MaxClients = 18;
        slots.setMaxClients(18);
        groups.load({"Admin;Member", ";BAN", ";RULES", "", "", "", "", "", "", "", "", "2", "BAN;RULES"});
        online.createRows(18);
        if (opened.ok) {
            const auto again = isPostgres() ? parts.database.open(testPostgresUrl(), QString())
                                            : parts.database.open(QStringLiteral("Data\\playerdb.sqlite"), EngineFixture::home());
            opened = again;
        }
        poller.addListener(&recorder);
    }
    // Every record as "guid|name|group".
    QStringList records()
    {
        QStringList rows;
        for (const PlayerRecord& r : db.allRecords())
            rows << QStringList{r.guid, r.userName, r.group}.join(u'|');
        return rows;
    }
    void poll(const QStringList& players)
    {
        QStringList lines{"print", "map: mp_nuked", "  0 0 0 0 democlient 0 1 unknown 1 5000"};
        poller.parseReply(lines + players);
    }
};

QString line(int slot, const QString& guid, const QString& name, const QString& ping = QStringLiteral("50"))
{
    return QStringLiteral("%1 10 %2 %3 %4 1 0 10.0.0.%1:3074 100 25000").arg(slot).arg(ping, guid, name);
}

} // namespace

class TestPlayerArrivals : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void arrivals_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::newRow("sqlite") << "sqlite";
        QTest::newRow("postgresql") << "postgresql";
    }
    void arrivals()
    {
        QFETCH(QString, engine);
        if (engine == u"postgresql" && testPostgresUrl().isEmpty())
            QSKIP("no PostgreSQL test server (ZENTRAVO_TEST_PG_URL)");
        Arrivals f(engine);
        QVERIFY2(f.opened.ok, qPrintable(f.opened.error));

        // Present at the first poll: recorded (or left as stored), not greeted.
        QVERIFY(f.db.addPlayer(QStringLiteral("Old Timer"), QStringLiteral("500"), QStringLiteral("D")));
        const int oldId = f.db.findPlayerId(QStringLiteral("500"));
        const QDateTime oldSeen = f.db.record(oldId)->lastSeen;
        f.clock.advance(3600 * 1000);
        f.poll({line(1, "500", "Old Timer"), line(2, "600", "Newbie")});
        QVERIFY(f.welcomes.isEmpty());
        QCOMPARE(f.db.record(oldId)->lastSeen, oldSeen);
        const int newId = f.db.findPlayerId(QStringLiteral("600"));
        QVERIFY(newId > 0);
        QCOMPARE(f.db.groupOf(newId).value_or(QString()), QStringLiteral("D"));
        QCOMPARE(f.slots[2].Group, QStringLiteral("Member"));
        QCOMPARE(f.online.cell(2, OnlineList::FirstSeen).isEmpty(), false);

        // Never recorded: GUID 0 and unknown soldiers.
        f.state.LogLive = true;
        f.poll({line(1, "500", "Old Timer"), line(2, "600", "Newbie"), line(3, "0", "Bot"),
                line(4, "700", "Unknown Soldier")});
        QCOMPARE(f.db.recordCount(), 2);
        QVERIFY(f.welcomes.isEmpty()); // same occupants: no arrivals

        // Leaving and coming back to the same slot is an arrival.
        f.slots.vacate(QStringLiteral("Q;600;2;Newbie"));
        f.clock.advance(60 * 1000);
        f.poll({line(1, "500", "Old Timer"), line(2, "600", "Newbie"), line(5, "800", "Fresh")});
        QCOMPARE(f.welcomes.size(), 2);
        QCOMPARE(f.welcomes[0].slot, 2);
        QVERIFY(!f.welcomes[0].isNew);
        QCOMPARE(f.welcomes[1].name, QStringLiteral("Fresh"));
        QVERIFY(f.welcomes[1].isNew);
        QCOMPARE(f.db.record(newId)->lastSeen, f.clock.now());
        QCOMPARE(f.db.recordCount(), 3);
    }

    void storedBansWaitForARealPing_data() { arrivals_data(); }
    void storedBansWaitForARealPing()
    {
        QFETCH(QString, engine);
        if (engine == u"postgresql" && testPostgresUrl().isEmpty())
            QSKIP("no PostgreSQL test server (ZENTRAVO_TEST_PG_URL)");
        Arrivals f(engine);
        QVERIFY2(f.opened.ok, qPrintable(f.opened.error));
        QVERIFY(f.db.addPlayer(QStringLiteral("Cheater"), QStringLiteral("666"), QStringLiteral("Banned")));
        QList<QueuedCommand> waiting;
        for (int i = 0; i < 20; ++i) {
            f.queue.sendPublic(QStringLiteral("waiting %1").arg(i));
            waiting << QueuedCommand::plain(QStringLiteral("say waiting %1").arg(i));
        }
        f.poll({line(7, "666", "Cheater", "CNCT")});
        QCOMPARE(f.queue.commands(), waiting);
        f.poll({line(7, "666", "Cheater")});
        const QueuedCommand ban = QueuedCommand::guarded(QStringLiteral("banclient 7"), {7, QStringLiteral("666")});
        QCOMPARE(f.queue.commands(), QList<QueuedCommand>{ban} + waiting); // the ban overtakes them
        QVERIFY(f.home.serverLog().contains("Offline banning player: Cheater"));
        QCOMPARE(f.slots[7].Group, QStringLiteral("Member")); // until the next poll resolves it again
    }

    // A player who takes the name of the one in the slot before him is still
    // a player of his own: recorded, greeted and, when banned, banned.
    void copiedNameIsNoHidingPlace_data() { arrivals_data(); }
    void copiedNameIsNoHidingPlace()
    {
        QFETCH(QString, engine);
        if (engine == u"postgresql" && testPostgresUrl().isEmpty())
            QSKIP("no PostgreSQL test server (ZENTRAVO_TEST_PG_URL)");
        Arrivals f(engine);
        QVERIFY2(f.opened.ok, qPrintable(f.opened.error));
        QVERIFY(f.db.addPlayer(QStringLiteral("Cheater"), QStringLiteral("666"), QStringLiteral("Banned")));
        f.state.LogLive = true;
        f.poll({}); // the tool has seen the server before they come
        f.poll({line(1, "500", "Copy Cat"), line(2, "666", "Copy Cat"), line(3, "700", "Copy Cat"),
                line(4, "700", "Copy Cat")});
        QCOMPARE(f.records(), (QStringList{"666|Copy Cat|Banned", "500|Copy Cat|D", "700|Copy Cat|D"}));
        const QueuedCommand ban = QueuedCommand::guarded(QStringLiteral("banclient 2"), {2, QStringLiteral("666")});
        QCOMPARE(f.queue.commands(), QList<QueuedCommand>{ban});
        QVERIFY(f.home.serverLog().contains("Offline banning player: Copy Cat"));
        QStringList welcomed;
        for (const Welcome& w : f.welcomes)
            welcomed << QStringLiteral("%1 %2").arg(w.slot).arg(w.isNew ? 1 : 0);
        QCOMPARE(welcomed, (QStringList{"1 1", "2 0", "3 1"})); // slot 4 repeats slot 3's player
        QCOMPARE(f.slots[4].Name, QString());
    }

    // The log may go live before the first status reply is in: whoever that
    // reply lists was there before the tool all the same.
    void firstReplyIsNoArrival()
    {
        Arrivals f(QStringLiteral("sqlite"));
        QVERIFY2(f.opened.ok, qPrintable(f.opened.error));
        f.state.LogLive = true;
        f.poll({line(1, "500", "Early")});
        QVERIFY(f.welcomes.isEmpty());
        f.poll({line(1, "500", "Early"), line(2, "600", "Later")});
        QCOMPARE(f.welcomes.size(), 1);
        QCOMPARE(f.welcomes[0].slot, 2);
    }

    // A player listed only while the database was away is filed once it is
    // back, though he has left by then; once, under his name. Nobody is
    // greeted while it is away; a newcomer who stays is greeted once after.
    void listedWhileTheDatabaseWasAway_data() { arrivals_data(); }
    void listedWhileTheDatabaseWasAway()
    {
        QFETCH(QString, engine);
        if (engine == u"postgresql" && testPostgresUrl().isEmpty())
            QSKIP("no PostgreSQL test server (ZENTRAVO_TEST_PG_URL)");
        Arrivals f(engine);
        QVERIFY2(f.opened.ok, qPrintable(f.opened.error));
        f.poll({line(1, "500", "Old Timer")});
        f.state.LogLive = true;

        QVERIFY(f.breakConnection());
        f.poll({line(1, "500", "Old Timer"), line(2, "600", "Passer By"), line(3, "700", "Stayer")});
        f.clock.advance(5000);
        f.poll({line(1, "500", "Old Timer"), line(3, "700", "Stayer")}); // Passer By left while it was away
        QVERIFY(f.restore());
        f.clock.advance(11'000); // past the pause before the next re-open
        f.poll({line(1, "500", "Old Timer"), line(3, "700", "Stayer")});
        f.poll({line(1, "500", "Old Timer"), line(3, "700", "Stayer")});
        QStringList filed; // through the engine's connection: the test's own was cut as well
        for (const PlayerRecord& r : f.parts.database.allRecords())
            filed << QStringList{r.guid, r.userName, r.group}.join(u'|');
        QStringList welcomed;
        for (const Welcome& w : std::as_const(f.welcomes))
            welcomed << QStringLiteral("%1 %2 %3").arg(w.slot).arg(w.name).arg(w.isNew ? "new" : "known");
        if (engine == u"sqlite") {
            QCOMPARE(filed, (QStringList{"500|Old Timer|D", "700|Stayer|D", "600|Passer By|D"}));
            QCOMPARE(welcomed, QStringList{"3 Stayer new"});
        } else {
            // PostgreSQL is back at the next statement: no time away to speak of.
            filed.sort();
            QCOMPARE(filed, (QStringList{"500|Old Timer|D", "600|Passer By|D", "700|Stayer|D"}));
        }
    }

    // A quit line that arrives after the slot changed hands must not make
    // the player there now a new arrival.
    void lateQuitLeavesTheNewOccupantAlone()
    {
        Arrivals f(QStringLiteral("sqlite"));
        QVERIFY2(f.opened.ok, qPrintable(f.opened.error));
        f.poll({line(3, "300", "Leaver")});
        f.state.LogLive = true;
        f.poll({line(3, "400", "Taker")}); // the slot changed hands between two polls
        QCOMPARE(f.welcomes.size(), 1);

        f.parser.handleLine(QStringLiteral("1765432200 Q;300;3;Leaver"), 10);
        f.poll({line(3, "400", "Taker")});
        QCOMPARE(f.welcomes.size(), 1);
        QCOMPARE(f.slots[3].Name, QStringLiteral("Taker"));

        // His own quit does make the next occupant an arrival.
        f.parser.handleLine(QStringLiteral("1765432300 Q;400;3;Taker"), 10);
        f.poll({line(3, "400", "Taker")});
        QCOMPARE(f.welcomes.size(), 2);
    }
};

QTEST_GUILESS_MAIN(TestPlayerArrivals)
#include "tst_playerarrivals.moc"
