#include "players/OnlineList.h"
#include "players/StatusPoller.h"

#include "QueueFixture.h"

#include <QTest>

using namespace zentravo;
using namespace zentravo::test;

namespace {

struct Fixture : QueueFixture {
    OnlineList online;
    StatusPoller poller{clock, config, state, slots, online, transport, queue};

    explicit Fixture(int maxClients = 18)
    {
        config.MaxClients = maxClients;
        slots.setMaxClients(maxClients);
        online.SetOnlineView(maxClients);
        state.GameRunning = false;
    }
    void receive(const QByteArray& body) { transport.handleStatusDatagram(QByteArray("\xFF\xFF\xFF\xFFprint\n") + body); }
    void parse(const QStringList& lines) { poller.parseNames(QStringList{"print", "map: mp_test"} + lines); }
};

} // namespace

class TestStatusParser : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void serverReplyFillsTheTable()
    {
        Fixture f;
        f.poller.PrepStatus();
        f.receive(sample("teamstatus-reply.txt"));
        QCOMPARE(f.slots.CurrentMap, QStringLiteral("mp_nuked"));
        QCOMPARE(f.slots[0].Name, QStringLiteral("democlient"));
        QVERIFY(f.state.GameRunning);
        QVERIFY(f.slots.DemoClientPresent);
        QCOMPARE(f.slots.OnlinePlayerCount, 5);
        QCOMPARE(f.slots[1].Name, QStringLiteral("Rook"));
        QCOMPARE(f.slots[1].Guid, QStringLiteral("8326146"));
        QCOMPARE(f.slots[1].Ip, QStringLiteral("10.20.30.40"));
        QCOMPARE(f.slots[2].Name, QStringLiteral("big bad wolf")); // runs of blanks become one
        QCOMPARE(f.slots[2].Ip, QStringLiteral("10.20.30.41"));
        QCOMPARE(f.slots[3].Name, QStringLiteral("[TAG]Marauder"));
        QCOMPARE(f.slots[4].Ping, QStringLiteral("999")); // still connecting
        QCOMPARE(f.slots[5].Name, QString::fromUtf8("Ren\u00e9e"));
        QCOMPARE(f.slots[5].Ip, QStringLiteral("10.20.30.44")); // negative port run into the qport
        QCOMPARE(f.slots[6].Name, QString());
        QCOMPARE(f.online.cell(2, OnlineList::Username), QStringLiteral("big bad wolf"));
        QCOMPARE(f.online.cell(2, OnlineList::Team), QStringLiteral("2"));
        QCOMPARE(f.online.cell(2, OnlineList::Score), QStringLiteral("1360"));
        QCOMPARE(f.online.cell(4, OnlineList::Ping), QStringLiteral("999"));
        QVERIFY(!f.transport.status().StatusBusy);

        // The same reply again redraws nothing.
        const qint64 writes = f.online.cellWrites();
        f.poller.PrepStatus();
        f.clock.advance(600); // past the send lock
        f.poller.PrepStatus();
        f.receive(sample("teamstatus-reply.txt"));
        QCOMPARE(f.online.cellWrites(), writes);
    }

    void unusualLines_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<int>("slot");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("ip");
        QTest::addColumn<QString>("ping");
        QTest::newRow("zombie ping keeps address, no name")
            << QStringList{"  3 0 ZMBI 555 Zed^7 1 0 1.2.3.4:5 6 7"} << 3 << "" << "1.2.3.4" << "ZMBI";
        QTest::newRow("nine columns") << QStringList{"  6 10 50 666 Nine 2 0 1.2.3.9:28960 5000"} << 6 << "Nine"
                                      << "1.2.3.9" << "50";
        QTest::newRow("slot listed twice") << QStringList{"  1 0 40 111 First 1 0 1.1.1.1:1 2 3",
                                                          "  1 0 40 222 Second 1 0 2.2.2.2:1 2 3"}
                                           << 1 << "First" << "1.1.1.1" << "40";
        QTest::newRow("line cut by the datagram boundary")
            << QStringList{"  4 7 33 4444", "print", "4 Split Name 1 0 4.4.4.4:9 2 3"} << 4 << "Split Name"
            << "4.4.4.4" << "33";
        QTest::newRow("cut inside the guid") << QStringList{"  4 7 33 44print", "44 Cut 1 0 4.4.4.4:9 2 3"} << 4
                                             << "Cut" << "4.4.4.4" << "33";
        QTest::newRow("slot beyond the table") << QStringList{" 51 0 40 111 Far 1 0 1.1.1.1:1 2 3"} << 50 << ""
                                               << "" << "";
        QTest::newRow("too few words") << QStringList{"  2 0 40 111"} << 2 << "" << "" << "";
    }
    void unusualLines()
    {
        QFETCH(QStringList, lines);
        QFETCH(int, slot);
        QFETCH(QString, name);
        QFETCH(QString, ip);
        QFETCH(QString, ping);
        Fixture f;
        // Mimic a reply split into datagrams: the cut line ends in the next header.
        QStringList joined;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (lines[i] == u"print" && !joined.isEmpty())
                joined.last() += QStringLiteral("print");
            else
                joined << lines[i];
        }
        f.parse(joined);
        QCOMPARE(f.slots[slot].Name, name);
        QCOMPARE(f.slots[slot].Ip, ip);
        QCOMPARE(f.slots[slot].Ping, ping);
    }

    void fullServerStopsAtMaxClients()
    {
        Fixture f(3);
        f.parse({"  0 0 0 0 democlient 0 1 unknown 1 2", "  1 0 40 11 A1 1 0 1.1.1.1:1 2 3",
                 "  2 0 40 22 B22 1 0 1.1.1.2:1 2 3", "  3 0 40 33 C33 1 0 1.1.1.3:1 2 3"});
        QCOMPARE(f.slots[2].Name, QStringLiteral("B22"));
        QCOMPARE(f.slots[3].Name, QString());
        QCOMPARE(f.slots.OnlinePlayerCount, 2);
    }

    void lostReplyKeepsTheTable()
    {
        Fixture f;
        f.poller.PrepStatus();
        f.receive(sample("teamstatus-reply.txt"));
        f.clock.advance(10000);
        f.poller.PrepStatus(); // this one is never answered
        f.clock.advance(StatusPoller::FallbackMs);
        QCOMPARE(f.slots[1].Name, QStringLiteral("Rook"));
        // Retried four times, then given up: the queue flows and the table stands.
        f.clock.advance(5 * (RconTransport::StatusTimeoutMs + StatusPoller::FallbackMs));
        QVERIFY(!f.transport.status().StatusBusy);
        QVERIFY(!f.transport.status().StatusAwaiting);
        QCOMPARE(f.slots[1].Name, QStringLiteral("Rook"));
        QVERIFY(f.home.serverLog().contains("RCON connection error retrieving status - timeout"));
    }

    void partialReplyIsParsedByTheFallback()
    {
        Fixture f;
        f.poller.PrepStatus();
        QByteArray body = sample("teamstatus-reply.txt");
        while (body.size() < 1200)
            body.append(' ');
        f.receive(body); // a full datagram: a second one is expected and never comes
        QVERIFY(f.transport.status().StatusBusy);
        QCOMPARE(f.slots[1].Name, QString());
        f.clock.advance(StatusPoller::FallbackMs);
        QCOMPARE(f.slots[1].Name, QStringLiteral("Rook"));
        QVERIFY(!f.transport.status().StatusBusy);
    }

    void waitingQueueDefersTheRequest()
    {
        Fixture f;
        f.state.GameRunning = true;
        f.queue.SendSay(QStringLiteral("first"));
        f.poller.StatusRequest();
        QVERIFY(f.transport.status().StatusBusy);
        QVERIFY(!f.transport.status().StatusAwaiting);
        f.clock.advance(StatusPoller::DeferMs);
        QVERIFY(f.transport.status().StatusAwaiting); // sent now
    }

    void leftoversOfAnEarlierReplyAreDropped()
    {
        Fixture f;
        f.transport.status().StatusReply = QStringLiteral("  9 0 40 999 Ghost 1 0 9.9.9.9:1 2 3\r\n");
        f.poller.PrepStatus();
        f.receive(sample("teamstatus-reply.txt"));
        QCOMPARE(f.slots[9].Name, QString());
    }

    void quitLines_data()
    {
        QTest::addColumn<QString>("quit");
        QTest::addColumn<bool>("vacated");
        QTest::newRow("the occupant leaves") << "Q;8326146;1;Rook" << true;
        QTest::newRow("a late quit of the previous occupant") << "Q;1234;1;OldPlayer" << false;
        QTest::newRow("not a slot") << "Q;8326146;x;Rook" << false;
    }
    void quitLines()
    {
        QFETCH(QString, quit);
        QFETCH(bool, vacated);
        Fixture f;
        f.poller.PrepStatus();
        f.receive(sample("teamstatus-reply.txt"));
        f.slots[1].PingWarnings = 2;
        f.slots.RemovePlayerFromList(quit);
        QCOMPARE(f.slots[1].Name.isEmpty(), vacated);
        QCOMPARE(f.slots[1].PingWarnings, vacated ? 0 : 2);
        if (vacated)
            QCOMPARE(f.slots[1].LastDbIdText, QStringLiteral("0"));
    }

    void democlientQuitOnlyClearsPresence()
    {
        Fixture f;
        f.poller.PrepStatus();
        f.receive(sample("teamstatus-reply.txt"));
        f.slots.RemovePlayerFromList(QStringLiteral("Q;0;0;democlient"));
        QVERIFY(!f.slots.DemoClientPresent);
        QCOMPARE(f.slots[0].Name, QStringLiteral("democlient"));
        QCOMPARE(f.slots[0].LastDbIdText, QStringLiteral("0"));
    }

    void clanTags_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("stripped");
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
        QCOMPARE(RemoveCTag(name), stripped);
    }
};

QTEST_GUILESS_MAIN(TestStatusParser)
#include "tst_statusparser.moc"
