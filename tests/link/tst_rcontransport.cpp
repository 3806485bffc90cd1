/*
 * Drives RconTransport through a QueueFixture whose clock the test advances by exact amounts, so
 * the status settle and timeout timers, retries, the send lock and repeated-command suppression
 * are checked without real waiting. Status datagrams are passed straight to handleStatusDatagram
 * and command replies to handleCommandReply. Results are read from the emitted signals through
 * QSignalSpy, from the transport's status record and from the activity log's server and console
 * views. Only garbageIsIgnored uses a real socket and a real wait, because it checks which sender
 * is accepted.
 */
#include "QueueFixture.h"

#include <QSignalSpy>
#include <QUdpSocket>
#include <QTest>

using namespace zentravo;
using namespace zentravo::test;

namespace {

// Prefixes the body with the four 0xFF bytes and "print\n", 10 bytes in all, then pads with 'x' up
// to totalSize; with the default 0 nothing is added. For example, body "ab" with totalSize 20
// gives 12 bytes plus 8 'x'.
QByteArray replyDatagram(const QByteArray& body, qsizetype totalSize = 0)
{
    QByteArray datagram = QByteArray("\xFF\xFF\xFF\xFFprint\n") + body;
    while (datagram.size() < totalSize)
        datagram += 'x';
    return datagram;
}

// Collects the server-view lines whose first segment is red, keeping only the text after the first
// "] " so that tests compare bare messages.
QStringList redReports(ActivityLog& log)
{
    QStringList texts;
    for (const LogLine& line : log.serverView().lines()) {
        if (line.segments.first().colour == colour::Red)
            texts << line.text().mid(line.text().indexOf(u"] ") + 2);
    }
    return texts;
}

} // namespace

class TestRconTransport : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void replyAssembly_data()
    {
        QTest::addColumn<QList<QByteArray>>("bodies");
        QTest::addColumn<QStringList>("parsed"); // empty: handled, but not parsed
        // The expected lines have ^7 removed ("Bob^7" becomes "Bob") but keep ^8, matching the
        // rules of rcon::cleanReply.
        const QStringList lines{"map: mp_nuked", "heading", "  1 0 5 123 Bob 1 0 1.2.3.4:5 6 7",
                                "  2 0 5 456 ^8Dark 1 0 1.2.3.5:5 6 7"};
        QTest::newRow("one datagram") << QList<QByteArray>{"map: mp_nuked\nheading\n  1 0 5 123 Bob^7 1 0 "
                                                           "1.2.3.4:5 6 7\n  2 0 5 456 ^8Dark 1 0 1.2.3.5:5 6 7\n"}
                                      << lines;
        // The cuts fall inside "123", between "^" and "7" and between "^" and "8". The colour
        // codes can only be recognised if the pieces are joined before cleaning.
        QTest::newRow("three datagrams, cut in a line and in colour codes")
            << QList<QByteArray>{"map: mp_nuked\nheading\n  1 0 5 12", "3 Bob^", "7 1 0 1.2.3.4:5 6 7\n  2 0 5 456 ^",
                                 "8Dark 1 0 1.2.3.5:5 6 7\n"}
            << lines;
        QTest::newRow("cut at a line end") << QList<QByteArray>{"map: mp_nuked\nheading\n", "  1 0 5 123 Bob 1 0 "
                                                                "1.2.3.4:5 6 7\n  2 0 5 456 ^8Dark 1 0 1.2.3.5:5 6 7\n"}
                                           << lines;
        // The last line has no line end, so it is dropped and only the first three lines are
        // emitted.
        QTest::newRow("tail lost: the cut line is dropped")
            << QList<QByteArray>{"map: mp_nuked\nheading\n  1 0 5 123 Bob 1 0 1.2.3.4:5 6 7\n  2 0 5 456 ^8Da"}
            << lines.mid(0, 3);
        // One CR LF is split across two datagrams, with the CR ending the first and the LF
        // starting the second.
        QTest::newRow("CR LF line ends") << QList<QByteArray>{"map: mp_nuked\r\nheading\r\n  1 0 5 123 Bob^7 1 0 "
                                                              "1.2.3.4:5 6 7\r", "\n  2 0 5 456 ^8Dark 1 0 1.2.3.5:5 6 7\r\n"}
                                         << lines;
        // A lone CR inside the name and the CR before the final CR LF each become '?'.
        QTest::newRow("stray CR in a name") << QList<QByteArray>{"map: mp_nuked\nheading\n  2 0 5 456 ^8Da\rrk\r\r\n"}
                                            << QStringList{"map: mp_nuked", "heading", "  2 0 5 456 ^8Da?rk?"};
        // A rejection is consumed without emitting statusReplyComplete; rejectionIsReported checks
        // what is shown.
        QTest::newRow("rejected") << QList<QByteArray>{"Invalid password.\n"} << QStringList();
        QTest::newRow("header only") << QList<QByteArray>{""} << QStringList();
        // The reply begins with the tail of a player line instead of the map line, so nothing is
        // parsed.
        QTest::newRow("head lost: starts inside a line")
            << QList<QByteArray>{"3 Bob 1 0 1.2.3.4:5 6 7\n  2 0 5 456 Joe 1 0 1.2.3.5:5 6 7\n"} << QStringList();
    }
    void replyAssembly()
    {
        QFETCH(QList<QByteArray>, bodies);
        QFETCH(QStringList, parsed);
        QueueFixture f;
        QSignalSpy complete(&f.transport, &RconTransport::statusReplyComplete);
        f.transport.sendStatusQuery();
        // Each datagram is followed by one millisecond less than the settle time. Their total
        // exceeds StatusSettleMs without completion, so every datagram restarts the settle wait.
        for (qsizetype i = 0; i < bodies.size(); ++i) {
            // Servers differ in the header: with and without 0x01 before "print".
            f.transport.handleStatusDatagram((i % 2 ? QByteArray("\xFF\xFF\xFF\xFF\x01print\n", 11)
                                                    : QByteArray("\xFF\xFF\xFF\xFFprint\n")) + bodies[i]);
            f.clock.advance(RconTransport::StatusSettleMs - 1); // more may follow
        }
        QCOMPARE(complete.count(), 0);
        QVERIFY(f.transport.status().StatusBusy);
        f.clock.advance(1);
        // An empty expected list means the reply must not be emitted at all.
        QCOMPARE(complete.count(), parsed.isEmpty() ? 0 : 1);
        if (!parsed.isEmpty())
            QCOMPARE(complete.first().first().toStringList(), parsed);
        QVERIFY(!f.transport.status().StatusBusy);
        // The assembled reply buffer is cleared once the reply is handled, whether or not it was
        // parsed.
        QVERIFY(f.transport.status().StatusReply.isEmpty());

        // A straggler of the handled reply is shown, never parsed.
        f.transport.handleStatusDatagram(replyDatagram("map: mp_late\n  3 0 5 789 Late 1 0 1.2.3.6:5 6 7\n"));
        // The late datagram is given the full timeout to be processed; the signal count must stay
        // unchanged while the console still shows it.
        f.clock.advance(RconTransport::StatusTimeoutMs);
        QCOMPARE(complete.count(), parsed.isEmpty() ? 0 : 1);
        QVERIFY(f.log.consoleView().lines().last().text().contains(u"mp_late"));
    }

    void rejectionIsReported()
    {
        QueueFixture f;
        f.transport.sendStatusQuery();
        // The server's "Invalid password." must appear in red as "Invalid Password" once the
        // settle time has passed.
        f.transport.handleStatusDatagram(replyDatagram("Invalid password.\n"));
        f.clock.advance(RconTransport::StatusSettleMs);
        QVERIFY(!f.transport.status().StatusBusy);
        QCOMPARE(redReports(f.log), QStringList{"Invalid Password"});
    }

    // Sending at time 0, a command reply at 100 and advancing to StatusTimeoutMs must still fire
    // the timeout: one retry request, one queue resume, and busy cleared.
    void onlyAStatusReplyStopsTheStatusTimeout()
    {
        QueueFixture f;
        QSignalSpy retries(&f.transport, &RconTransport::statusRetryRequested);
        QSignalSpy resumes(&f.transport, &RconTransport::queueResumeRequested);
        f.transport.sendStatusQuery();
        f.clock.advance(100);
        // The answer to a command sent just before; the status reply is lost.
        f.transport.handleCommandReply(replyDatagram("\"g_logsync\" is: \"1^7\" default: \"0^7\"\n"));
        f.clock.advance(RconTransport::StatusTimeoutMs - 100);
        QCOMPARE(retries.count(), 1);
        QCOMPARE(resumes.count(), 1);
        QVERIFY(!f.transport.status().StatusBusy);
    }

    void silentServerIsRetriedFourTimesThenReported()
    {
        QueueFixture f;
        QSignalSpy retries(&f.transport, &RconTransport::statusRetryRequested);
        QSignalSpy resumes(&f.transport, &RconTransport::queueResumeRequested);
        // Each retry is a new request, as the status poller makes it.
        QObject::connect(&f.transport, &RconTransport::statusRetryRequested, [&] {
            // StatusPackets is reset so that the resend starts from zero, as a fresh poll would.
            f.transport.status().StatusPackets = 0;
            f.transport.sendStatusQuery();
        });
        f.transport.sendStatusQuery();
        // Timeouts fall at T, 2T, 3T, 4T and 5T. The first four ask for a retry, every one of the
        // five resumes the queue, and the fifth reports the error and clears both flags.
        f.clock.advance(5 * RconTransport::StatusTimeoutMs + 100);
        QCOMPARE(retries.count(), 4);
        QCOMPARE(resumes.count(), 5);
        QCOMPARE(redReports(f.log), QStringList{"RCON connection error retrieving status - timeout"});
        QVERIFY(!f.transport.status().StatusBusy);
        QVERIFY(!f.transport.status().StatusAwaiting);
    }

    void sendLockNeverHoldsTheQueue()
    {
        QueueFixture f;
        f.transport.sendStatusQuery();
        f.transport.handleStatusDatagram(replyDatagram("a\nb\nc\n"));
        // A second request within 525 ms sends nothing and must not leave the queue held.
        f.transport.status().StatusPackets = 0;
        // StatusBusy is forced on so the test can see that the locked call clears it.
        f.transport.status().StatusBusy = true;
        f.transport.sendStatusQuery();
        QVERIFY(!f.transport.status().StatusBusy);
        // After SendLockMs the lock has lifted.
        f.clock.advance(RconTransport::SendLockMs);
        QVERIFY(!f.transport.status().StatusSendLock);
    }

    void playlistReplyHook_data()
    {
        QTest::addColumn<bool>("awaiting");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("playlist");
        // The variable name matches "Playlist" and "playlist" alike, and the value is read before
        // its ^7.
        QTest::newRow("capitalised answer") << true << QByteArray("\"Playlist\" is: \"12^7\" default: \"1^7\"\n") << 12;
        QTest::newRow("one digit") << true << QByteArray("\"playlist\" is: \"5^7\" default: \"1^7\"\n") << 5;
        // A non-numeric value, a reply not awaited, or another variable all leave CurrentPlaylist
        // at 0.
        QTest::newRow("not a number") << true << QByteArray("\"playlist\" is: \"ab^7\" default: \"1^7\"\n") << 0;
        QTest::newRow("not asked") << false << QByteArray("\"playlist\" is: \"12^7\" default: \"1^7\"\n") << 0;
        QTest::newRow("other variable") << true << QByteArray("\"g_logsync\" is: \"1^7\" default: \"0^7\"\n") << 0;
    }
    void playlistReplyHook()
    {
        QFETCH(bool, awaiting);
        QFETCH(QByteArray, reply);
        QFETCH(int, playlist);
        QueueFixture f;
        f.state.AwaitPlaylistReply = awaiting;
        f.transport.handleCommandReply(replyDatagram(reply));
        QCOMPARE(f.state.CurrentPlaylist, playlist);
        // Whatever the hook does, the reply still reaches the console as "Command Executed".
        QCOMPARE(f.log.consoleView().lines().last().text().contains(u"Command Executed"), true);
    }

    // The console records every command sent as "]" and the command.
    void repeatedCommandIsSentOnceUntilForgotten()
    {
        QueueFixture f;
        // Collects the text after the first ": ]" on each console line, so the order of commands
        // actually sent can be compared.
        const auto commandsShown = [&f] {
            QStringList shown;
            for (const LogLine& line : f.log.consoleView().lines()) {
                const qsizetype at = line.text().indexOf(QStringLiteral(": ]"));
                if (at >= 0)
                    shown << line.text().mid(at + 3);
            }
            return shown;
        };
        f.transport.sendCommand(QStringLiteral("say hello"));
        // A command identical to the one just sent is not sent again. "say bye" after "say hello"
        // differs, so it goes out.
        f.transport.sendCommand(QStringLiteral("say hello"));
        f.transport.sendCommand(QStringLiteral("say bye"));
        f.transport.sendCommand(QStringLiteral("say bye"));
        QCOMPARE(commandsShown(), (QStringList{"say hello", "say bye"}));
        f.transport.clearLastCommand(); // the status cycle forgets the last command
        // Once the last command is forgotten, the same text is sent again.
        f.transport.sendCommand(QStringLiteral("say bye"));
        QCOMPARE(commandsShown(), (QStringList{"say hello", "say bye", "say bye"}));
    }

    void badPortIsReported_data()
    {
        QTest::addColumn<int>("port");
        QTest::newRow("zero") << 0;
        // Both ports lie outside 1 to 65535. The send is refused with a red report, and a status
        // query must not leave the queue busy.
        QTest::newRow("beyond 65535") << 70000;
    }
    void badPortIsReported()
    {
        QFETCH(int, port);
        QueueFixture f;
        f.config.ServerPort = port;
        f.transport.sendCommand(QStringLiteral("say hi"));
        QCOMPARE(redReports(f.log), QStringList{"Unable to connect to server, check port"});
        f.transport.sendStatusQuery();
        QVERIFY(!f.transport.status().StatusBusy);
    }

    void garbageIsIgnored()
    {
        QueueFixture f;
        f.transport.sendStatusQuery();
        QUdpSocket stranger;
        // A non-zero port shows that sendStatusQuery has opened the status socket the stranger
        // aims at.
        const quint16 port = f.transport.statusLocalPort();
        QVERIFY(port != 0);
        // Not from the server we asked: ignored, however it looks.
        stranger.writeDatagram(replyDatagram("map: mp_fake\na\nb\n"), QHostAddress::LocalHost, port);
        // The real event loop needs a moment to deliver the datagram. Afterwards, no packet must
        // be counted and the query must still be waiting.
        QTest::qWait(50);
        QCOMPARE(f.transport.status().StatusPackets, 0);
        QVERIFY(f.transport.status().StatusBusy);
    }
};

QTEST_GUILESS_MAIN(TestRconTransport)
#include "tst_rcontransport.moc"
