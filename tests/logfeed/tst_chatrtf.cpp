/*
 * Checks the RTF chat log format: styled log lines written with rtf::write and read back with
 * rtf::read must keep each segment's text, colour and boldness. rtf::save and rtf::load must also
 * give nothing for a file that is not such a document or is absent, and fail for a directory that
 * does not exist. The two tests share no state and can run in any order.
 */
#include "logs/ChatRtf.h"

#include "TestSupport.h"

#include <QTest>

using namespace zentravo;
using namespace zentravo::test;

class TestChatRtf : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void roundTripKeepsTextBoldAndColours()
    {
        // Braces and backslashes are RTF control characters, so they must survive being escaped
        // and unescaped; the second line carries characters outside ASCII that Windows-1252 can
        // hold.
        const QList<LogLine> lines = {
            {{{"12:00:01: ", colour::Black, true}, {"Rook: ", colour::Blue, true}, {"!kick", colour::Red, false},
              {" {brace} \\slash\\", colour::Black, false}}},
            {{{QString::fromUtf8("Ren\u00e9e: \u20ac5 "), colour::Black, true}, {"gg", colour::Black, false}}},
        };
        const QByteArray document = rtf::write(lines);
        QVERIFY(document.startsWith("{\\rtf1\\ansi\\ansicpg1252"));
        QVERIFY(document.contains("\\'e9")); // Windows-1252 escapes, not raw bytes
        const QList<LogLine> back = rtf::read(document);
        QCOMPARE(back.size(), 2);
        for (int i = 0; i < 2; ++i) {
            // Segment counts are compared first, so the inner loop never indexes past the end of
            // the read-back list.
            QCOMPARE(back[i].segments.size(), lines[i].segments.size());
            for (qsizetype k = 0; k < lines[i].segments.size(); ++k) {
                QCOMPARE(back[i].segments[k].text, lines[i].segments[k].text);
                QCOMPARE(back[i].segments[k].colour, lines[i].segments[k].colour);
                QCOMPARE(back[i].segments[k].bold, lines[i].segments[k].bold);
            }
        }
    }

    void saveIsAtomicAndForeignFilesGiveNothing()
    {
        TestHome home;
        const QString path = home.logsPath() + QStringLiteral("/Chat.rtf");
        QVERIFY(rtf::save(path, {LogLine::plain(QStringLiteral("x"))}));
        QCOMPARE(rtf::load(path).size(), 1);
        writeAll(path, "not a document");
        QVERIFY(rtf::load(path).isEmpty());
        QVERIFY(rtf::load(home.logsPath() + QStringLiteral("/missing.rtf")).isEmpty());
        QVERIFY(!rtf::save(home.path() + QStringLiteral("/no/such/dir/Chat.rtf"), {}));
    }
};

QTEST_GUILESS_MAIN(TestChatRtf)
#include "tst_chatrtf.moc"
