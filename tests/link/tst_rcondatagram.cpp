/*
 * Checks the RCON datagram helpers without any socket: the byte layout of a request, the cleaning
 * of a reply into display text, and the stripping of player text so it cannot end or break out of
 * the command it is placed in. Each _data method feeds its rows to the test of the same name.
 */
#include "link/RconDatagram.h"
#include "link/RconText.h"

#include <QTest>

using namespace zentravo;

class TestRconDatagram : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void requestLayout()
    {
        const QByteArray request = rcon::buildRequest(QStringLiteral("pa55word"), QStringLiteral("map_rest"));
        // Five header bytes, eight for the password, one space and eight for the command give 22.
        QCOMPARE(request.size(), 22);
        QCOMPARE(request.left(5), QByteArray("\xFF\xFF\xFF\xFF\x00", 5));
        QCOMPARE(request.mid(5, 8), QByteArray("pa55word"));
        QCOMPARE(request.at(13), ' ');
        QCOMPARE(request.mid(14), QByteArray("map_rest"));
        // Windows-1252 on the wire, one byte per character.
        QCOMPARE(rcon::buildRequest(QStringLiteral("p"), QString::fromUtf8("say Ren\u00e9e")).mid(7),
                 QByteArray("say Ren\xe9" "e"));
    }

    void cleaning_data()
    {
        QTest::addColumn<QByteArray>("datagram");
        QTest::addColumn<bool>("commandReply");
        QTest::addColumn<QString>("cleaned");
        // A command reply has its colour codes removed, each \n turned into \r\n and "print"
        // replaced by "Command Executed"; without the flag, "print" stays, as the next row shows.
        QTest::newRow("command reply") << QByteArray("\xFF\xFF\xFF\xFF\x01print\n\"Playlist\" is: \"12^7\" default: \"1^7\"\n")
                                       << true << "Command Executed\r\n\"Playlist\" is: \"12\" default: \"1\"\r\n";
        QTest::newRow("status keeps print") << QByteArray("\xFF\xFF\xFF\xFFprint\nmap: mp_nuked\n") << false
                                            << "print\r\nmap: mp_nuked\r\n";
        // Only ^1 and ^7 are taken out here; ^8 and ^9 pass through unchanged.
        QTest::newRow("^8 and ^9 stay") << QByteArray("\xFF\xFF\xFF\xFFprint\n^1a^8b^9c^7\n") << false
                                        << "print\r\na^8b^9c\r\n";
        // The replacement matches the substring anywhere, so the "print" inside "fingerprint" is
        // replaced too.
        QTest::newRow("print anywhere") << QByteArray("\xFF\xFF\xFF\xFFprint\nfingerprint\n") << true
                                        << "Command Executed\r\nfingerCommand Executed\r\n";
    }
    void cleaning()
    {
        QFETCH(QByteArray, datagram);
        QFETCH(bool, commandReply);
        QFETCH(QString, cleaned);
        // Both header forms, with and without 0x01 after the four 0xFF bytes, must count as
        // replies.
        QVERIFY(rcon::isReply(datagram));
        QCOMPARE(rcon::cleanReply(datagram, commandReply), cleaned);
    }

    void playerTextCannotEscapeItsCommand_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("safe");
        QTest::newRow("separator") << "hi;quit" << "hiquit";
        // The quote and the semicolon are dropped but the spaces around them stay, which leaves
        // two spaces after "a".
        QTest::newRow("quote") << "a\" ; rcon_password x" << "a  rcon_password x";
        QTest::newRow("line ends") << "a\r\nb\nc" << "abc";
        QTest::newRow("nul") << QString::fromLatin1("a\0b", 3) << "ab";
        QTest::newRow("colours kept") << "^1Red ^7name" << "^1Red ^7name";
    }
    void playerTextCannotEscapeItsCommand()
    {
        QFETCH(QString, text);
        QFETCH(QString, safe);
        QCOMPARE(rconSafe(text), safe);
    }
};

QTEST_GUILESS_MAIN(TestRconDatagram)
#include "tst_rcondatagram.moc"
