#include "logfeed/HttpAnswer.h"

#include "TestSupport.h"

#include <QTest>

using namespace zentravo;
using namespace zentravo::test;

class TestHttpAnswer : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void chunkedTailGivesCompleteLinesOnly()
    {
        const QByteArray bytes = sample("http-200-chunked-tail.bin");
        const HttpAnswer answer = HttpAnswer::parse(bytes, false);
        QCOMPARE(answer.state, HttpAnswer::State::Complete);
        QCOMPARE(answer.statusCode, 200);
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
        QCOMPARE(answer.state, HttpAnswer::State::Complete); // by Content-Length
    }

    void windowEdges_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QStringList>("lines");
        const QByteArray head = "HTTP/1.1 200 OK\r\nContent-Length: %1\r\n\r\n";
        auto plain = [&](const QByteArray& body) { return QByteArray(head).replace("%1", QByteArray::number(body.size())) + body; };
        QTest::newRow("short body is the whole log") << plain("1 J;1;1;A\n2 J;2;2;B\n") << QStringList{"1 J;1;1;A", "2 J;2;2;B"};
        QTest::newRow("line still being written") << plain("1 J;1;1;A\n2 J;2;2") << QStringList{"1 J;1;1;A"};
        QTest::newRow("mixed line ends") << plain("1 a\r\n2 b\r3 c\n") << QStringList{"1 a", "2 b", "3 c"};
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

    void garbageIsMalformed()
    {
        QCOMPARE(HttpAnswer::parse("SSH-2.0-OpenSSH\r\n", false).state, HttpAnswer::State::Malformed);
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
        QTest::newRow("cr at the very end") << "a\r" << "a\r";
        QTest::newRow("cr cr lf") << "a\r\r\nb" << "a\r\n\r\nb";
    }
    void lineEndings()
    {
        QFETCH(QString, text);
        QFETCH(QString, normalised);
        QCOMPARE(FormatLineEndings(text), normalised);
    }
};

QTEST_GUILESS_MAIN(TestHttpAnswer)
#include "tst_httpanswer.moc"
