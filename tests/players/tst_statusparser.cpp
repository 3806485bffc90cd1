/*
 * Checks how a status reply, arriving in one or more datagrams, is parsed by StatusPoller into the
 * slot table, the online list and calls to each registered PollListener. Fixture wires the poller
 * to QueueFixture's clock, config, state, slots, transport and queue; answer() sends a request,
 * feeds the datagrams and lets the settle time pass so the reply is parsed, while parse() calls
 * parseReply directly. table() and everything() render the resulting state as strings, so each
 * test compares string lists, and RecordingListener notes what each poll hands on. Further tests
 * cover lost, rejected and truncated replies, time-out reports, quit lines and clan tags.
 */
#include "core/PollListener.h"
#include "players/OnlineList.h"
#include "players/StatusPoller.h"

#include "QueueFixture.h"

#include <QCoreApplication>
#include <QTest>

using namespace zentravo;
using namespace zentravo::test;

namespace {

// A full 18-slot server in the shapes live servers print: the democlient, a
// still connecting player, a zombie, GUID 0, an unknown soldier, a nine-column
// line, colour-coded names with runs of blanks and with ^8/^9 kept, two
// players of the same name, and negative ports with and without blanks
// before a negative qport.
const QByteArray FullReply =
    "map: mp_nuked\n"
    "num score ping guid       name            team lastmsg address               qport rate\n"
    "--- ----- ---- ---------- --------------- ---- ------- --------------------- ----- -----\n"
    "  0     0    0          0 democlient^7       0  362150 unknown                 1773  5000\n"
    "  1   200   47    8326146 Rook^7             1       0 10.20.30.40:524       16783 25000\n"
    "  2  1360   61   56089378 ^1big ^2 bad  wolf^7   2       0 10.20.30.41:-27409   -7422 25000\n"
    "  3   470   97   69406003 [TAG]Marauder^7    1       0 10.20.30.42:3074     -24017 25000\n"
    "  4     0 CNCT   11122233 Newcomer^7         0     850 10.20.30.43:28960      5121 25000\n"
    "  5    90   35   41414141 Ren\xe9" "e^7            2       0 10.20.30.44:-12345-3120 25000\n"
    "  6    80   25   16161616 xX_Sn1per_Xx^7     2       0 10.20.30.45:3074     16161 25000\n"
    "  7    30   44          0 ^3Guest ^7 Zero^7     2       0 10.20.30.46:-30000  -30001 25000\n"
    "  8   120   52   12345678 Unknown Soldier^7  1       0 10.20.30.47:28960     4242 25000\n"
    "  9  2200   12   77777777 ^5Frosty^7         2       0 10.20.30.48:-19999-20000 25000\n"
    " 10     5  120   10101010 Nine^7             1       0 10.20.30.49:3074      9999\n"
    " 11    40   61   11111111 Copy Cat^7         2       0 10.20.30.50:3074      1111 25000\n"
    " 12    40   61   12121212 Copy Cat^7         1       0 10.20.30.51:3074      1212 25000\n"
    " 13   777   88   13131313 ^1Rain^8b^9ow^7       1       0 10.20.30.52:3074      1313 25000\n"
    " 14     0   33   14141414 [AB]Joe^7          2       0 10.20.30.53:-12345   -3120 25000\n"
    " 15   300   70   15151515 Old  Man   Jenkins^7 1       0 10.20.30.54:3074     15151 25000\n"
    " 16    10 ZMBI   66600066 Leaving^7          1       0 10.20.30.55:3074       222 25000\n"
    " 17    60   30   17171717 Sp\xe4tz\xfc^7           1       0 10.20.30.56:-28960-28961 25000\n";

// Put before every body fed to the transport, in answer() and in the truncated-reply test; its
// length is given explicitly.
const QByteArray Header("\xFF\xFF\xFF\xFF\x01print\n", 11);

// Stands in for the listeners of a poll: gives each listed player a group
// (as the group subsystem does first) and notes what it was handed.
struct RecordingListener final : PollListener {
    // References to the fixture's slot table and handedOn list, so whatever the listener writes
    // shows up in the fixture.
    SlotTable& slots;
    QStringList& handedOn;
    RecordingListener(SlotTable& s, QStringList& h) : slots(s), handedOn(h) {}
    void playerListed(const StatusLine& l) override
    {
        // Only GUID 8326146 (Rook) becomes Admin and every other listed player Member; this is the
        // group column of the expected tables.
        slots[l.slot].Group = l.guid == u"8326146" ? QStringLiteral("Admin") : QStringLiteral("Member");
        // One entry per listed player, joined by '|': slot text, name, GUID, IP, score, team,
        // stored ping and ping as written, the order the record| expectations follow.
        handedOn << QStringList{"record", l.slotText, l.name, l.guid, l.ip, l.score, l.team, l.ping, l.rawPing}.join(
            u'|');
        // Each record entry is followed by a ban entry naming the slot, so counting ban| entries
        // counts the players handed on.
        handedOn << QStringLiteral("ban|%1").arg(l.slot);
    }
};

// One server of maxClients slots whose poller reports to RecordingListener.
struct Fixture : QueueFixture {
    // online comes before poller, and handedOn before listener, because members are built in
    // declaration order and poller and listener are initialised from them.
    OnlineList online;
    StatusPoller poller{clock, config, state, slots, online, transport, queue};
    QStringList handedOn; // what the database, arrivals and offline bans were given, in order
    RecordingListener listener{slots, handedOn};

    // Config, slot table and online list get the same size, 18 by default to fit FullReply;
    // GameRunning starts false so a test can see that a parsed reply sets it.
    explicit Fixture(int maxClients = 18)
    {
        config.MaxClients = maxClients;
        slots.setMaxClients(maxClients);
        online.createRows(maxClients);
        state.GameRunning = false;
        // The listener is registered before any poll so every playerListed call reaches handedOn.
        poller.addListener(&listener);
    }
    // One request answered by these datagram bodies; the reply is complete
    // once the server has been quiet for a moment.
    void answer(const QList<QByteArray>& bodies)
    {
        // Waiting out SendLockMs first lets each call send a fresh request, even straight after an
        // earlier answer.
        clock.advance(RconTransport::SendLockMs);
        poller.sendStatusRequest();
        for (const QByteArray& body : bodies)
            transport.handleStatusDatagram(Header + body);
        // Nothing is parsed until the server has been quiet for StatusSettleMs, so advancing by it
        // completes the reply.
        clock.advance(RconTransport::StatusSettleMs);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // closed endpoints
    }
    void receive(const QByteArray& body) { answer({body}); }
    // Bypasses the transport; a map line is put first as in a real reply, which is why table()
    // then shows map mp_test.
    void parse(const QStringList& lines) { poller.parseReply(QStringList{"map: mp_test"} + lines); }

    // The occupied slots as "slot name|guid|group|ip|ping|score|listed",
    // then the counts.
    QStringList table() const
    {
        QStringList rows;
        for (int i = 0; i < SlotTable::Slots; ++i) {
            const PlayerSlot& s = slots[i];
            const bool listed = s.StatusSlot == i && i != slots.maxClients() + 1; // MaxClients + 1: not listed
            // A slot is skipped only when it has no name, IP or ping and is not listed; the zombie
            // in slot 16 keeps its IP and ping, so it shows with "-".
            if (s.Name.isEmpty() && s.Ip.isEmpty() && s.Ping.isEmpty() && !listed)
                continue;
            rows << QStringLiteral("%1 %2").arg(i).arg(
                        QStringList{s.Name, s.Guid, s.Group, s.Ip, s.Ping, s.Score, listed ? "listed" : "-"}.join(
                            u'|'));
        }
        // For FullReply: 18 lines minus the zombie give occupied 17, and leaving out the
        // democlient as well gives online 16.
        rows << QStringLiteral("occupied %1 online %2 demo %3 map %4")
                    .arg(slots.OccupiedSlots)
                    .arg(slots.OnlinePlayerCount)
                    .arg(slots.DemoClientPresent)
                    .arg(slots.CurrentMap);
        return rows;
    }
    // Everything a poll leaves behind: the table, every per-poll field of
    // every slot, the online list and what was handed on.
    QStringList everything() const
    {
        QStringList all = table();
        // Adds each slot's StatusSlot, DbId and DbIdText, which table() does not show.
        for (int i = 0; i < SlotTable::Slots; ++i)
            all << QStringLiteral("%1 %2 %3 %4").arg(i).arg(slots[i].StatusSlot).arg(slots[i].DbId).arg(
                       slots[i].DbIdText);
        // Online rows 1 up to MaxClients - 1, each with every column from Username to the last.
        for (int i = 1; i < config.MaxClients; ++i) {
            QStringList cells;
            for (int c = OnlineList::Username; c < OnlineList::ColumnCount; ++c)
                cells << online.cell(i, OnlineList::Column(c));
            all << cells.join(u'|');
        }
        return all + handedOn;
    }
};

QString firstDifference(const QStringList& got, const QStringList& want)
{
    // QStringList::value gives an empty string past the end, so a missing or extra line shows
    // against ""; an empty result means the lists match at every position.
    for (qsizetype i = 0; i < qMax(got.size(), want.size()); ++i) {
        if (got.value(i) != want.value(i))
            return QStringLiteral("got \"%1\", want \"%2\"").arg(got.value(i), want.value(i));
    }
    return {};
}

} // namespace

class TestStatusParser : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void fullReplyFillsTheWholeTable()
    {
        Fixture f;
        f.receive(FullReply);
        // The expected rows show the parse rules: colour codes are removed except ^8 and ^9, runs
        // of blanks become one, a CNCT ping is stored as 999, GUID 0 is kept, the democlient has
        // no GUID, IP or group, and the zombie is not listed and keeps only IP, ping ZMBI and
        // score 0.
        QCOMPARE(f.table(), (QStringList{
                                "0 democlient|||||0|listed",
                                "1 Rook|8326146|Admin|10.20.30.40|47|200|listed",
                                "2 big bad wolf|56089378|Member|10.20.30.41|61|1360|listed",
                                "3 [TAG]Marauder|69406003|Member|10.20.30.42|97|470|listed",
                                "4 Newcomer|11122233|Member|10.20.30.43|999|0|listed",
                                QStringLiteral("5 Ren\u00e9e|41414141|Member|10.20.30.44|35|90|listed"),
                                "6 xX_Sn1per_Xx|16161616|Member|10.20.30.45|25|80|listed",
                                "7 Guest Zero|0|Member|10.20.30.46|44|30|listed",
                                "8 Unknown Soldier|12345678|Member|10.20.30.47|52|120|listed",
                                "9 Frosty|77777777|Member|10.20.30.48|12|2200|listed",
                                "10 Nine|10101010|Member|10.20.30.49|120|5|listed",
                                "11 Copy Cat|11111111|Member|10.20.30.50|61|40|listed",
                                "12 Copy Cat|12121212|Member|10.20.30.51|61|40|listed",
                                "13 Rain^8b^9ow|13131313|Member|10.20.30.52|88|777|listed",
                                "14 [AB]Joe|14141414|Member|10.20.30.53|33|0|listed",
                                "15 Old Man Jenkins|15151515|Member|10.20.30.54|70|300|listed",
                                "16 |||10.20.30.55|ZMBI|0|-",
                                QStringLiteral("17 Sp\u00e4tz\u00fc|17171717|Member|10.20.30.56|30|60|listed"),
                                "occupied 17 online 16 demo 1 map mp_nuked",
                            }));
        // A parsed reply sets GameRunning, which the constructor left false.
        QVERIFY(f.state.GameRunning);
        // What the database and the rules see: the team column, and the ping as
        // stored and as the server wrote it. Everyone listed but the zombie.
        QCOMPARE(f.handedOn.filter(QStringLiteral("record|")),
                 (QStringList{
                     "record|1|Rook|8326146|10.20.30.40|200|1|47|47",
                     "record|2|big bad wolf|56089378|10.20.30.41|1360|2|61|61",
                     "record|3|[TAG]Marauder|69406003|10.20.30.42|470|1|97|97",
                     "record|4|Newcomer|11122233|10.20.30.43|0|0|999|CNCT",
                     QStringLiteral("record|5|Ren\u00e9e|41414141|10.20.30.44|90|2|35|35"),
                     "record|6|xX_Sn1per_Xx|16161616|10.20.30.45|80|2|25|25",
                     "record|7|Guest Zero|0|10.20.30.46|30|2|44|44",
                     "record|8|Unknown Soldier|12345678|10.20.30.47|120|1|52|52",
                     "record|9|Frosty|77777777|10.20.30.48|2200|2|12|12",
                     "record|10|Nine|10101010|10.20.30.49|5|1|120|120",
                     "record|11|Copy Cat|11111111|10.20.30.50|40|2|61|61",
                     "record|12|Copy Cat|12121212|10.20.30.51|40|1|61|61",
                     "record|13|Rain^8b^9ow|13131313|10.20.30.52|777|1|88|88",
                     "record|14|[AB]Joe|14141414|10.20.30.53|0|2|33|33",
                     "record|15|Old Man Jenkins|15151515|10.20.30.54|300|1|70|70",
                     QStringLiteral("record|17|Sp\u00e4tz\u00fc|17171717|10.20.30.56|60|1|30|30"),
                 }));
        // Eighteen lines minus the democlient and the zombie leave 16, the same players as the
        // record entries.
        QCOMPARE(f.handedOn.filter(QStringLiteral("ban|")).size(), 16); // never the democlient
        // Slot 10's line lacks the rate column, yet its team is still read.
        QCOMPARE(f.online.cell(10, OnlineList::Team), QStringLiteral("1")); // nine columns
        // The busy flag is cleared once the settled reply is parsed.
        QVERIFY(!f.transport.status().StatusBusy);

        // The same reply again redraws nothing.
        const qint64 writes = f.online.cellWrites();
        // cellWrites stays the same, so the online list writes only cells whose text changed.
        f.receive(FullReply);
        QCOMPARE(f.online.cellWrites(), writes);
    }

    // Wherever the server cuts its reply into datagrams, the result is that
    // of the uncut reply: the same table, the same list, the same players
    // handed to the database, arrivals and offline bans.
    void everyCutGivesTheUncutResult()
    {
        const QByteArray reply = FullReply;
        Fixture uncut;
        uncut.receive(reply);
        // The reference is a fresh fixture that got the reply whole.
        const QStringList want = uncut.everything();

        Fixture f;
        // The first difference from the uncut result, or "".
        auto difference = [&](const QList<QByteArray>& bodies) {
            // f is reused while handedOn is cleared each time, so every repeated reply must hand
            // every listed player on again, as the single uncut reply did.
            f.handedOn.clear();
            f.answer(bodies);
            return firstDifference(f.everything(), want);
        };
        // Every cut from 0 to the full size, so an empty first or last datagram is tried too.
        for (qsizetype cut = 0; cut <= reply.size(); ++cut) {
            QString wrong = difference({reply.left(cut), reply.mid(cut)});
            if (!wrong.isEmpty())
                QFAIL(qPrintable(QStringLiteral("cut at %1: %2").arg(cut).arg(wrong)));
            // The second cut lies halfway through what is left: with 100 bytes and a cut at 10 it
            // falls at 10 + 45 = 55.
            const qsizetype second = cut + (reply.size() - cut) / 2;
            wrong = difference({reply.left(cut), reply.mid(cut, second - cut), reply.mid(second)});
            if (!wrong.isEmpty())
                QFAIL(qPrintable(QStringLiteral("cut at %1 and %2: %3").arg(cut).arg(second).arg(wrong)));
        }
        // Datagrams of one size, as servers cut them: two or three of them.
        for (qsizetype size = (reply.size() + 2) / 3; size < reply.size(); ++size) {
            QList<QByteArray> bodies;
            for (qsizetype at = 0; at < reply.size(); at += size)
                bodies << reply.mid(at, size);
            const QString wrong = difference(bodies);
            if (!wrong.isEmpty())
                QFAIL(qPrintable(QStringLiteral("datagrams of %1 bytes: %2").arg(size).arg(wrong)));
        }
    }

    void unusualLines_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("table");
        // Each line has the ten columns of a player line; of two lines for slot 1, the first is
        // kept.
        QTest::newRow("slot listed twice")
            << QStringList{"  1 0 40 111 First 1 0 1.1.1.1:1 2 3", "  1 0 40 222 Second 1 0 2.2.2.2:1 2 3"}
            << QStringList{"1 First|111|Member|1.1.1.1|40|0|listed", "occupied 1 online 1 demo 0 map mp_test"};
        // Slot 0 stays the democlient's and the second claim is dropped, so online stays 0.
        QTest::newRow("democlient's slot claimed again")
            << QStringList{"  0 0 0 0 democlient 0 1 unknown 1 2", "  0 0 40 222 Phantom 1 0 2.2.2.2:1 2 3"}
            << QStringList{"0 democlient|||||0|listed", "occupied 1 online 0 demo 1 map mp_test"};
        // The same GUID, name and address again in the next slot is dropped as a repeat.
        QTest::newRow("same player twice in a row")
            << QStringList{"  1 0 40 111 Twin 1 0 1.1.1.1:1 2 3", "  2 0 40 111 Twin 1 0 1.1.1.1:1 2 3"}
            << QStringList{"1 Twin|111|Member|1.1.1.1|40|0|listed", "occupied 1 online 1 demo 0 map mp_test"};
        // Slot 51 lies past the table, so nothing is stored.
        QTest::newRow("slot beyond the table") << QStringList{" 51 0 40 111 Far 1 0 1.1.1.1:1 2 3"}
                                               << QStringList{"occupied 0 online 0 demo 0 map mp_test"};
        // Four words are too few for a player line.
        QTest::newRow("too few words") << QStringList{"  2 0 40 111"}
                                       << QStringList{"occupied 0 online 0 demo 0 map mp_test"};
    }
    void unusualLines()
    {
        QFETCH(QStringList, lines);
        QFETCH(QStringList, table);
        Fixture f;
        f.parse(lines);
        QCOMPARE(f.table(), table);
    }

    void fullServerStopsAtMaxClients()
    {
        // With MaxClients 3 the line for slot 3 is ignored; online counts A1 and B22 but not the
        // democlient.
        Fixture f(3);
        f.parse({"  0 0 0 0 democlient 0 1 unknown 1 2", "  1 0 40 11 A1 1 0 1.1.1.1:1 2 3",
                 "  2 0 40 22 B22 1 0 1.1.1.2:1 2 3", "  3 0 40 33 C33 1 0 1.1.1.3:1 2 3"});
        QCOMPARE(f.slots[2].Name, QStringLiteral("B22"));
        QCOMPARE(f.slots[3].Name, QString());
        QCOMPARE(f.slots.OnlinePlayerCount, 2);
    }

    // A reply that lists nobody leaves the table, and the guarded kick
    // waiting for one of its players, as they were.
    void replyWithoutAListKeepsTableAndKicks_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("rejected") << QByteArray("Invalid password.\n");
        QTest::newRow("header only") << QByteArray();
        // Starts five characters into slot 12's line, so neither the map nor the column head
        // arrives.
        QTest::newRow("head lost") << FullReply.mid(FullReply.indexOf(" 12    40") + 5);
    }
    void replyWithoutAListKeepsTableAndKicks()
    {
        QFETCH(QByteArray, body);
        Fixture f;
        f.receive(FullReply);
        const QStringList before = f.everything();
        f.state.GameRunning = false; // the kick waits until the bad reply is through
        // Guarded by slot 2 and the GUID FullReply put there.
        f.queue.enqueueGuarded(QStringLiteral("clientkick 2 cheating\""), {2, QStringLiteral("56089378")});
        f.receive(body);
        // Running out the reply time-out shows that no late parse follows the bad reply.
        f.clock.advance(RconTransport::StatusTimeoutMs);
        QCOMPARE(f.everything(), before);
        QVERIFY(!f.transport.status().StatusBusy);
        f.state.GameRunning = true;
        // Slot 2 still holds the guarded GUID, so the kick goes out, its reason rewritten into
        // this form.
        QCOMPARE(f.tick(), QStringList{"clientkick 2 \" - ^1Reason: ^7cheating"});
    }

    void lostReplyKeepsTheTable()
    {
        Fixture f;
        f.receive(FullReply);
        const QStringList before = f.table();
        // Ten seconds after the answered poll.
        f.clock.advance(10000);
        f.poller.sendStatusRequest(); // this one is never answered
        // Retried four times, then given up: the queue flows and the table stands.
        f.clock.advance(5 * RconTransport::StatusTimeoutMs);
        QVERIFY(!f.transport.status().StatusBusy);
        QVERIFY(!f.transport.status().StatusAwaiting);
        QCOMPARE(f.table(), before);
        // Giving up is written to the server log.
        QVERIFY(f.home.serverLog().contains("RCON connection error retrieving status - timeout"));
    }

    // Polls closer together than the reply time-out: a silent server is
    // reported once, 35 s after the first request it left unanswered, and
    // its return is reported too.
    void silentServerIsReportedWhateverThePollCycle_data()
    {
        QTest::addColumn<int>("cycleMs");
        QTest::newRow("every 4 s") << 4000;
        QTest::newRow("every 10 s") << 10000;
        QTest::newRow("every 20 s") << 20000;
    }
    void silentServerIsReportedWhateverThePollCycle()
    {
        QFETCH(int, cycleMs);
        Fixture f;
        auto reports = [&] {
            // Collects every log line about the RCON connection, cut to start at "RCON".
            QStringList texts;
            for (const LogLine& line : f.log.serverView().lines()) {
                if (line.text().contains(u"RCON connection"))
                    texts << line.text().mid(line.text().indexOf(u"RCON"));
            }
            return texts;
        };
        // Polls for ms; answers when the first report since the start came, or -1.
        auto pollFor = [&](int ms) {
            const qsizetype before = reports().size();
            qint64 reportedAfter = -1;
            // Steps of 100 ms, asking for status every cycleMs: with 4000 ms at steps 0, 40, 80
            // and so on; a report seen after step 349 returns 35000.
            for (int step = 0; step < ms / 100; ++step) {
                if (step % (cycleMs / 100) == 0)
                    f.poller.requestStatus();
                f.clock.advance(100);
                if (reportedAfter < 0 && reports().size() > before)
                    reportedAfter = (step + 1) * 100;
            }
            return reportedAfter;
        };
        // The first report comes 35 s in whatever the cycle, and 200 s of silence give just one.
        QCOMPARE(pollFor(200000), 35000);
        QCOMPARE(reports(), QStringList{"RCON connection error retrieving status - timeout"});

        // Two answered polls bring a single re-established report.
        f.receive(FullReply);
        f.receive(FullReply);
        QCOMPARE(reports(), (QStringList{"RCON connection error retrieving status - timeout",
                                         "RCON connection re-established"}));
        // A new silence is a new report.
        f.clock.advance(RconTransport::SendLockMs);
        QCOMPARE(pollFor(60000), 35000);
        QCOMPARE(reports().size(), 3);
        QCOMPARE(reports().last(), QStringLiteral("RCON connection error retrieving status - timeout"));
    }

    void replyMissingItsTailIsParsedOnceQuiet()
    {
        Fixture f;
        f.clock.advance(RconTransport::SendLockMs);
        f.poller.sendStatusRequest();
        // The datagram ends 20 characters into slot 5's line, partway through its GUID, so that
        // line is incomplete.
        const qsizetype cut = FullReply.indexOf("  5    90");
        f.transport.handleStatusDatagram(Header + FullReply.left(cut + 20)); // the rest never comes
        // Before the settle time nothing is parsed and the exchange stays busy.
        QVERIFY(f.transport.status().StatusBusy);
        QCOMPARE(f.slots[1].Name, QString());
        f.clock.advance(RconTransport::StatusSettleMs);
        // Slots 0 to 4 only; the incomplete line for slot 5 is dropped.
        QCOMPARE(f.table(), (QStringList{
                                "0 democlient|||||0|listed",
                                "1 Rook|8326146|Admin|10.20.30.40|47|200|listed",
                                "2 big bad wolf|56089378|Member|10.20.30.41|61|1360|listed",
                                "3 [TAG]Marauder|69406003|Member|10.20.30.42|97|470|listed",
                                "4 Newcomer|11122233|Member|10.20.30.43|999|0|listed",
                                "occupied 5 online 4 demo 1 map mp_nuked",
                            }));
        QVERIFY(!f.transport.status().StatusBusy);
    }

    void waitingQueueDefersTheRequest()
    {
        Fixture f;
        f.state.GameRunning = true;
        f.queue.sendPublic(QStringLiteral("first"));
        // With a message waiting in the queue while the game runs, the request is marked busy but
        // not yet sent.
        f.poller.requestStatus();
        QVERIFY(f.transport.status().StatusBusy);
        QVERIFY(!f.transport.status().StatusAwaiting);
        // After DeferMs it goes out.
        f.clock.advance(StatusPoller::DeferMs);
        QVERIFY(f.transport.status().StatusAwaiting); // sent now
    }

    void leftoversOfAnEarlierReplyAreDropped()
    {
        Fixture f;
        // Leftover text from an earlier reply, listing slot 9.
        f.transport.status().StatusReply = "  9 0 40 999 Ghost 1 0 9.9.9.9:1 2 3\n";
        // The new reply stops before slot 9's line, so slot 9 could only be named from the
        // leftover text.
        f.receive(FullReply.left(FullReply.indexOf("  9  2200")));
        QCOMPARE(f.slots[9].Name, QString());
    }

    void quitLines_data()
    {
        QTest::addColumn<QString>("quit");
        QTest::addColumn<bool>("vacated");
        // After Q come GUID, slot and name; slot 1 is cleared only when its GUID matches.
        QTest::newRow("the occupant leaves") << "Q;8326146;1;Rook" << true;
        // A different GUID for slot 1, as from a late quit of the previous occupant, leaves the
        // slot alone.
        QTest::newRow("a late quit of the previous occupant") << "Q;1234;1;OldPlayer" << false;
        // A slot that is not a number changes nothing.
        QTest::newRow("not a slot") << "Q;8326146;x;Rook" << false;
    }
    void quitLines()
    {
        QFETCH(QString, quit);
        QFETCH(bool, vacated);
        Fixture f;
        f.receive(FullReply);
        const QStringList before = f.table();
        f.slots.vacate(quit);
        QCOMPARE(f.slots[1].Name.isEmpty(), vacated);
        if (!vacated) {
            QCOMPARE(f.table(), before);
        } else {
            const PlayerSlot& s = f.slots[1];
            // Clearing sets score and LastDbIdText to "0" and the other fields to empty.
            QCOMPARE((QStringList{s.Guid, s.Group, s.Ip, s.Ping, s.Score, s.DbIdText, s.LastDbIdText}),
                     (QStringList{"", "", "", "", "0", "", "0"}));
        }
    }

    void democlientQuitOnlyClearsPresence()
    {
        Fixture f;
        f.receive(FullReply);
        // The democlient's quit only clears DemoClientPresent; slot 0 keeps its name and
        // LastDbIdText.
        f.slots.vacate(QStringLiteral("Q;0;0;democlient"));
        QVERIFY(!f.slots.DemoClientPresent);
        QCOMPARE(f.slots[0].Name, QStringLiteral("democlient"));
        QCOMPARE(f.slots[0].LastDbIdText, QStringLiteral("0"));
    }

    void clanTags_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("stripped");
        // "[AB]" is stripped and leading blanks trimmed; seven characters in brackets or a missing
        // closing bracket give an empty name, and a name without a tag is only trimmed.
        QTest::newRow("tag") << "[AB]Joe" << "Joe";
        QTest::newRow("blanks and tag") << "   [XX]Name" << "Name";
        QTest::newRow("tag too long") << "[ABCDEFG]Joe" << "";
        QTest::newRow("unclosed") << "[Name" << "";
        QTest::newRow("no tag") << " Joe " << "Joe";
    }
    void clanTags()
    {
        QFETCH(QString, name);
        QFETCH(QString, stripped);
        QCOMPARE(withoutClanTag(name), stripped);
    }
};

QTEST_GUILESS_MAIN(TestStatusParser)
#include "tst_statusparser.moc"
