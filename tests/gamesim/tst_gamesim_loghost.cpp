// The log host of the simulated server: ranged tails in chunks, the error
// answers, the rate limit and the connection faults.

#include "SampleData.h"

#include "gamesim/GameSimFixture.h"
#include "gamesim/HttpAnswers.h"

#include <QTest>

using namespace zentravo::gamesim;

namespace {

// Only the header names are kept, in order, plus the value of Content-Range, so that header order
// can be compared with a recorded sample.
struct Answer {
    QByteArray statusLine;
    QList<QByteArray> headerNames;
    QByteArray contentRange;
    QByteArray body;
};

// The answer is split at the blank line, and each header line is trimmed to drop its '\r'. Without
// a blank line, end is -1, so left(-1) keeps the whole input as header text and the body is empty.
Answer splitAnswer(const QByteArray& raw)
{
    Answer answer;
    const qsizetype end = raw.indexOf("\r\n\r\n");
    const QList<QByteArray> lines = raw.left(end).split('\n');
    answer.statusLine = lines.value(0).trimmed();
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        // For a line without a colon, indexOf gives -1, and the whole line becomes the name.
        const QByteArray name = line.left(line.indexOf(':'));
        answer.headerNames.append(name);
        if (name == "Content-Range")
            answer.contentRange = line.mid(name.size() + 1).trimmed();
    }
    answer.body = end < 0 ? QByteArray() : raw.mid(end + 4);
    return answer;
}

// A log of a few dozen lines of every kind.
void fillLog(GameSim& sim)
{
    PlayerSetup a;
    a.name = "Rook";
    a.guid = "8326146";
    PlayerSetup b;
    b.name = "^1big ^2 bad  wolf";
    b.guid = "56089378";
    const int rook = sim.joinPlayer(a);
    const int wolf = sim.joinPlayer(b);
    // Twelve rounds of chat, damage and a kill, one second apart, make the log longer than 2500
    // bytes, which the tail test checks first.
    for (int i = 0; i < 12; ++i) {
        sim.advance(1000);
        sim.say(rook, "line " + QByteArray::number(i) + " of some chatter; with a semicolon");
        sim.damage(wolf, rook, "ak47_gl_extclip_mp", 35);
        sim.kill(wolf, rook, "ak47_gl_extclip_mp", 65, "MOD_HEAD_SHOT", "head");
    }
}

} // namespace

class TestGameSimLogHost : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The rows ask for a tail that is shorter than the log, one that needs at least two chunks,
    // and one larger than the whole log.
    void tailComesInChunksCutMidLine_data()
    {
        QTest::addColumn<int>("bytes");
        QTest::newRow("short tail") << 700;
        QTest::newRow("tail of two chunks or more") << 2500;
        QTest::newRow("more than the whole log") << 1000000;
    }

    void tailComesInChunksCutMidLine()
    {
        QFETCH(int, bytes);
        GameSimFixture server;
        GameSim& sim = server.sim();
        fillLog(sim);
        const QByteArray log = sim.logText();
        QVERIFY(log.size() > 2500);

        bool closed = false;
        // The server must close the connection after the answer, and closed reports whether it
        // did.
        const Answer answer = splitAnswer(server.http(server.tailRequest(bytes), 2000, &closed));
        QVERIFY(closed);
        QCOMPARE(answer.statusLine, QByteArray("HTTP/1.1 200 OK"));
        // The header names and their order must equal those of the recorded sample.
        QCOMPARE(answer.headerNames, splitAnswer(sampleData("http-200-chunked-tail.bin")).headerNames);

        // The tail is clipped to the log size, so the 1000000-byte row starts at 0. For example, a
        // 3000-byte log with 700 bytes requested gives "bytes 2300-2999/3000".
        const qsizetype expected = qMin<qsizetype>(bytes, log.size());
        QCOMPARE(answer.contentRange, "bytes " + QByteArray::number(log.size() - expected) + '-'
                     + QByteArray::number(log.size() - 1) + '/' + QByteArray::number(log.size()));
        QByteArray data;
        QList<QByteArray> chunks;
        QVERIFY(GameSimFixture::dechunk(answer.body, &data, &chunks));
        // A complete chunked body ends with the zero-size chunk, which follows the CRLF of the
        // last data chunk.
        QVERIFY(answer.body.endsWith("\r\n0\r\n\r\n"));
        QCOMPARE(data, log.right(expected));
        QVERIFY(chunks.size() >= 2);
        // Only the boundaries between chunks are checked; the last chunk may end on a line feed.
        for (qsizetype i = 0; i + 1 < chunks.size(); ++i)
            QVERIFY2(!chunks[i].endsWith('\n'), "a chunk boundary fell on a line end");
    }

    void chunkBoundariesAvoidLineEnds()
    {
        // Ten lines of ten bytes: every natural cut would land on a line end.
        const QByteArray body = QByteArray("123456789\n").repeated(10);
        // With a size of 20, every cut at a multiple of 20 would fall just after a line feed. The
        // chunks must move their cut points off those positions and still join back into the whole
        // body.
        const QList<QByteArray> chunks = chunkBody(body, 20);
        QVERIFY(chunks.size() >= 2);
        QCOMPARE(chunks.join(), body);
        for (qsizetype i = 0; i + 1 < chunks.size(); ++i)
            QVERIFY(!chunks[i].endsWith('\n'));
    }

    // Each malformed or misdirected request must get exactly the bytes of the recorded error
    // answer, and then the connection must close.
    void errorAnswersMatchTheProvider_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QByteArray>("sample");

        QTest::newRow("wrong path") << QByteArray("GET /logs/other.log HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n")
                                    << QByteArray("http-404.bin");
        QTest::newRow("garbage") << QByteArray("hello there\r\n\r\n") << QByteArray("http-400.bin");
        QTest::newRow("no protocol") << QByteArray("GET /logs/games_mp.log\r\n\r\n") << QByteArray("http-400.bin");
        QTest::newRow("header without colon")
            << QByteArray("GET /logs/games_mp.log HTTP/1.1\r\nRange bytes=-10\r\n\r\n") << QByteArray("http-400.bin");
        QTest::newRow("not a GET") << QByteArray("POST /logs/games_mp.log HTTP/1.1\r\n\r\n")
                                   << QByteArray("http-400.bin");
    }

    void errorAnswersMatchTheProvider()
    {
        QFETCH(QByteArray, request);
        QFETCH(QByteArray, sample);
        GameSimFixture server;
        bool closed = false;
        QCOMPARE(server.http(request, 2000, &closed), sampleData(sample.constData()));
        QVERIFY(closed);
    }

    void requestPathForms_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("status");
        QTest::newRow("plain") << QByteArray("/logs/games_mp.log") << QByteArray("HTTP/1.1 200 OK");
        QTest::newRow("whole URL") << QByteArray("http://127.0.0.1/logs/games_mp.log") << QByteArray("HTTP/1.1 200 OK");
        QTest::newRow("query") << QByteArray("/logs/games_mp.log?x=1") << QByteArray("HTTP/1.1 200 OK");
        // Path matching is case-sensitive, while a full URL or an added query string still
        // matches.
        QTest::newRow("case differs") << QByteArray("/logs/Games_mp.log") << QByteArray("HTTP/1.1 404 Not Found");
    }

    void requestPathForms()
    {
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, status);
        GameSimFixture server;
        QCOMPARE(splitAnswer(server.http(server.tailRequest(100, path))).statusLine, status);
    }

    // With an 8-second window, a second request right after the first is refused with a wait
    // message. Three seconds later it is told to wait 5 more, and at 8 s it succeeds again.
    void rateLimitAsksToWaitTheRemainingSeconds()
    {
        GameSimFixture server;
        GameSim& sim = server.sim();
        sim.faults().rateLimitSeconds = 8;
        QCOMPARE(splitAnswer(server.http(server.tailRequest(100))).statusLine, QByteArray("HTTP/1.1 200 OK"));
        QCOMPARE(server.http(server.tailRequest(100)), sampleData("http-403-wait.bin"));
        sim.advance(3000); // a refused request does not restart the window
        QVERIFY(server.http(server.tailRequest(100)).contains("Please wait 5 seconds."));
        sim.advance(5000);
        QCOMPARE(splitAnswer(server.http(server.tailRequest(100))).statusLine, QByteArray("HTTP/1.1 200 OK"));
        // Inside the window again, a wrong path still gets its own answer.
        QVERIFY(server.http(server.tailRequest(100, "/nope")).startsWith("HTTP/1.1 404"));
    }

    // With the stall fault, the connection stays open and nothing arrives within 300 ms.
    void stalledHostAcceptsButNeverAnswers()
    {
        GameSimFixture server;
        server.sim().faults().httpStall = true;
        bool closed = true;
        QCOMPARE(server.http(server.tailRequest(100), 300, &closed), QByteArray());
        QVERIFY(!closed);
    }

    // The reset fault closes the connection at once, well before the 2000 ms timeout.
    void resetHostDropsTheConnection()
    {
        GameSimFixture server;
        server.sim().faults().httpReset = true;
        bool closed = false;
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(server.http(server.tailRequest(100), 2000, &closed), QByteArray());
        QVERIFY(closed);
        QVERIFY(clock.elapsed() < 1500);
    }

    // The delay counts on the simulated clock, not wall time: 24999 ms is not enough, and one more
    // millisecond releases the answer.
    void delayedHostAnswersOnItsOwnClock()
    {
        GameSimFixture server;
        server.sim().faults().httpDelayMs = 25000;
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, server.sim().httpPort());
        socket.write(server.tailRequest(100));
        // Nothing while the server's clock stands short of the delay...
        QVERIFY(!QTest::qWaitFor([&] { return socket.bytesAvailable() > 0; }, 300));
        server.sim().advance(24999);
        QVERIFY(!QTest::qWaitFor([&] { return socket.bytesAvailable() > 0; }, 100));
        // ...then the whole answer.
        server.sim().advance(1);
        // Waiting for the close makes sure the whole answer has arrived before it is read.
        QVERIFY(QTest::qWaitFor([&] { return socket.state() == QAbstractSocket::UnconnectedState; }, 5000));
        QByteArray data;
        QVERIFY(GameSimFixture::dechunk(splitAnswer(socket.readAll()).body, &data));
        QCOMPARE(data, server.sim().logText().right(100));
    }

    // Only 100 bytes are asked for, so more than 300 bytes of data shows the body keeps being
    // sent.
    void endlessBodyNeverSendsTheLastChunk()
    {
        GameSimFixture server;
        server.sim().faults().httpStreamForever = true;
        bool closed = true;
        const Answer answer = splitAnswer(server.http(server.tailRequest(100), 300, &closed));
        QVERIFY(!closed);
        QCOMPARE(answer.statusLine, QByteArray("HTTP/1.1 200 OK"));
        QByteArray data;
        QVERIFY(!GameSimFixture::dechunk(answer.body, &data)); // no final "0" chunk
        QVERIFY(data.size() > 300);                           // and it keeps coming
    }
};

QTEST_GUILESS_MAIN(TestGameSimLogHost)
#include "tst_gamesim_loghost.moc"
