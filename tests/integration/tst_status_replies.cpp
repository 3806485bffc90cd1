// The engine polling the simulated game server while it cuts its status
// replies into datagrams of different sizes: the table, the player database
// and the arrivals must be those of a reply that comes whole.
// Engine and server time are both virtual; only socket I/O runs for real.

#include "core/PollListener.h"
#include "engine/Engine.h"
#include "engine/EngineParts.h"
#include "core/Installation.h"
#include "VirtualClock.h"
#include "gamesim/GameSimFixture.h"

#include "TestSupport.h"

#include <QRegularExpression>
#include <QTest>

using namespace zentravo;
using namespace zentravo::test;
using gamesim::GameSimFixture;
using gamesim::LineShape;
using gamesim::PlayerSetup;

namespace {

struct Outcome {
    QStringList table;    // every slot as the engine holds it
    QStringList records;  // "guid|name|group" by ID
    QStringList arrivals; // "slot name" of every new occupant the tool noticed
    QStringList expected; // "guid|name|D" of every player the server lists and the tool records
    int datagrams = 0;    // of one status reply
};

PlayerSetup setup(const QByteArray& name, const QByteArray& guid, std::optional<int> port = {},
                  std::optional<int> qport = {})
{
    PlayerSetup s;
    s.name = name;
    s.guid = guid;
    s.ping = 40;
    s.port = port;
    s.qport = qport;
    return s;
}

// The name as the tool stores it: colour codes ^0..^7 gone, single blanks.
QString storedName(const QByteArray& raw)
{
    QString name = QString::fromLatin1(raw);
    name.remove(QRegularExpression(QStringLiteral("\\^[0-7]")));
    return name.simplified();
}

Outcome runWith(int datagramSize)
{
    auto options = GameSimFixture::testOptions();
    options.datagramSize = datagramSize;
    GameSimFixture server(options);
    Outcome out;
    if (!server.ok())
        return out;
    gamesim::GameSim& sim = server.sim();
    const QList<PlayerSetup> players = {
        setup("Rook", "8326146"),
        setup("^1big ^2 bad  wolf", "56089378"),
        setup("[TAG]Marauder", "69406003", -27409, -7422),
        setup("Ren\xe9" "e", "41414141", -12345, -3120),
        setup("Leaving", "66600066"),
        setup("^3Guest ^7 Zero", "0"),
        setup("Nine", "10101010"),
        setup("Copy Cat", "11111111"),
        setup("Copy Cat", "12121212"),
        setup("^1Rain^8b^9ow", "13131313"),
        setup("Old  Man   Jenkins", "15151515"),
        setup("Sp\xe4tz\xfc", "17171717", -28960, -28961),
        setup("Unknown Soldier", "18181818"),
        setup("xX_Sn1per_Xx", "19191919"),
        setup("[AB]Joe", "20202020"),
    };
    for (const PlayerSetup& p : players)
        sim.joinPlayer(p);
    sim.setShape(4, LineShape::PortsRunTogether);
    sim.setShape(5, LineShape::Zombie);
    sim.setShape(7, LineShape::NineColumns);
    sim.setShape(12, LineShape::PortsRunTogether);
    sim.addPlayer(setup("Newcomer", "11122233")); // still connecting

    TestHome home;
    ServerBlockRequest block;
    block.home = home.path();
    block.host = QStringLiteral("127.0.0.1");
    block.port = sim.rconPort();
    block.password = QString::fromLatin1(sim.password());
    block.logUrl = QStringLiteral("http://127.0.0.1") + QString::fromLatin1(sim.logPath());
    block.slots = 18;
    block.name = QStringLiteral("Cut Replies");
    QString error;
    writeServerBlock(block, &error);
    VirtualClock clock;
    ScriptedPrompts prompts;
    Engine engine(clock, prompts, home.path());
    engine.setLogHost(QStringLiteral("127.0.0.1"), sim.httpPort());
    // Which listed players the tool took for new occupants.
    struct ArrivalRecorder final : PollListener {
        QStringList& arrivals;
        explicit ArrivalRecorder(QStringList& a) : arrivals(a) {}
        void playerArrived(const StatusLine& line, bool) override
        {
            arrivals << QStringLiteral("%1 %2").arg(line.slot).arg(line.name);
        }
    } arrivalRecorder(out.arrivals);
    engine.poller().addListener(&arrivalRecorder);
    auto run = [&](qint64 ms) {
        for (qint64 t = 0; t < ms; t += 50) {
            clock.advance(50);
            sim.advance(50);
            QTest::qWait(1);
        }
    };
    engine.start();
    run(6000);
    // Arrivals once the log is live: one new player, one finally connected.
    sim.joinPlayer(setup("Late  ^2Comer", "21212121"));
    sim.finishConnecting(sim.findPlayer("Newcomer"));
    run(12000);

    const SlotTable& slots = engine.slots();
    for (int i = 0; i < SlotTable::Slots; ++i) {
        const PlayerSlot& s = slots[i];
        out.table << QStringList{QString::number(i), s.Name, s.Guid, s.Group, s.Ip, s.Ping, s.Score,
                                 QString::number(s.StatusSlot), s.DbIdText, s.LastDbIdText}
                         .join(u'|');
    }
    out.table << QStringLiteral("occupied %1 online %2").arg(slots.OccupiedSlots).arg(slots.OnlinePlayerCount);
    for (const PlayerRecord& r : engine.database().allRecords())
        out.records << QStringList{r.guid, r.userName, r.group}.join(u'|');
    for (const auto& [slot, p] : sim.players()) {
        const QString name = storedName(p.name);
        if (!p.demo && p.shape != LineShape::Zombie && p.guid != "0" && !name.startsWith(u"Unknown"))
            out.expected << QStringLiteral("%1|%2|D").arg(QString::fromLatin1(p.guid), name);
    }
    out.datagrams = int(server.rcon("teamstatus").datagrams.size());
    return out;
}

} // namespace

class TestStatusReplies : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        uncut_ = runWith(65000);
        QCOMPARE(uncut_.datagrams, 1);
        // Every listed player is recorded under his own GUID, and nobody else.
        QStringList records = uncut_.records;
        records.sort();
        uncut_.expected.sort();
        QCOMPARE(records, uncut_.expected);
        QCOMPARE(uncut_.arrivals, QStringList{"17 Late Comer"});
    }

    void cutRepliesGiveTheUncutResult_data()
    {
        QTest::addColumn<int>("datagramSize");
        QTest::newRow("600 bytes") << 600;
        QTest::newRow("850 bytes") << 850;
        QTest::newRow("1150 bytes") << 1150;
        QTest::newRow("1400 bytes") << 1400;
    }
    void cutRepliesGiveTheUncutResult()
    {
        QFETCH(int, datagramSize);
        const Outcome cut = runWith(datagramSize);
        QVERIFY(cut.datagrams >= 2);
        QCOMPARE(cut.table, uncut_.table);
        QCOMPARE(cut.records, uncut_.records);
        QCOMPARE(cut.arrivals, uncut_.arrivals);
    }

private:
    Outcome uncut_;
};

QTEST_GUILESS_MAIN(TestStatusReplies)
#include "tst_status_replies.moc"
