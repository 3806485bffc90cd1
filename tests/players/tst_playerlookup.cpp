// Finding the player a chat command names, by slot number or a piece of the
// name, and by exact name; each row builds its own small slot table.

#include "link/Reasons.h"
#include "players/PlayerLookup.h"
#include "players/SlotTable.h"

#include <QTest>

using namespace zentravo;

namespace {

using Outcome = PlayerLookupResult::Outcome;

// "slot=Name" entries; names as the table stores them (colour codes gone,
// words joined by single blanks). Each player's GUID is "G" + slot.
void fill(SlotTable& slots, const QStringList& players, int maxClients)
{
    // MaxClients is set before the table is cleared and filled; entries may use slots past it, as
    // "20=Late" does with 18, to show that such slots are not searched.
    slots.setMaxClients(maxClients);
    slots.clearAll();
    int online = 0;
    for (const QString& entry : players) {
        // Text before the first '=' is the slot and the rest is the name, so a name may hold
        // blanks.
        const int slot = entry.section(u'=', 0, 0).toInt();
        slots[slot].Name = entry.section(u'=', 1);
        slots[slot].Guid = QStringLiteral("G%1").arg(slot);
        slots[slot].StatusSlot = slot;
        // The democlient takes a slot but is not counted, so a table holding only the democlient
        // reports nobody online.
        if (slots[slot].Name != u"democlient")
            ++online;
    }
    slots.OnlinePlayerCount = online;
}

QString describe(const PlayerLookupResult& r)
{
    // Names are looked up by int(r.outcome), so this list follows the order of Outcome's values;
    // each result becomes one line of seven fields split by '|'.
    static const QStringList outcomes = {"found", "not found", "nobody online", "ambiguous", "refused"};
    return QStringList{outcomes.at(int(r.outcome)), QString::number(r.slot), r.guid, r.key, r.name, r.rest, r.reply}
        .join(u'|');
}

QString found(int slot, const QString& key, const QString& name, const QString& rest)
{
    // A found result carries the same GUID that fill gives the slot, and no reply text.
    return describe({Outcome::Found, slot, QStringLiteral("G%1").arg(slot), key, name, rest, {}});
}

QString only(Outcome outcome)
{
    // Every field but the outcome keeps its default, so the expected line pins slot, GUID, key,
    // name, rest and reply to those defaults.
    PlayerLookupResult r;
    r.outcome = outcome;
    return describe(r);
}

} // namespace

class TestPlayerLookup : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void find_data();
    void find();
    void findExact_data();
    void findExact();
};

void TestPlayerLookup::find_data()
{
    QTest::addColumn<QStringList>("players");
    QTest::addColumn<int>("maxClients");
    QTest::addColumn<QString>("speaker");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    const QStringList bobs = {"3=BigBob", "7=Bobby"};
    const QStringList wolf = {"5=Big Bad Wolf"};

    // By slot number: the rest is taken as typed, whoever holds the slot.
    QTest::newRow("slot and rest") << bobs << 18 << "2" << "7 Spamming camp" << found(7, "Bobby", "Bobby", "Spamming camp");
    QTest::newRow("slot alone") << bobs << 18 << "2" << " 7 " << found(7, "Bobby", "Bobby", "");
    QTest::newRow("two-letter name by slot") << QStringList{"4=Al"} << 18 << "2" << "4 hi" << found(4, "Al", "Al", "hi");
    // A two-letter piece finds nothing even when it is a whole name, while the same player's slot
    // number does find him.
    QTest::newRow("two-letter name by piece") << QStringList{"4=Al"} << 18 << "2" << "al hi" << only(Outcome::NotFound);
    QTest::newRow("free slot") << bobs << 18 << "2" << "5 x" << only(Outcome::NotFound);
    QTest::newRow("slot 0") << QStringList{"0=democlient", "3=BigBob"} << 18 << "2" << "0 x" << only(Outcome::NotFound);
    // Three digits are read as a name piece, not a slot, so 123 matches Sniper123 in slot 12.
    QTest::newRow("three digits are a piece")
        << QStringList{"3=BigBob", "12=Sniper123"} << 18 << "2" << "123 go" << found(12, "SNIPER123", "Sniper123", "go");

    // A number outside the slots ends the command without a reply.
    QTest::newRow("slot 99") << bobs << 18 << "2" << "99 x" << only(Outcome::Refused);
    QTest::newRow("slot -1") << bobs << 18 << "2" << "-1" << only(Outcome::Refused);
    QTest::newRow("slot 51") << bobs << 18 << "2" << "51 x" << only(Outcome::Refused);

    // The democlient is listed like a player but is nobody's target.
    const QStringList demo = {"3=BigBob", "9=democlient"};
    QTest::newRow("democlient by slot") << demo << 18 << "2" << "9 x" << only(Outcome::NotFound);
    QTest::newRow("democlient by piece") << demo << 18 << "2" << "demo x" << only(Outcome::NotFound);
    // With the democlient the only listed name, the online count is 0, so even its slot number
    // answers nobody online.
    QTest::newRow("democlient alone") << QStringList{"9=democlient"} << 18 << "2" << "9" << only(Outcome::NobodyOnline);

    // By a piece of the name, letter case ignored; the rest in the speaker's case.
    QTest::newRow("piece and rest") << bobs << 18 << "2" << "BIG Cheating" << found(3, "BIGBOB", "BigBob", "Cheating");
    QTest::newRow("piece alone") << bobs << 18 << "2" << "bobb" << found(7, "BOBBY", "Bobby", "");
    // Two matches give no target; the reply lists each upper-cased name with its slot in brackets.
    QTest::newRow("ambiguous piece")
        << bobs << 18 << "2" << "bob kick him"
        << describe({Outcome::Ambiguous, 0, {}, {}, {}, {}, "^1Multiple users found: ^2BIGBOB[3], BOBBY[7]"});
    QTest::newRow("no such name") << bobs << 18 << "2" << "zed x" << only(Outcome::NotFound);
    QTest::newRow("empty text") << QStringList{"3=BigBob"} << 18 << "2" << "  " << only(Outcome::NotFound);
    QTest::newRow("nobody online") << QStringList{} << 18 << "2" << "bob" << only(Outcome::NobodyOnline);
    // With no one online even 99 gives NobodyOnline, not Refused, so the online check comes before
    // the slot range; with the Bobs present, "99 x" is refused.
    QTest::newRow("nobody online, number") << QStringList{} << 18 << "2" << "99" << only(Outcome::NobodyOnline);
    // Slot 20 lies past MaxClients 18 and is not searched.
    QTest::newRow("past MaxClients") << QStringList{"3=BigBob", "20=Late"} << 18 << "2" << "late" << only(Outcome::NotFound);

    // A name of several words: typed words that are pieces of them, in order, leave the rest.
    QTest::newRow("whole name") << wolf << 18 << "2" << "big bad wolf Camping" << found(5, "BIG BAD WOLF", "Big Bad Wolf", "Camping");
    QTest::newRow("name only") << wolf << 18 << "2" << "big bad" << found(5, "BIG BAD WOLF", "Big Bad Wolf", "");
    // wolf matches the last word of the name, leaving no later word for Bad, so Bad starts the
    // rest.
    QTest::newRow("later word first")
        << wolf << 18 << "2" << "wolf Bad aim" << found(5, "BIG BAD WOLF", "Big Bad Wolf", "Bad aim");
    // The first word alone picks the player; sheep is not part of the name and becomes the rest.
    QTest::newRow("first word decides") << wolf << 18 << "2" << "wolf sheep" << found(5, "BIG BAD WOLF", "Big Bad Wolf", "sheep");

    // Reason words: a plain reason is left for the command queue; a message is expanded.
    QTest::newRow("reason word") << bobs << 18 << "2" << "bigbob camp" << found(3, "BIGBOB", "BigBob", "camp");
    QTest::newRow("reason in a message")
        << bobs << 18 << "2" << "bigbob say camp now" << found(3, "BIGBOB", "BigBob", "say Camping NOW");

    // Never past slot 50, whatever MaxClients says.
    QTest::newRow("MaxClients 64, last slot") << QStringList{"50=Edge"} << 64 << "2" << "edg" << found(50, "EDGE", "Edge", "");
    QTest::newRow("MaxClients 64, no match") << QStringList{"50=Edge"} << 64 << "2" << "zzz" << only(Outcome::NotFound);

    // A speaker who is not in a slot 0..50 gets nothing at all.
    QTest::newRow("speaker slot 0") << bobs << 18 << "0" << "bigbob" << found(3, "BIGBOB", "BigBob", "");
    QTest::newRow("speaker not a number") << bobs << 18 << "x1" << "bigbob" << only(Outcome::Refused);
    QTest::newRow("speaker empty") << bobs << 18 << "" << "bigbob" << only(Outcome::Refused);
    QTest::newRow("speaker 51") << bobs << 18 << "51" << "bob" << only(Outcome::Refused);
    QTest::newRow("speaker -1") << bobs << 18 << "-1" << "bob" << only(Outcome::Refused);
    // Speaker 77 with nobody online is refused, so the speaker is checked before the online count.
    QTest::newRow("speaker, nobody online") << QStringList{} << 18 << "77" << "bob" << only(Outcome::Refused);
}

void TestPlayerLookup::find()
{
    QFETCH(QStringList, players);
    QFETCH(int, maxClients);
    QFETCH(QString, speaker);
    QFETCH(QString, text);
    QFETCH(QString, expected);

    SlotTable slots;
    fill(slots, players, maxClients);
    Reasons reasons;
    // Each entry is a reason word and its text split by '|'; only camp is used by the rows.
    reasons.setList({"camp|Camping", "hax|Hacking"});

    // Each row gets a fresh lookup over that row's table and the two reasons.
    QCOMPARE(describe(PlayerLookup(slots, reasons).find(speaker, text)), expected);
}

void TestPlayerLookup::findExact_data()
{
    QTest::addColumn<QStringList>("players");
    QTest::addColumn<int>("maxClients");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("guid");
    QTest::addColumn<QString>("slot");

    const QStringList table = {"0=democlient", "3=BigBob", "4=Al", "6=Big Bad Wolf", "8=twin", "11=Twin"};
    QTest::newRow("any case, trimmed") << table << 18 << " bigBOB " << "G3" << "3";
    QTest::newRow("several words") << table << 18 << "big bad wolf" << "G6" << "6";
    QTest::newRow("two letters") << table << 18 << "AL" << "G4" << "4";
    // Names match in any case; of twin in slot 8 and Twin in slot 11, the lower slot wins.
    QTest::newRow("same name twice: lower slot") << table << 18 << "TWIN" << "G8" << "8";
    // Only a whole name matches, so big finds neither Big Bad Wolf nor BigBob.
    QTest::newRow("a piece is no name") << table << 18 << "big" << "0" << "0";
    QTest::newRow("democlient") << table << 18 << "democlient" << "0" << "0";
    // An empty name does not match the empty names of free slots.
    QTest::newRow("empty name, free slots") << table << 18 << "" << "0" << "0";
    QTest::newRow("MaxClients 64, last slot") << QStringList{"50=Edge"} << 64 << "edge" << "G50" << "50";
    QTest::newRow("MaxClients 64, no match") << QStringList{"50=Edge"} << 64 << "zzz" << "0" << "0";
}

void TestPlayerLookup::findExact()
{
    QFETCH(QStringList, players);
    QFETCH(int, maxClients);
    QFETCH(QString, name);
    QFETCH(QString, guid);
    QFETCH(QString, slot);

    SlotTable slots;
    fill(slots, players, maxClients);
    const Reasons reasons;
    const PlayerLookup lookup(slots, reasons);

    // guidOf and slotOf answer "0" when nothing matches.
    QCOMPARE(lookup.guidOf(name), guid);
    QCOMPARE(lookup.slotOf(name), slot);
    const auto player = lookup.findExact(name);
    // A GUID of "0" in the row means findExact returns no player.
    QCOMPARE(player.has_value(), guid != u"0");
    if (player)
        QCOMPARE(*player, (PlayerRef{slot.toInt(), guid}));
}

QTEST_GUILESS_MAIN(TestPlayerLookup)
#include "tst_playerlookup.moc"
