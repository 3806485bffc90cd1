// The remote console of the simulated server, seen from the wire.

#include "SampleData.h"

#include "gamesim/GameSimFixture.h"

#include <QTest>

using namespace zentravo::gamesim;

namespace {

// The defaults of port 3074, qport 1000 and ping 50 serve tests that do not look at the address
// columns.
PlayerSetup newPlayer(const QByteArray& name, const QByteArray& guid, const QByteArray& ip = {}, int port = 3074,
                      int qport = 1000, int ping = 50)
{
    PlayerSetup s;
    s.name = name;
    s.guid = guid;
    s.ip = ip;
    s.port = port;
    s.qport = qport;
    s.ping = ping;
    return s;
}

// The cleaning every reader of these replies applies before looking at
// positions: no colour codes, no 0xFF run, no 0x01, lines joined by ";".
QByteArray cleaned(QByteArray text)
{
    // Only the caret codes ^0 to ^9 are removed; a caret followed by anything else stays.
    for (char digit = '0'; digit <= '9'; ++digit)
        text.replace(QByteArray("^") + digit, "");
    text.replace("\xff\xff\xff\xff", "");
    text.replace('\x01', "");
    // Once lines are joined with ";", fields can be counted by position across the whole reply.
    text.replace('\n', ";");
    return text;
}

QByteArray lastLogLine(GameSim& sim)
{
    const QList<QByteArray> lines = sim.logText().trimmed().split('\n');
    const QByteArray line = lines.last();
    // Everything up to the first blank is dropped, so the comparison does not depend on the clock
    // or the time-stamp format.
    return line.mid(line.indexOf(' ') + 1); // without the time stamp
}

} // namespace

class TestGameSimRcon : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The state behind a recorded teamstatus is rebuilt: scores, negative ports, a player still
    // connecting and one line with ports run together. The reply must then be byte-identical to
    // the recording.
    void teamstatusReproducesLiveServerLayout()
    {
        GameSimFixture server;
        QVERIFY2(server.ok(), qPrintable(server.error()));
        GameSim& sim = server.sim();
        const int rook = sim.joinPlayer(newPlayer("Rook", "8326146", "10.20.30.40", 524, 16783, 47));
        const int wolf = sim.joinPlayer(newPlayer("^1big ^2 bad  wolf", "56089378", "10.20.30.41", -27409, -7422, 61));
        const int tag = sim.joinPlayer(newPlayer("[TAG]Marauder", "69406003", "10.20.30.42", 3074, -24017, 97));
        sim.advance(361300);
        // A player who is added but never finishes connecting takes slot 4.
        QCOMPARE(sim.addPlayer(newPlayer("Newcomer", "11122233", "10.20.30.43", 28960, 5121)), 4);
        const int ren = sim.joinPlayer(newPlayer("Ren\xe9" "e", "41414141", "10.20.30.44", -12345, -3120, 35));
        sim.setShape(ren, LineShape::PortsRunTogether);
        sim.player(rook)->score = 200;
        sim.player(wolf)->score = 1360;
        sim.player(tag)->score = 470;
        sim.player(ren)->score = 90;
        sim.advance(850);

        const GameSimFixture::RconReply reply = server.rcon("teamstatus");
        // This reply fits in one datagram, which starts with the reply header.
        QCOMPARE(reply.datagrams.size(), 1);
        QVERIFY(reply.datagrams[0].startsWith(rconReplyHeader()));
        QCOMPARE(reply.text(), sampleData("teamstatus-reply.txt"));
    }

    void longReplyIsCutIntoFullDatagrams_data()
    {
        QTest::addColumn<int>("datagramSize");
        QTest::newRow("default size") << 1400;
        QTest::newRow("small datagrams") << 500;
    }

    // With 17 players plus the democlient, the reply needs several datagrams. Each one repeats the
    // header, and every one but the last is filled to exactly datagramSize bytes.
    void longReplyIsCutIntoFullDatagrams()
    {
        QFETCH(int, datagramSize);
        Options options = GameSimFixture::testOptions();
        options.datagramSize = datagramSize;
        GameSimFixture server(options);
        QVERIFY(server.ok());
        for (int i = 1; i < 18; ++i)
            server.sim().joinPlayer(newPlayer("^3Player ^7number " + QByteArray::number(i), QByteArray::number(7000000 + i)));

        const GameSimFixture::RconReply reply = server.rcon("teamstatus");
        // runCommand gives the whole reply text without going over the wire, so the datagrams can
        // be checked to join back into it.
        const QByteArray whole = server.sim().runCommand("teamstatus");
        QVERIFY(reply.datagrams.size() >= 2);
        QCOMPARE(reply.text(), whole);
        for (qsizetype i = 0; i < reply.datagrams.size(); ++i) {
            QVERIFY(reply.datagrams[i].startsWith(rconReplyHeader()));
            if (i + 1 < reply.datagrams.size())
                QCOMPARE(reply.datagrams[i].size(), datagramSize);
        }
        if (datagramSize == 1400)
            QVERIFY(reply.datagrams[0].size() >= 1167); // what readers take as "more follows"
        // The cut falls inside a line, not after a line feed.
        QVERIFY(!reply.datagrams[0].endsWith('\n'));
    }

    // Each row gives a line shape, whether the player stays connecting, a fragment the player's
    // line must contain, and its word count once blanks are collapsed.
    void rareLineShapes_data()
    {
        QTest::addColumn<int>("shape");
        QTest::addColumn<bool>("connecting");
        QTest::addColumn<QByteArray>("fragment");
        QTest::addColumn<int>("words");

        QTest::newRow("connecting") << int(LineShape::Normal) << true << QByteArray(" CNCT ") << 10;
        QTest::newRow("zombie") << int(LineShape::Zombie) << false << QByteArray(" ZMBI ") << 10;
        QTest::newRow("ports run together") << int(LineShape::PortsRunTogether) << false
                                            << QByteArray(" 10.1.2.3:-12345-3120 25000") << 9;
        QTest::newRow("nine columns") << int(LineShape::NineColumns) << false << QByteArray("   -3120") << 9;
    }

    void rareLineShapes()
    {
        QFETCH(int, shape);
        QFETCH(bool, connecting);
        QFETCH(QByteArray, fragment);
        QFETCH(int, words);
        GameSimFixture server;
        GameSim& sim = server.sim();
        const int slot = sim.addPlayer(newPlayer("Shape", "5550001", "10.1.2.3", -12345, -3120));
        if (!connecting)
            sim.finishConnecting(slot);
        sim.setShape(slot, LineShape(shape));

        const QList<QByteArray> lines = server.rcon("teamstatus").text().split('\n');
        QCOMPARE(lines.size(), 6); // map, heading, dashes, democlient, player, empty end
        // Index 4 is the only player line; index 3 is the democlient.
        const QByteArray line = lines[4];
        QVERIFY2(line.contains(fragment), line.constData());
        QCOMPARE(line.simplified().split(' ').size(), qsizetype(words));
        if (shape == int(LineShape::NineColumns))
            QVERIFY(line.endsWith("-3120"));
    }

    // Each sample line is a dvar reply. The name is taken from between its first two double quotes
    // and queried on its own, and the reply must equal the line plus a line feed.
    void dvarRepliesMatchLiveServer()
    {
        Options options = GameSimFixture::testOptions();
        options.hostname = "^1Friday ^7Night TDM";
        GameSimFixture server(options);
        // Set in one spelling, read back in another: names ignore case.
        server.rcon("PLAYLIST_EXCLUDEMAP \"mp_array mp_cracked\"");
        server.rcon("playlist 12");

        const QList<QByteArray> expected = sampleData("dvar-replies.txt").split('\n');
        for (const QByteArray& line : expected) {
            if (line.isEmpty())
                continue;
            // For a line starting "\"g_logsync\" is:", mid(1, ...) takes the characters up to the
            // second quote, giving g_logsync.
            const QByteArray name = line.mid(1, line.indexOf('"', 1) - 1);
            const GameSimFixture::RconReply reply = server.rcon(name);
            QCOMPARE(reply.datagrams.size(), 1);
            QCOMPARE(reply.text(), line + '\n');
        }
        // Readers take the value from fixed offsets of the cleaned reply.
        const QByteArray text = cleaned(server.rcon("playlist_excludeMap").datagrams.value(0));
        // Offset 33 rests on the lengths of the header and the dvar name before the value;
        // changing either one moves the value.
        QCOMPARE(text.mid(33, text.indexOf('"', 33) - 33), QByteArray("mp_array mp_cracked"));
    }

    void readOnlyAndQuotedValues()
    {
        GameSimFixture server;
        // A read-only dvar refuses the change with a message and keeps its value of 18.
        QCOMPARE(server.rcon("sv_maxclients 4").text(), QByteArray("sv_maxclients is read only.\n"));
        QCOMPARE(server.sim().dvar("sv_maxclients"), QByteArray("18"));
        // A single blank in quotes is stored as the value, not trimmed away to empty.
        server.rcon("playlist_excludeGametype \" \"");
        // The value is read back under a lower-case name because dvar names ignore case.
        QCOMPARE(server.sim().dvar("playlist_excludegametype"), QByteArray(" "));
    }

    void serverinfoFieldsSitWhereReadersLook_data()
    {
        QTest::addColumn<int>("slots");
        QTest::addColumn<int>("ranked");
        QTest::newRow("18 slots, ranked") << 18 << 2;
        QTest::newRow("single-digit slots, unranked") << 8 << 0;
    }

    // The cleaned reply is split on ";". The slot count must be in the last two characters of
    // field 2, the hostname without colour codes in field 13, and sv_ranked in field 19.
    void serverinfoFieldsSitWhereReadersLook()
    {
        QFETCH(int, slots);
        QFETCH(int, ranked);
        Options options = GameSimFixture::testOptions();
        options.slots = slots;
        options.ranked = ranked;
        options.hostname = "^1Friday ^7Night TDM";
        GameSimFixture server(options);

        const QList<QByteArray> fields = cleaned(server.rcon("serverinfo").datagrams.value(0)).split(';');
        QVERIFY(fields.size() >= 20);
        QCOMPARE(fields[0], QByteArray("print"));
        // Taking the last two characters and trimming reads both 18 and a single digit padded with
        // a blank, such as " 8".
        QCOMPARE(fields[2].right(2).trimmed().toInt(), slots);
        QCOMPARE(QByteArray(fields[13]).replace("sv_hostname ", "").trimmed(), QByteArray("Friday Night TDM"));
        QCOMPARE(QByteArray(fields[19]).replace("sv_ranked ", "").trimmed(), QByteArray::number(ranked));
    }

    void wrongPasswordIsRefusedAndNothingRuns()
    {
        GameSimFixture server;
        GameSim& sim = server.sim();
        const int slot = sim.joinPlayer(newPlayer("Rook", "8326146"));
        const GameSimFixture::RconReply reply =
            server.rconRaw(GameSimFixture::rconRequest("nope", "clientkick " + QByteArray::number(slot)));
        // Only the header and the message come back, and the player stays. With the marker and
        // 0x01 removed and CRLF line ends, the message starts at index 7: the 5 letters of "print"
        // plus 2 line-end bytes.
        QCOMPARE(reply.datagrams, QList<QByteArray>{rconReplyHeader() + "Invalid password.\n"});
        QVERIFY(sim.player(slot));
        QCOMPARE(sim.receivedCommands().size(), 1);
        QVERIFY(!sim.receivedCommands()[0].passwordOk);
        // Readers spot the rejection right after "print" and the line end.
        QCOMPARE(QByteArray(reply.datagrams[0]).replace("\xff\xff\xff\xff\x01", "").replace("\n", "\r\n").mid(7, 14),
                 QByteArray("Invalid passwo"));
    }

    // Each row breaks the framing: no marker, no zero byte, no blank after the password, an empty
    // command, or only three marker bytes. None of them may be answered or recorded.
    void malformedDatagramsAreIgnored_data()
    {
        QTest::addColumn<QByteArray>("datagram");
        QTest::newRow("no marker") << QByteArray("secret teamstatus");
        QTest::newRow("marker without zero byte") << QByteArray("\xff\xff\xff\xffrcon secret teamstatus");
        // Explicit lengths keep the zero byte inside the array.
        QTest::newRow("no blank after password") << QByteArray("\xff\xff\xff\xff\x00secret", 11);
        QTest::newRow("no command") << QByteArray("\xff\xff\xff\xff\x00secret ", 12);
        QTest::newRow("three markers") << QByteArray("\xff\xff\xff\x00secret teamstatus", 21);
    }

    void malformedDatagramsAreIgnored()
    {
        QFETCH(QByteArray, datagram);
        GameSimFixture server;
        // The 300 ms wait limits how long the test spends confirming that no answer comes.
        QVERIFY(server.rconRaw(datagram, 300).datagrams.isEmpty());
        QVERIFY(server.sim().receivedCommands().isEmpty());
        // A trailing NUL is tolerated on a good request.
        QCOMPARE(server.rconRaw(GameSimFixture::rconRequest("secret", QByteArray("g_logsync\0", 10))).text(),
                 QByteArray("\"g_logsync\" is: \"0^7\" default: \"0^7\"\n"));
    }

    void unknownCommandIsNamed()
    {
        GameSimFixture server;
        QCOMPARE(server.rcon("fly me").text(), QByteArray("Unknown command \"fly\"\n"));
    }

    // banSeconds is 0 for a kick, a positive duration for a temporary ban, and -1 for a permanent
    // ban.
    void kicksAndBans_data()
    {
        QTest::addColumn<QByteArray>("command");
        QTest::addColumn<int>("banSeconds"); // 0 none, -1 for good

        QTest::newRow("kick, reason without closing quote") << QByteArray("clientkick 1 \" - ^1Reason: ^7Watch it") << 0;
        QTest::newRow("kick, quoted reason") << QByteArray("clientkick 1 \"bye\"") << 0;
        QTest::newRow("kick, no reason") << QByteArray("clientkick 1") << 0;
        QTest::newRow("kick by name") << QByteArray("kick \"big bad wolf\"") << 0;
        // A reason with an opening quote but no closing one must still be accepted.
        QTest::newRow("temporary ban") << QByteArray("tempbanclient 1 \" - ^1Reason: ^7Spam") << 300;
        QTest::newRow("ban") << QByteArray("banclient 1") << -1;
    }

    void kicksAndBans()
    {
        QFETCH(QByteArray, command);
        QFETCH(int, banSeconds);
        GameSimFixture server;
        GameSim& sim = server.sim();
        QCOMPARE(sim.joinPlayer(newPlayer("^1big ^2 bad  wolf", "56089378")), 1);

        QCOMPARE(server.rcon(command).text(), QByteArray());
        QVERIFY(!sim.player(1));
        QCOMPARE(lastLogLine(sim), QByteArray("Q;56089378;1;big bad wolf"));

        // Rejoining with the same GUID fails only after a ban; a kick leaves the GUID free to
        // join.
        const bool blocked = sim.joinPlayer(newPlayer("wolf again", "56089378")) < 0;
        QCOMPARE(blocked, banSeconds != 0);
        // After exactly the ban length of 300 s, the GUID may join again.
        if (banSeconds > 0) {
            sim.advance(qint64(banSeconds) * 1000);
            QVERIFY(sim.joinPlayer(newPlayer("wolf again", "56089378")) >= 0);
        }
        // A permanent ban still holds a day later and blocks only that GUID. unbanuser, given the
        // name without colour codes, lifts it.
        if (banSeconds < 0) {
            sim.advance(86400 * 1000LL);
            QVERIFY(sim.joinPlayer(newPlayer("wolf again", "56089378")) < 0);
            QVERIFY(sim.joinPlayer(newPlayer("someone else", "1234567")) >= 0);
            QCOMPARE(server.rcon("unbanuser \"big bad wolf\"").text(), QByteArray());
            QVERIFY(sim.joinPlayer(newPlayer("wolf again", "56089378")) >= 0);
        }
    }

    // Slot 7 is empty and slot 0 is the democlient. Both kicks are refused with a message, and
    // neither adds anything to the log.
    void kickOfEmptySlotChangesNothing()
    {
        GameSimFixture server;
        const QByteArray before = server.sim().logText();
        QCOMPARE(server.rcon("clientkick 7 \" - ^1Reason: ^7x").text(), QByteArray("Client 7 is not active.\n"));
        QCOMPARE(server.rcon("clientkick 0").text(), QByteArray("Cannot kick the democlient.\n"));
        QCOMPARE(server.sim().logText(), before);
    }

    // A console say is logged with GUID 0, slot -1 and the name Console. A tell is logged under
    // the target player's GUID, slot and name.
    void sayAndTellReachTheLog()
    {
        GameSimFixture server;
        GameSim& sim = server.sim();
        sim.joinPlayer(newPlayer("Rook", "8326146"));
        server.rcon("say ^2The nextmap will be: Nuke Town");
        QCOMPARE(lastLogLine(sim), QByteArray("say;0;-1;Console;\x15^2The nextmap will be: Nuke Town"));
        server.rcon("tell 1 ^1PM: ^2hello");
        QCOMPARE(lastLogLine(sim), QByteArray("tell;8326146;1;Rook;\x15^1PM: ^2hello"));
    }

    // Each received command is stored with its text and the clock time on arrival: the start time
    // first, then 2500 ms later.
    void commandsAreRecordedInOrderWithTheirTime()
    {
        GameSimFixture server;
        GameSim& sim = server.sim();
        server.rcon("g_logsync 1");
        sim.advance(2500);
        server.rcon("teamstatus");
        const QList<ReceivedCommand>& got = sim.receivedCommands();
        QCOMPARE(got.size(), 2);
        QCOMPARE(got[0].text, QByteArray("g_logsync 1"));
        QCOMPARE(got[0].timeMs, Q_INT64_C(1765432100000));
        QCOMPARE(got[1].text, QByteArray("teamstatus"));
        QCOMPARE(got[1].timeMs, Q_INT64_C(1765432102500));
        QCOMPARE(sim.dvar("g_logsync"), QByteArray("1"));
    }

    // The silent fault withholds only the answer; the command is still recorded.
    void silentServerRecordsButNeverAnswers()
    {
        GameSimFixture server;
        server.sim().faults().rconSilent = true;
        QVERIFY(server.rcon("teamstatus", 300).datagrams.isEmpty());
        QCOMPARE(server.sim().receivedCommands().size(), 1);
    }

    // With 17 long names, the reply needs two datagrams. With the drop fault, only the first one
    // arrives, filled to the default 1400 bytes.
    void secondDatagramCanBeLost()
    {
        GameSimFixture server;
        for (int i = 1; i < 18; ++i)
            server.sim().joinPlayer(newPlayer("Long name of player " + QByteArray::number(i), QByteArray::number(9000 + i)));
        server.sim().faults().dropSecondDatagram = true;
        const GameSimFixture::RconReply reply = server.rcon("teamstatus", 300);
        QCOMPARE(reply.datagrams.size(), 1);
        QCOMPARE(reply.datagrams[0].size(), 1400);
    }
};

QTEST_GUILESS_MAIN(TestGameSimRcon)
#include "tst_gamesim_rcon.moc"
