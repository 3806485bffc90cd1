// Kills and deaths counted from the game log into the records, and the rank,
// top-player and statistics answers built from them.

#include "players/KillCounter.h"
#include "players/Ranks.h"

#include "ChatFixture.h"
#include "../playerdb/PlayerDbFixture.h"

#include <QFile>
#include <QTest>

using namespace zentravo;
using namespace zentravo::test;

namespace {

// killLine increments this before each use, so every line carries a distinct stamp one above the
// previous one, whichever test builds it.
int stamp = 1765432200;

// Builds one kill line with the victim's GUID, slot and name in the axis fields and the attacker's
// in the allies fields. An empty attacker GUID with slot -1 stands for a death no player caused,
// as the world row of counting_data uses.
QString killLine(const Seat& victim, const QString& attackerGuid, const QString& attackerSlot, const QString& attackerName)
{
    return QStringLiteral("%1 K;%2;%3;axis;%4;%5;%6;allies;%7;ak47_mp;100;MOD_RIFLE_BULLET;head")
        .arg(QString::number(++stamp), QString::fromLatin1(victim.guid), QString::number(victim.slot),
             QString::fromLatin1(victim.name), attackerGuid, attackerSlot, attackerName);
}
// Shorthand for a kill between two seated players, passing the attacker's GUID, slot and name as
// text.
QString killBy(const Seat& attacker, const Seat& victim)
{
    return killLine(victim, QString::fromLatin1(attacker.guid), QString::number(attacker.slot), QString::fromLatin1(attacker.name));
}

// Gives Rook, Viper and Wolf a record each, in that order, so counts() lists them first as GUIDs
// 11, 44 and 77; records made later, such as a newcomer's, come after them.
struct Counting : ChatFixture {
    Counting()
    {
        // Kills count only while the democlient is present, as notCountedWithoutTheDemoClient
        // shows, so each fixture starts with it present.
        parts.slots.DemoClientPresent = true;
        for (const Seat& seat : {Rook, Viper, Wolf})
            record(seat, QStringLiteral("D"));
    }
    // "guid kills/deaths" of every record, by ID.
    QStringList counts()
    {
        QStringList out;
        for (const PlayerRecord& r : parts.database.allRecords())
            out << QStringLiteral("%1 %2/%3").arg(r.guid).arg(r.kills).arg(r.deaths);
        return out;
    }
    // Overwrites a seat's totals straight in the database. The last argument of SaveKD picks the
    // field, 1 for kills and 0 for deaths, as the stats answer for Viper (5 kills, 2 deaths) bears
    // out.
    void setKills(const Seat& seat, int kills, int deaths)
    {
        const int id = parts.database.findPlayerId(QString::fromLatin1(seat.guid));
        parts.database.SaveKD(id, kills, 1);
        parts.database.SaveKD(id, deaths, 0);
    }
};

} // namespace

class TestRanks : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void counting_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("counts"); // Rook, Viper, Wolf
        // Each row lists the expected counts in record order; a single kill gives the attacker a
        // kill and the victim a death and leaves Wolf untouched.
        QTest::newRow("a kill") << QStringList{killBy(Rook, Viper)} << QStringList{"11 1/0", "44 0/1", "77 0/0"};
        QTest::newRow("by the world: a death only")
            << QStringList{killLine(Viper, "", "-1", "")} << QStringList{"11 0/0", "44 0/1", "77 0/0"};
        QTest::newRow("by himself: a death only")
            << QStringList{killBy(Viper, Viper)} << QStringList{"11 0/0", "44 0/1", "77 0/0"};
        // Traced: Rook kills Viper twice and Wolf once, and Wolf kills Rook once, so Rook ends
        // 3/1, Viper 0/2 and Wolf 1/1.
        QTest::newRow("a batch of many")
            << QStringList{killBy(Rook, Viper), killBy(Rook, Wolf), killBy(Wolf, Rook), killBy(Rook, Viper)}
            << QStringList{"11 3/1", "44 0/2", "77 1/1"};
        // Rook (GUID 11) left slot 1 and a newcomer sits there: the line counts for Rook.
        QTest::newRow("a player who left counts, not the newcomer in his slot")
            << QStringList{QStringLiteral("1765432100 Q;11;1;Rook"), killBy(Rook, Wolf)} << QStringList{"11 1/0", "44 0/0", "77 0/1"};
        // The unknown attacker's kill is dropped while Viper's death from the same line still
        // counts.
        QTest::newRow("a GUID without a record counts nothing")
            << QStringList{killLine(Viper, "999", "9", "Ghost")} << QStringList{"11 0/0", "44 0/1", "77 0/0"};
    }
    void counting()
    {
        QFETCH(QStringList, lines);
        QFETCH(QStringList, counts);
        Counting f;
        // Counts are read straight after the batch, because the first write in a second happens
        // without waiting.
        f.parts.parser.handleBatch(lines);
        QCOMPARE(f.counts(), counts);
    }

    // Written at most once a second: later batches wait for the rest of the
    // second and go in one write; the shut-down writes what still waits.
    void writtenOncePerSecond()
    {
        Counting f;
        f.parts.parser.handleBatch({killBy(Rook, Viper)});
        QCOMPARE(f.counts(), (QStringList{"11 1/0", "44 0/1", "77 0/0"}));
        // Still inside the second that began with the first write, so the next two batches are
        // held back.
        f.clock.advance(200);
        f.parts.parser.handleBatch({killBy(Rook, Wolf)});
        f.parts.parser.handleBatch({killBy(Wolf, Rook)});
        QCOMPARE(f.counts(), (QStringList{"11 1/0", "44 0/1", "77 0/0"}));
        f.clock.advance(799);
        QCOMPARE(f.counts(), (QStringList{"11 1/0", "44 0/1", "77 0/0"}));
        // Exactly 1000 ms after the first write both held batches land in one write: Rook gains a
        // kill and a death, and Wolf a kill and a death.
        f.clock.advance(1);
        QCOMPARE(f.counts(), (QStringList{"11 2/1", "44 0/1", "77 1/1"}));
        f.parts.parser.handleBatch({killBy(Viper, Rook)});
        // This kill falls inside the new second and would wait; shuttingDown writes it, giving
        // Rook his second death and Viper his first kill.
        f.parts.registry.shuttingDown();
        QCOMPARE(f.counts(), (QStringList{"11 2/2", "44 1/1", "77 1/1"}));
    }

    // A newcomer who scores before the status poll files him: his counts
    // wait for his record (a couple of minutes at most), the others' go at once.
    void countsWaitForANewcomersRecord()
    {
        Counting f;
        const Seat newcomer{5, "555", "Newbie", "Member"};
        // Rook's kill and Viper's death go in at once, while the newcomer's one kill and one death
        // are held because he has no record yet.
        f.parts.parser.handleBatch({killBy(newcomer, Viper), killBy(Rook, newcomer)});
        QCOMPARE(f.counts(), (QStringList{"11 1/0", "44 0/1", "77 0/0"}));
        f.clock.advance(3000);
        // The record appears 3 s later, inside the wait, and the next retry writes the held 1/1.
        f.record(newcomer, QStringLiteral("D"));
        f.clock.advance(KillCounter::RetryMs);
        QCOMPARE(f.counts(), (QStringList{"11 1/0", "44 0/1", "77 0/0", "555 1/1"}));

        // A GUID no poll ever files is given up on, and counts nothing later.
        f.parts.parser.handleBatch({killLine(Viper, "999", "9", "Ghost")});
        // Ghost's kill is held for UnknownWaitMs plus one retry and then dropped, so the record
        // added afterwards stays 0/0; Viper's death from that line was written at once.
        f.clock.advance(KillCounter::UnknownWaitMs + KillCounter::RetryMs);
        f.parts.database.addPlayer(QStringLiteral("Ghost"), QStringLiteral("999"), QStringLiteral("D"));
        f.clock.advance(KillCounter::RetryMs);
        QCOMPARE(f.counts(), (QStringList{"11 1/0", "44 0/2", "77 0/0", "555 1/1", "999 0/0"}));
    }

    // The database file is moved away and back: what was counted meanwhile
    // is written once it is back, once.
    void countsKeptWhileTheDatabaseIsAway()
    {
        Counting f;
        const QString path = f.home.path() + QStringLiteral("/Data/playerdb.sqlite");
        // Renaming the file takes the database away; both batches must be held until the file is
        // renamed back.
        QVERIFY(QFile::rename(path, path + QStringLiteral(".away")));
        f.parts.parser.handleBatch({killBy(Rook, Viper)});
        f.clock.advance(1000);
        f.parts.parser.handleBatch({killBy(Wolf, Rook)});
        f.clock.advance(3 * KillCounter::RetryMs);
        QVERIFY(QFile::rename(path + QStringLiteral(".away"), path));
        f.clock.advance(3 * KillCounter::RetryMs);
        // Rook 1/1, Viper 0/1, Wolf 1/0: each kill is counted exactly once, however many retries
        // failed meanwhile.
        QCOMPARE(f.counts(), (QStringList{"11 1/1", "44 0/1", "77 1/0"}));
        f.parts.registry.shuttingDown();
        // shuttingDown adds nothing, so counts written after the database came back are no longer
        // waiting.
        QCOMPARE(f.counts(), (QStringList{"11 1/1", "44 0/1", "77 1/0"}));
    }

    void notCountedWithoutTheDemoClient()
    {
        Counting f;
        f.parts.slots.DemoClientPresent = false;
        f.parts.parser.handleBatch({killBy(Rook, Viper)});
        QCOMPARE(f.counts(), (QStringList{"11 0/0", "44 0/0", "77 0/0"}));
    }

    void ratio_data()
    {
        QTest::addColumn<int>("kills");
        QTest::addColumn<int>("deaths");
        QTest::addColumn<QString>("text");
        QTest::newRow("2.5") << 10 << 4 << "2.5";
        QTest::newRow("0.33") << 1 << 3 << "0.33";
        QTest::newRow("whole") << 9 << 3 << "3";
        // Ties at the third decimal go to the even digit: 0.125 rounds down to 0.12 and 0.375 up
        // to 0.38.
        QTest::newRow("half to even, down") << 1 << 8 << "0.12";  // 0.125
        QTest::newRow("half to even, up") << 3 << 8 << "0.38";    // 0.375
        // With no deaths the text is the kill count itself, with no division by zero.
        QTest::newRow("no deaths") << 7 << 0 << "7";
        QTest::newRow("no kills") << 0 << 5 << "0";
        // 2000000000 / 3 still keeps two decimals at this size.
        QTest::newRow("large") << 2000000000 << 3 << "666666666.67";
    }
    void ratio()
    {
        QFETCH(int, kills);
        QFETCH(int, deaths);
        QFETCH(QString, text);
        QCOMPARE(Ranks::ratioText(kills, deaths), text);
    }

    void answers_data()
    {
        QTest::addColumn<QString>("modes");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("queued");
        // Both strings have 12 fields and differ only in the last two; setting those to 1 turns
        // the rank and top answers from public say lines into tells to the asker.
        const QString allPublic = QStringLiteral("0;0;0;0;0;0;0;0;0;0;0;0");
        const QString allPrivate = QStringLiteral("0;0;0;0;0;0;0;0;0;0;1;1");
        const QString viper = QStringLiteral(" -> 4/44 by 4");
        // Viper, with 5 kills, ranks second behind Rook's 9 among the fixture's three records.
        QTest::newRow("rank, told") << allPrivate << "!rank"
                                    << QStringList{"tell 4 ^1PM: ^2You are ranked: ^72\\4 ^2with ^75 ^2kills" + viper};
        QTest::newRow("rank, said") << allPublic << "!rank"
                                    << QStringList{"say ^1Viper ^2is ranked: ^72\\4 ^2with ^75 ^2kills" + viper};
        QTest::newRow("top, said; ties by record")
            << allPublic << "!top"
            << QStringList{said(Viper, "^2=====Top Players ======"), said(Viper, "^1#1: ^2Rook - 9 kills"),
                           said(Viper, "^1#2: ^2Viper - 5 kills"), said(Viper, "^1#3: ^2big bad wolf - 0 kills")};
        QTest::newRow("top, told")
            << allPrivate << "!top"
            << QStringList{tell(Viper, "^2=====Top Players ======"), tell(Viper, "^1#1: ^2Rook - 9 kills"),
                           tell(Viper, "^1#2: ^2Viper - 5 kills"), tell(Viper, "^1#3: ^2big bad wolf - 0 kills")};
        QTest::newRow("stats") << allPrivate << "!stats" << QStringList{tell(Viper, "^3KILLS: ^75  ^3DEATHS: ^72  ^3K/D: ^72.5")};
    }
    void answers()
    {
        QFETCH(QString, modes);
        QFETCH(QString, message);
        QFETCH(QStringList, queued);
        Counting f;
        // The modes are written to the settings file and loaded before any counts are set, so each
        // row's answer follows its own modes.
        f.home.setLine("PM Settings", "PM Settings = " + modes.toLatin1());
        QVERIFY(f.loadSettings());
        f.setKills(Rook, 9, 1);
        f.setKills(Viper, 5, 2);
        QCOMPARE(f.batch({f.chatLine(Viper, message)}), queued);
    }

    // One rank answer per player and one top list per batch; the next batch answers again.
    void oncePerBatch()
    {
        Counting f;
        f.setKills(Rook, 9, 1);
        const QStringList first = f.batch({f.chatLine(Viper, "!rank"), f.chatLine(Viper, "!rank"), f.chatLine(Rook, "!rank"),
                                           f.chatLine(Viper, "!top"), f.chatLine(Rook, "!top")});
        // Three !rank lines from two players give two answers, and two !top lines give one list of
        // a header and three players.
        QCOMPARE(first.size(), 2 + 4);
        // The next batch answers the same player again.
        QCOMPARE(f.batch({f.chatLine(Viper, "!rank")}).size(), 1);
    }

    // Three records make a top list (the total shown as four); two do not.
    // A player without a record has no rank and empty statistics.
    void smallAndNewPlayers()
    {
        Counting f;
        // With three records the list is a header plus three lines.
        QCOMPARE(f.batch({f.chatLine(Wolf, "!top")}).size(), 4);
        QVERIFY(f.parts.database.deleteRecord(f.parts.database.findPlayerId("77")));
        // Deleting Wolf's record leaves two, too few for a list.
        QCOMPARE(f.batch({f.chatLine(Wolf, "!top")}), QStringList{});
        // Wolf now has no record: !rank gives nothing and !stats gives this single tell.
        QCOMPARE(f.batch({f.chatLine(Wolf, "!rank"), f.chatLine(Wolf, "!stats")}),
                 QStringList{tell(Wolf, "^2You have no kills or deaths")});
    }

    // Two programs counting into one shared database lose no count.
    void twoInstancesShareCounts()
    {
        // Runs only when a test PostgreSQL URL is set.
        if (testPostgresUrl().isEmpty())
            QSKIP("ZENTRAVO_TEST_PG_URL is not set (scripts/postgres.sh starts a test server)");
        EngineFixture schema(QStringLiteral("postgresql")); // a fresh schema for this test
        QVERIFY2(schema.opened.ok, qPrintable(schema.opened.error));
        Counting a;
        Counting b;
        for (Counting* f : {&a, &b}) {
            // Both fixtures leave their own database and open the shared one. Their local records
            // do not come along, so the two players are added once, through a.
            QVERIFY(f->parts.database.open(testPostgresUrl(), QString()).ok);
            f->parts.slots.DemoClientPresent = true;
        }
        QVERIFY(a.parts.database.addPlayer("Rook", "11", "D"));
        QVERIFY(a.parts.database.addPlayer("Viper", "44", "D"));
        // Each round a counts Rook killing Viper and Viper killing Rook, and b one more Rook kill;
        // after 20 rounds Rook has 40 kills and 20 deaths and Viper the reverse.
        for (int round = 0; round < 20; ++round) {
            a.parts.parser.handleBatch({killBy(Rook, Viper), killBy(Viper, Rook)});
            b.parts.parser.handleBatch({killBy(Rook, Viper)});
            // The two clocks step by different amounts, so the two programs' once-a-second writes
            // fall at different moments and interleave.
            a.clock.advance(round % 3 == 0 ? 1000 : 300);
            b.clock.advance(round % 2 == 0 ? 1000 : 400);
        }
        // A last full second lets both write what still waits before the counts are read.
        a.clock.advance(1000);
        b.clock.advance(1000);
        QCOMPARE(a.counts(), (QStringList{"11 40/20", "44 20/40"}));
    }
};

QTEST_GUILESS_MAIN(TestRanks)
#include "tst_ranks.moc"
