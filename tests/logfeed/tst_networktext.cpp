// Text from the network is cleaned of control characters where it enters:
// log lines, the log host's status line, RCON replies.

#include "core/NetworkText.h"
#include "link/RconDatagram.h"
#include "logfeed/HttpAnswer.h"

#include <QTest>

using namespace zentravo;

namespace {

// Every byte of a literal, NULs included.
template <qsizetype N>
QByteArray bytes(const char (&text)[N])
{
    // N counts the literal's terminating NUL, which is dropped. Passing the size keeps embedded
    // NULs, where a plain char pointer would stop at the first one.
    return QByteArray(text, N - 1);
}

} // namespace

class TestNetworkText : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void controlsBecomeMarks_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("cleaned");
        // The kinds go through the data table as ints and are cast back to NetworkText in the
        // test.
        const int line = int(NetworkText::Line);
        const int lines = int(NetworkText::Lines);
        const int logLine = int(NetworkText::LogLine);
        // Each control character becomes one '?', so lengths are kept: two NULs give two marks.
        QTest::newRow("nul") << QString::fromLatin1("Rook\0\0x", 7) << line << "Rook??x";
        QTest::newRow("escape, bell, delete") << "a\x1b[2Jb\x07\x7f" << line << "a?[2Jb??";
        QTest::newRow("undefined code page bytes") << QString::fromUtf16(u"a\u0081\u009db") << line << "a??b";
        QTest::newRow("tab and text stay") << QString::fromUtf16(u"a\tb \u00e9\u20ac") << line << QString::fromUtf16(u"a\tb \u00e9\u20ac");
        // For a single line, CR and LF count as controls. The Lines kind keeps them but still
        // marks the NUL.
        QTest::newRow("one line: no line ends") << "a\r\nb" << line << "a??b";
        QTest::newRow("several lines keep them") << QString::fromLatin1("a\r\nb\0\n", 6) << lines << "a\r\nb?\n";
        // In a log line, the chat mark survives only right after a ';'; the one inside the text
        // becomes '?'.
        QTest::newRow("chat mark after a field separator") << "1 say;1;1;A;\x15hi\x15;\x15" << logLine
                                                           << "1 say;1;1;A;\x15hi?;\x15";
        // The literal is split so the hex escape does not take the following '1'. At the line
        // start, the mark is replaced.
        QTest::newRow("chat mark elsewhere") << "\x15" "1 say" << logLine << "?1 say";
    }
    void controlsBecomeMarks()
    {
        QFETCH(QString, text);
        QFETCH(int, kind);
        QFETCH(QString, cleaned);
        QCOMPARE(cleanNetworkText(text, NetworkText(kind)), cleaned);
    }

    void rconReplyIsCleaned()
    {
        const QByteArray datagram = bytes("\xFF\xFF\xFF\xFF\x01print\nbad\0name\x1b[31m\n");
        // The expected reply starts with 'Command Executed', turns each LF into CR LF, and marks
        // the NUL and the escape.
        QCOMPARE(rcon::cleanReply(datagram, true), QStringLiteral("Command Executed\r\nbad?name?[31m\r\n"));
    }

    void logHostTextIsCleaned_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("NUL, backspace, chat mark") << bytes("1 say;1;1;A;\x15hi\0there\n2 J;2;2;B\x08\n")
                                                   << QStringList{"1 say;1;1;A;\x15hi?there", "2 J;2;2;B?"};
        // This literal is split too, so the escape does not take the 'e'.
        QTest::newRow("Latin-1 letters as they stand")
            << bytes("1 J;5;3;Ren\xE9" "e\xFF\n") << QStringList{QStringLiteral("1 J;5;3;Ren\u00E9e\u00FF")};
        // Bytes with a Windows-1252 letter become that letter. The undefined 0x81 and 0x8D and DEL
        // become '?'.
        QTest::newRow("Windows-1252 letters, undefined bytes and DEL")
            << bytes("1 say;1;1;\x80\x9C;\x15\x81\x8D\x7F\n2 J;1;1;\x9F\n")
            << QStringList{QStringLiteral("1 say;1;1;\u20AC\u0153;\x15???"), QStringLiteral("2 J;1;1;\u0178")};
        // A lone CR ends a line just as LF and CR LF do; the tab stays.
        QTest::newRow("tab kept, CR and CR LF end lines")
            << bytes("1 say;1;1;A;\x15a\tb\r2 J;1;1;B\r\n3 Q;1;1;C\n") << QStringList{"1 say;1;1;A;\x15a\tb", "2 J;1;1;B", "3 Q;1;1;C"};
    }
    void logHostTextIsCleaned()
    {
        QFETCH(QByteArray, body);
        QFETCH(QStringList, lines);
        const HttpAnswer answer = HttpAnswer::parse(
            bytes("HTTP/1.1 200 O\0K\r\nContent-Length: ") + QByteArray::number(body.size()) + "\r\n\r\n" + body, false);
        QCOMPARE(answer.statusLine, QStringLiteral("HTTP/1.1 200 O?K"));
        // With a window larger than any body here, every complete line comes back cleaned.
        QCOMPARE(completeLogLines(answer, 10000), lines);
    }
};

QTEST_GUILESS_MAIN(TestNetworkText)
#include "tst_networktext.moc"
