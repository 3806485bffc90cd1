#include "QueueFixture.h"

#include <QSignalSpy>
#include <QUdpSocket>
#include <QTest>

using namespace zentravo;
using namespace zentravo::test;

namespace {

QByteArray replyDatagram(const QByteArray& body, qsizetype totalSize = 0)
{
    QByteArray datagram = QByteArray("\xFF\xFF\xFF\xFFprint\n") + body;
    while (datagram.size() < totalSize)
        datagram += 'x';
    return datagram;
}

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
    void statusReplyCompletion_data()
    {
        QTest::addColumn<qsizetype>("firstSize");
        QTest::addColumn<bool>("completeAfterFirst");
        QTest::newRow("1166 bytes: whole reply") << qsizetype(1166) << true;
        QTest::newRow("1167 bytes: a second follows") << qsizetype(1167) << false;
    }
    void statusReplyCompletion()
    {
        QFETCH(qsizetype, firstSize);
        QFETCH(bool, completeAfterFirst);
        QueueFixture f;
        QSignalSpy complete(&f.transport, &RconTransport::statusReplyComplete);
        f.transport.SendStatus();
        QVERIFY(f.transport.status().StatusBusy);
        f.transport.handleStatusDatagram(replyDatagram("map: mp_nuked\nheading\n---\n  1 0 5 123 Bob^7 ", firstSize));
        QCOMPARE(complete.count(), completeAfterFirst ? 1 : 0);
        QCOMPARE(f.transport.status().StatusBusy, !completeAfterFirst);
        if (!completeAfterFirst) {
            f.transport.handleStatusDatagram(replyDatagram("rest of line\n"));
            QCOMPARE(complete.count(), 1);
            QVERIFY(!f.transport.status().StatusBusy);
            const QStringList lines = complete.first().first().toStringList();
            QVERIFY(lines.contains(QStringLiteral("printrest of line")) ||
                    lines.join(QString()).contains(u"xprintrest of line"));
        }
        QVERIFY(f.transport.status().StatusReply.isEmpty());
    }

    void shortReplyReleasesTheQueueWithoutParsing()
    {
        QueueFixture f;
        QSignalSpy complete(&f.transport, &RconTransport::statusReplyComplete);
        f.transport.SendStatus();
        f.transport.handleStatusDatagram(replyDatagram("Invalid password.\n"));
        QCOMPARE(complete.count(), 0);
        QVERIFY(!f.transport.status().StatusBusy);
        QCOMPARE(redReports(f.log), QStringList{"Invalid Password"});
    }

    void silentServerIsRetriedFourTimesThenReported()
    {
        QueueFixture f;
        QSignalSpy retries(&f.transport, &RconTransport::statusRetryRequested);
        QSignalSpy resumes(&f.transport, &RconTransport::queueResumeRequested);
        // Each retry is a new request, as the status poller makes it.
        QObject::connect(&f.transport, &RconTransport::statusRetryRequested, [&] {
            f.transport.status().StatusPackets = 0;
            f.transport.SendStatus();
        });
        f.transport.SendStatus();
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
        f.transport.SendStatus();
        f.transport.handleStatusDatagram(replyDatagram("a\nb\nc\n"));
        // A second request within 525 ms sends nothing and must not leave the queue held.
        f.transport.status().StatusPackets = 0;
        f.transport.status().StatusBusy = true;
        f.transport.SendStatus();
        QVERIFY(!f.transport.status().StatusBusy);
        f.clock.advance(RconTransport::SendLockMs);
        QVERIFY(!f.transport.status().StatusSendLock);
    }

    void playlistReplyHook_data()
    {
        QTest::addColumn<bool>("awaiting");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("playlist");
        QTest::newRow("capitalised answer") << true << QByteArray("\"Playlist\" is: \"12^7\" default: \"1^7\"\n") << 12;
        QTest::newRow("one digit") << true << QByteArray("\"playlist\" is: \"5^7\" default: \"1^7\"\n") << 5;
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
        QCOMPARE(f.log.consoleView().lines().last().text().contains(u"Command Executed"), true);
    }

    void badPortIsReported_data()
    {
        QTest::addColumn<int>("port");
        QTest::newRow("zero") << 0;
        QTest::newRow("beyond 65535") << 70000;
    }
    void badPortIsReported()
    {
        QFETCH(int, port);
        QueueFixture f;
        f.config.ServerPort = port;
        f.transport.SendRCON(QStringLiteral("say hi"));
        QCOMPARE(redReports(f.log), QStringList{"Unable to connect to server, check port"});
        f.transport.SendStatus();
        QVERIFY(!f.transport.status().StatusBusy);
    }

    void garbageIsIgnored()
    {
        QueueFixture f;
        f.transport.SendStatus();
        QUdpSocket stranger;
        const quint16 port = f.transport.statusLocalPort();
        QVERIFY(port != 0);
        // Not from the server we asked: ignored, however it looks.
        stranger.writeDatagram(replyDatagram("map: mp_fake\na\nb\n"), QHostAddress::LocalHost, port);
        QTest::qWait(50);
        QCOMPARE(f.transport.status().StatusPackets, 0);
        QVERIFY(f.transport.status().StatusBusy);
    }
};

QTEST_GUILESS_MAIN(TestRconTransport)
#include "tst_rcontransport.moc"
