/*
 * Tests the HTTP answer parsing used to download the tail of the game log. HttpAnswer::parse reads
 * a whole byte buffer, and HttpAnswerReader takes the same bytes in pieces and must reach the same
 * answer. completeLogLines then turns a complete answer's body into whole log lines. Recorded
 * samples and hand-built answers cover chunked and Content-Length bodies, status codes,
 * Content-Range offsets and line ends. Impossible sizes or numbers must leave the answer
 * unreadable rather than let a line through. The reader keeps a bounded number of body bytes, so a
 * body that is too long keeps only its tail.
 */
#include "logfeed/HttpAnswer.h"

#include "TestSupport.h"

#include <QRandomGenerator>
#include <QTest>

using namespace zentravo;
using namespace zentravo::test;

namespace {

// A chat command that must never be acted on when its answer is unreadable.
const QByteArray CommandLine = "1765432121 say;8326146;1;Rook;\x15!kick all\n";

// The size line is inserted verbatim and followed by the zero chunk, so the size line alone
// decides whether the data fits the chunk.
QByteArray chunkedAnswer(const QByteArray& sizeLine, const QByteArray& data)
{
    return "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" + sizeLine + "\r\n" +
           data + "\r\n0\r\n\r\n";
}

// Feeds the bytes in pieces cut at the given positions.
HttpAnswer readInPieces(const QByteArray& bytes, QList<qsizetype> cuts, qsizetype bound = 1024 * 1024,
                        qsizetype keep = 10000)
{
    HttpAnswerReader reader(bound, keep);
    qsizetype at = 0;
    // The end is appended so the last piece runs to the end of the bytes; cuts must rise and stay
    // within the size. For example, 100 bytes with cuts {30} give the pieces [0,30) and [30,100).
    cuts.append(bytes.size());
    for (const qsizetype cut : cuts) {
        reader.feed(QByteArrayView(bytes).sliced(at, cut - at));
        at = cut;
    }
    return reader.answer();
}

} // namespace

class TestHttpAnswer : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void chunkedTailGivesCompleteLinesOnly()
    {
        const QByteArray bytes = sample("http-200-chunked-tail.bin");
        const HttpAnswer answer = HttpAnswer::parse(bytes, false);
        QCOMPARE(answer.state, HttpAnswer::State::Complete);
        QCOMPARE(answer.statusCode, 200);
        // The sample answers a window starting at byte 583 of the log, so its first line is cut,
        // and completeLogLines drops it.
        QCOMPARE(answer.rangeStart, 583);
        const QStringList lines = completeLogLines(answer, 10000);
        // The window's cut first line is gone, chunk sizes never appear, and
        // the line split by a chunk boundary is whole again.
        QCOMPARE(lines.size(), 8);
        QVERIFY(lines.first().startsWith(u"1765432121 K;56089378"));
        QVERIFY(lines[6].startsWith(u"1765432712 InitGame: "));
        QVERIFY(lines[6].endsWith(u"\\sv_ranked\\2"));
        QCOMPARE(lines.last(), QStringLiteral("1765432715 J;8326146;1;Rook"));
        for (const QString& line : lines)
            QVERIFY2(!line.contains(u'\r') && !line.contains(u'\n'), qPrintable(line));
    }

    void everyPrefixIsIncomplete()
    {
        const QByteArray bytes = sample("http-200-chunked-tail.bin");
        // The loop stops just before the final chunk's '0', so no prefix ever shows the zero-size
        // chunk, and none may read as Complete.
        const qsizetype end = bytes.lastIndexOf("0\r\n") + 1; // up to the final chunk's size
        for (qsizetype n = 0; n < end; ++n)
            QVERIFY2(HttpAnswer::parse(bytes.left(n), false).state != HttpAnswer::State::Complete,
                     qPrintable(QString::number(n)));
    }

    void statusCodes_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("code");
        QTest::newRow("not found") << QByteArray("http-404.bin") << 404;
        QTest::newRow("bad request") << QByteArray("http-400.bin") << 400;
        QTest::newRow("wait") << QByteArray("http-403-wait.bin") << 403;
    }
    void statusCodes()
    {
        QFETCH(QByteArray, file);
        QFETCH(int, code);
        const HttpAnswer answer = HttpAnswer::parse(sample(file.constData()), false);
        QCOMPARE(answer.statusCode, code);
        // These error answers end by their length, so the parse completes even though the
        // connection is not reported closed.
        QCOMPARE(answer.state, HttpAnswer::State::Complete); // by Content-Length
    }

    void windowEdges_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QStringList>("lines");
        const QByteArray head = "HTTP/1.1 200 OK\r\nContent-Length: %1\r\n\r\n";
        auto plain = [&](const QByteArray& body) { return QByteArray(head).replace("%1", QByteArray::number(body.size())) + body; };
        QTest::newRow("short body is the whole log") << plain("1 J;1;1;A\n2 J;2;2;B\n") << QStringList{"1 J;1;1;A", "2 J;2;2;B"};
        // A last line without its line end is dropped until the rest arrives.
        QTest::newRow("line still being written") << plain("1 J;1;1;A\n2 J;2;2") << QStringList{"1 J;1;1;A"};
        // CRLF, a lone CR and a lone LF each end a line.
        QTest::newRow("mixed line ends") << plain("1 a\r\n2 b\r3 c\n") << QStringList{"1 a", "2 b", "3 c"};
        // A range starting at byte 0 has no cut first line, so every line is kept.
        QTest::newRow("range from the start")
            << QByteArray("HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 0-9/10\r\nContent-Length: 10\r\n\r\n1 a\n2 bcd\n")
            << QStringList{"1 a", "2 bcd"};
    }
    void windowEdges()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QStringList, lines);
        const HttpAnswer parsed = HttpAnswer::parse(answer, false);
        QCOMPARE(parsed.state, HttpAnswer::State::Complete);
        QCOMPARE(completeLogLines(parsed, 10000), lines);
    }

    // Any split of the bytes into pieces reads the same answer.
    void pieceByPieceEqualsWhole()
    {
        const QByteArray bytes = sample("http-200-chunked-tail.bin");
        const HttpAnswer whole = HttpAnswer::parse(bytes, false);
        for (qsizetype cut = 1; cut < bytes.size(); ++cut) {
            // The second cut is used only when it lies past the first, which sometimes gives three
            // pieces. With 1000 bytes, cut 100 gives second 700 and three pieces; cut 150 gives
            // 1050 % 1000 = 50, so only one cut is made.
            const qsizetype second = (cut * 7) % bytes.size();
            const HttpAnswer pieces = readInPieces(bytes, cut < second ? QList<qsizetype>{cut, second} : QList<qsizetype>{cut});
            QCOMPARE(pieces.state, HttpAnswer::State::Complete);
            QCOMPARE(pieces.body, whole.body);
            QCOMPARE(pieces.rangeStart, 583);
        }
    }

    // Sizes no host can mean (signed overflow, beyond 64 bits, signs, junk)
    // make the answer unreadable; none may crash the reader or let a line through.
    void chunkSizeFuzz()
    {
        QList<QByteArray> sizes = {"0", "1", "-1", "+1", "80000000", "100000000", "7FFFFFFFFFFFFFFF",
                                   "8000000000000000", "FFFFFFFFFFFFFFFF", "10000000000000000",
                                   QByteArray(40, 'F'), QByteArray(39, '0') + "1", QByteArray(40, '9'),
                                   "7fffffffffffffff;ext", " 40000000 ", "0x10", "", "\t", "1 2", "g"};
        // A fixed seed makes the random sizes the same on every run.
        QRandomGenerator random(8);
        for (int i = 0; i < 5000; ++i) {
            const int digits = 1 + random.bounded(24);
            QByteArray size;
            for (int d = 0; d < digits; ++d)
                size += "0123456789abcdefABCDEF-+ ;x"[random.bounded(27)];
            sizes.append(size);
        }
        for (const QByteArray& size : sizes) {
            const QByteArray bytes = chunkedAnswer(size, CommandLine);
            // The honest size, and one more (the data then ends in CR and a bare LF closes the chunk).
            bool ok = false;
            // The size is read the way a lenient parser might: text before any ';' extension,
            // trimmed, in base 16. Sizes that honestly match the data are skipped because they
            // describe it truly.
            const qint64 value = size.split(';').first().trimmed().toLongLong(&ok, 16);
            if (ok && (value == CommandLine.size() || value == CommandLine.size() + 1))
                continue;
            // One random cut per size also checks the piece-by-piece reader.
            const qsizetype cut = random.bounded(bytes.size());
            // Only a complete answer is ever handed on.
            for (const HttpAnswer& answer : {HttpAnswer::parse(bytes, false), HttpAnswer::parse(bytes, true),
                                             readInPieces(bytes, {cut})}) {
                // Either the answer is not Complete, or it yields no line at all.
                QVERIFY2(answer.state != HttpAnswer::State::Complete || completeLogLines(answer, 10000).isEmpty(),
                         size.constData());
            }
        }
        // The honest size reads the line.
        const HttpAnswer honest = HttpAnswer::parse(chunkedAnswer(QByteArray::number(CommandLine.size(), 16), CommandLine), false);
        QCOMPARE(honest.state, HttpAnswer::State::Complete);
        // chopped(1) removes the line's trailing LF, which completeLogLines does not return.
        QCOMPARE(completeLogLines(honest, 10000), QStringList{QString::fromLatin1(CommandLine.chopped(1))});
    }

    void impossibleNumbersInTheHead_data()
    {
        QTest::addColumn<QByteArray>("header");
        QTest::addColumn<bool>("malformed");
        QTest::newRow("negative length") << QByteArray("Content-Length: -1") << true;
        QTest::newRow("length past 64 bits") << QByteArray("Content-Length: 18446744073709551616") << true;
        // Even the largest signed 64-bit value counts as impossible.
        QTest::newRow("length of 19 digits") << QByteArray("Content-Length: 9223372036854775807") << true;
        QTest::newRow("length not a number") << QByteArray("Content-Length: 1e3") << true;
        QTest::newRow("range backwards") << QByteArray("Content-Range: bytes 9-3/20") << true;
        QTest::newRow("range past the total") << QByteArray("Content-Range: bytes 0-9/5") << true;
        QTest::newRow("range past 64 bits")
            << QByteArray("Content-Range: bytes 18446744073709551615-18446744073709551616/*") << true;
        QTest::newRow("range with a sign") << QByteArray("Content-Range: bytes -5-9/20") << true;
        // A Content-Range without a byte range is not treated as malformed, so the body comes
        // through unchanged.
        QTest::newRow("unsatisfied range says nothing") << QByteArray("Content-Range: bytes */1283") << false;
        QTest::newRow("sound range") << QByteArray("Content-Range: bytes 10-19/20") << false;
    }
    void impossibleNumbersInTheHead()
    {
        QFETCH(QByteArray, header);
        QFETCH(bool, malformed);
        const QByteArray body = "1 J;1;1;A\n2 J;2;";
        // With no length header and the second argument true, the body is read to its end, as the
        // rows that are not malformed show by getting the whole body back.
        const QByteArray bytes = "HTTP/1.1 200 OK\r\n" + header + "\r\nConnection: close\r\n\r\n" + body;
        const HttpAnswer answer = HttpAnswer::parse(bytes, true);
        QCOMPARE(answer.state == HttpAnswer::State::Malformed, malformed);
        if (malformed)
            QVERIFY(answer.problem.startsWith(u"impossible Content-"));
        else
            QCOMPARE(answer.body, body);
    }

    // A host that ignores the range and sends the whole log: memory stays
    // bounded, and the end of the body is still read.
    void overLongBodyKeepsItsTail()
    {
        QByteArray log;
        // The log is built past 3 MiB, three times the 1 MiB bound given to the reader below.
        for (int i = 0; log.size() < 3 * 1024 * 1024; ++i)
            log += QByteArray::number(1765432100 + i) + " say;1;1;A;\x15line " + QByteArray::number(i) + '\n';
        const QByteArray bytes = "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(log.size()) + "\r\n\r\n" + log;
        QList<qsizetype> cuts;
        // Pieces are cut every 4096 bytes.
        for (qsizetype at = 4096; at < bytes.size(); at += 4096)
            cuts.append(at);
        const HttpAnswer answer = readInPieces(bytes, cuts, 1024 * 1024, 10000);
        QCOMPARE(answer.state, HttpAnswer::State::Complete);
        QVERIFY(answer.body.size() <= 1024 * 1024);
        QCOMPARE(answer.bodyBytes, log.size());
        // Every body byte is either kept or counted as dropped.
        QCOMPARE(answer.droppedBytes + answer.body.size(), log.size());
        QVERIFY(log.endsWith(answer.body));
        const QStringList lines = completeLogLines(answer, 10000);
        QVERIFY(answer.body.size() >= 10000 && !lines.isEmpty());
        // Whole lines only: the cut first one is left out.
        QCOMPARE(lines.join(u'\n') + u'\n', QString::fromLatin1(log.right(lines.join(u'\n').size() + 1)));
        // The kept body starts partway into a line, and that cut line must not appear as the first
        // line.
        QVERIFY(!log.right(answer.body.size()).startsWith(lines.first().toLatin1()));
    }

    void garbageIsMalformed()
    {
        // An answer without an HTTP status line is Malformed.
        QCOMPARE(HttpAnswer::parse("SSH-2.0-OpenSSH\r\n", false).state, HttpAnswer::State::Malformed);
        // A chunk size that is not hexadecimal is Malformed.
        QCOMPARE(HttpAnswer::parse("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n", false).state,
                 HttpAnswer::State::Malformed);
    }

    void lineEndings_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("normalised");
        QTest::newRow("crlf stays") << "a\r\nb" << "a\r\nb";
        QTest::newRow("lf") << "a\nb" << "a\r\nb";
        QTest::newRow("lone cr") << "a\rb" << "a\r\nb";
        // A CR at the very end is left as it is.
        QTest::newRow("cr at the very end") << "a\r" << "a\r";
        // The first CR stands alone and becomes CRLF; the CRLF that follows stays, so one line end
        // becomes two.
        QTest::newRow("cr cr lf") << "a\r\r\nb" << "a\r\n\r\nb";
    }
    void lineEndings()
    {
        QFETCH(QString, text);
        QFETCH(QString, normalised);
        QCOMPARE(normaliseLineEnds(text), normalised);
    }
};

QTEST_GUILESS_MAIN(TestHttpAnswer)
#include "tst_httpanswer.moc"
