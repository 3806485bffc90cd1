// The Second Chance rule on the wired parts: damage and kill lines through
// the log parser, every queued line in order with the player it is bound
// to, and every server-log line.

#include "enforcement/SecondChance.h"

#include "CombatLines.h"

#include <QTest>

using namespace zentravo;
using namespace zentravo::test;

namespace {

using Seat = Fighter;

// Wolf and Mate are both on the allies team and Rook is on axis. Rook's hits on Wolf are therefore
// enemy hits, and Mate's hits on Wolf are team hits.
const Seat Wolf{2, "56089378", "allies", "big bad wolf"};
const Seat Rook{1, "8326146", "axis", "Rook"};
const Seat Mate{3, "69406003", "allies", "Marauder"};

// Every mode entry is "0". Under this value the rows expect public "msg say" warnings and an
// announced kick.
const QByteArray Public = "0;0;0;0;0;0;0;0;0;0;0;0";
// Under this value the rows expect a private "msg tell" addressed to the slot, and a kick with no
// announcement before it.
const QByteArray PrivateAndHidden = "0;0;0;0;0;0;0;1;1;0;0;0";

// The weapon is always ak47_mp. Only the Second Chance entry of the flags is ever set, so the
// weapon itself is never what triggers a line.
QString hit(const QString& stamp, const Seat& victim, const Seat& attacker, const QString& damage, char event = 'D')
{
    return combatLine(stamp, event, victim, attacker, QStringLiteral("ak47_mp"), damage);
}
QString kill(const QString& stamp, const Seat& victim, const Seat& attacker)
{
    // A kill line with 100 damage. The rows use it to show that a kill gives the victim his full
    // health back.
    return hit(stamp, victim, attacker, QStringLiteral("100"), 'K');
}

// The "Weapons" flags with only the Second Chance entry set.
QByteArray weaponsWith(const QByteArray& restricted)
{
    // One "0" per item, 87 in all, with only the Second Chance entry replaced. Passing "0" as
    // restricted leaves the rule off.
    QList<QByteArray> flags(87, "0");
    flags[SecondChance::RestrictedItem] = restricted;
    return flags.join(';');
}

// Wires the parts with three seats and the given Second Chance entry, warning limit and modes.
// queued() and logged come from the ArmedParts base.
struct Guarded : ArmedParts {
    // restricted: the Second Chance entry of the restricted items.
    explicit Guarded(const QByteArray& restricted = "1", int warns = 2, const QByteArray& modes = Public)
        : ArmedParts(weaponsWith(restricted), warns, modes, {Wolf, Rook, Mate})
    {
    }
    // Dereferences the registry lookup without checking it, so it presumes SecondChance is among
    // the registered rules.
    SecondChance& rule() { return *parts.registry.find<SecondChance>(); }
};

QString to(const Seat& seat, const QString& line)
{
    // Pairs the command with the seat it is meant for, in the form queued() reports.
    return boundTo(seat, line);
}
QString warned(const Seat& seat, int n, int max)
{
    // The warning as the server receives it; for example, warned(Wolf, 1, 2) ends in "[Warning ^11
    // ^2of 2]". The seat name goes in unchanged, so rows with quotes in a name spell their
    // expected text out by hand.
    return to(seat, QStringLiteral("msg say ^1Warning ^2%1, ^1Reason: ^2Second Chance is not allowed! [Warning ^1%2 ^2of %3]")
                        .arg(QLatin1String(seat.name), QString::number(n), QString::number(max)));
}
QString warnLogged(const Seat& seat, int n, int max)
{
    // The server-log form names the slot, e.g. "Warning big bad wolf [Slot 2] for Second Chance -
    // [Warning 1 of 2]". It is not bound to a seat.
    return QStringLiteral("Warning %1 [Slot %2] for Second Chance - [Warning %3 of %4]")
        .arg(QLatin1String(seat.name), QString::number(seat.slot), QString::number(n), QString::number(max));
}
QString kicked(const Seat& seat)
{
    // The trailing lone quote is part of the expected command.
    return to(seat, QStringLiteral("kick clientkick %1 Second Chance is not allowed!\"").arg(seat.slot));
}
QString kickSaid(const Seat& seat)
{
    // Queued just ahead of the kick when the modes allow an announcement.
    return to(seat, QStringLiteral("msg say ^1Auto Kicking player: ^2%1 ^1Reason: ^2Second Chance is not allowed!")
                        .arg(QLatin1String(seat.name)));
}
QString kickLogged(const Seat& seat)
{
    // Server-log line for a kick, e.g. "Autokicking big bad wolf [Slot 2] for Second Chance".
    return QStringLiteral("Autokicking %1 [Slot %2] for Second Chance").arg(QLatin1String(seat.name), QString::number(seat.slot));
}

using Batches = QList<QStringList>;

} // namespace

class TestSecondChance : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each row feeds its batches to the parser in order, then compares every queued line, each
    // with its seat, and every server-log line.
    void damage_data()
    {
        QTest::addColumn<QByteArray>("restricted");
        QTest::addColumn<int>("warns");
        QTest::addColumn<QByteArray>("modes");
        QTest::addColumn<Batches>("batches");
        QTest::addColumn<QStringList>("queued");
        QTest::addColumn<QStringList>("logged");

        // From the maximum of 100, 60 then 50 leaves -10, which is below zero, and no kill line
        // follows: he survived a downing hit. The two stamps are 4 s apart.
        const QStringList downed{hit("1765432120", Wolf, Rook, "60"), hit("1765432124", Wolf, Rook, "50")};
        const QStringList none;

        // The third hit in the same batch finds him already down and already counted, so it adds
        // no warning.
        QTest::newRow("60 and 50 within 4 s: down and warned once, a third hit no more")
            << QByteArray("1") << 2 << Public << Batches{downed + QStringList{hit("1765432125", Wolf, Rook, "50")}}
            << QStringList{warned(Wolf, 1, 2)} << QStringList{warnLogged(Wolf, 1, 2)};
        // With 6 s between the hits the first one no longer counts. The 50 alone takes 100 to 50,
        // never below zero.
        QTest::newRow("6 s apart: healed in between, nothing")
            << QByteArray("1") << 2 << Public
            << Batches{{hit("1765432120", Wolf, Rook, "60"), hit("1765432126", Wolf, Rook, "50")}} << none << none;
        // The colon is dropped, so the stamps read as 102 and 104. They are 2 s apart and inside
        // the window.
        QTest::newRow("the time's \":\" removed: 1:02 and 1:04 are 2 s apart")
            << QByteArray("1") << 2 << Public
            << Batches{{hit("1:02", Wolf, Rook, "60"), hit("1:04", Wolf, Rook, "50")}} << QStringList{warned(Wolf, 1, 2)}
            << QStringList{warnLogged(Wolf, 1, 2)};
        // Mate's 60 and 50 take Wolf below zero, but a team hit warns no one. Rook's later 50
        // finds him already down and adds nothing.
        QTest::newRow("a team mate downs him: no warning, and he stays down for the enemy's hit")
            << QByteArray("1") << 2 << Public
            << Batches{{hit("1765432120", Wolf, Mate, "60"), hit("1765432121", Wolf, Mate, "50"),
                        hit("1765432122", Wolf, Rook, "50")}}
            << none << none;
        // With the Second Chance entry set to "0", the downing pair queues nothing and logs
        // nothing.
        QTest::newRow("rule off: nothing")
            << QByteArray("0") << 2 << Public << Batches{downed} << none << none;
        QTest::newRow("warnings told privately")
            << QByteArray("1") << 2 << PrivateAndHidden << Batches{downed}
            << QStringList{to(Wolf, "msg tell 2 ^2PM: ^1Warning ^2big bad wolf, ^1Reason: ^2Second Chance is not allowed! "
                                    "[Warning ^1" "1 ^2of 2]")}
            << QStringList{warnLogged(Wolf, 1, 2)};
        // With a limit of 0 the first event kicks, and the announcement is queued before the kick
        // command.
        QTest::newRow("Weapon Warns 0: kicked at once, announced just before the kick")
            << QByteArray("1") << 0 << Public << Batches{downed} << QStringList{kickSaid(Wolf), kicked(Wolf)}
            << QStringList{kickLogged(Wolf)};
        QTest::newRow("Weapon Warns 0, kick not announced")
            << QByteArray("1") << 0 << PrivateAndHidden << Batches{downed} << QStringList{kicked(Wolf)}
            << QStringList{kickLogged(Wolf)};
        // The first two batches give warnings 1 and 2, the third kicks, and the fourth starts
        // again at 1. The queue lists the kick lines ahead of the warnings still waiting, while
        // the log keeps the order of events.
        QTest::newRow("Weapon Warns 2: the third event kicks, the count starts again")
            << QByteArray("1") << 2 << Public << Batches{downed, downed, downed, downed}
            << QStringList{kickSaid(Wolf), kicked(Wolf), warned(Wolf, 1, 2), warned(Wolf, 2, 2), warned(Wolf, 1, 2)}
            << QStringList{warnLogged(Wolf, 1, 2), warnLogged(Wolf, 2, 2), kickLogged(Wolf), warnLogged(Wolf, 1, 2)};
        // The kill restores his health and the next 60 and 50 down him again. He is still warned
        // only once in the batch.
        QTest::newRow("downed again after a kill in the same batch: still one warning")
            << QByteArray("1") << 2 << Public
            << Batches{downed + QStringList{kill("1765432125", Wolf, Rook), hit("1765432126", Wolf, Rook, "60"),
                                            hit("1765432127", Wolf, Rook, "50")}}
            << QStringList{warned(Wolf, 1, 2)} << QStringList{warnLogged(Wolf, 1, 2)};
        // 60 leaves 40, the kill sets him back to 100, and 50 leaves 50, so he never goes below
        // zero.
        QTest::newRow("a kill gives him his health back")
            << QByteArray("1") << 2 << Public
            << Batches{{hit("1765432120", Wolf, Rook, "60"), kill("1765432121", Wolf, Rook), hit("1765432122", Wolf, Rook, "50")}}
            << none << none;
        // Health resets with each batch, so a 60 in one batch and a 50 in the next never add up.
        QTest::newRow("health starts afresh with every batch")
            << QByteArray("1") << 2 << Public
            << Batches{{hit("1765432120", Wolf, Rook, "60")}, {hit("1765432121", Wolf, Rook, "50")}} << none << none;
        // "x" and "" are skipped and only the 60 applies, leaving 40, which is not down.
        QTest::newRow("damage that is no number does nothing")
            << QByteArray("1") << 2 << Public
            << Batches{{hit("1765432120", Wolf, Rook, "60"), hit("1765432121", Wolf, Rook, "x"),
                        hit("1765432122", Wolf, Rook, "")}}
            << none << none;
        // -5 would lift 100 to 105, but health is capped at the maximum. So 104 takes him from 100
        // to -4, which is down.
        QTest::newRow("negative damage never heals above the maximum")
            << QByteArray("1") << 2 << Public
            << Batches{{hit("1765432120", Wolf, Rook, "-5"), hit("1765432121", Wolf, Rook, "104")}}
            << QStringList{warned(Wolf, 1, 2)} << QStringList{warnLogged(Wolf, 1, 2)};
        // A value beyond the 32-bit range still counts as damage. The second hit finds him already
        // down, so there is one warning.
        QTest::newRow("damage beyond 32 bits: down, once")
            << QByteArray("1") << 2 << Public
            << Batches{{hit("1765432120", Wolf, Rook, "99999999999"), hit("1765432121", Wolf, Rook, "99999999999")}}
            << QStringList{warned(Wolf, 1, 2)} << QStringList{warnLogged(Wolf, 1, 2)};
        // 100 - 1 - 99.5 is -0.5, which rounds half-to-even to 0. Zero is not below zero, so he is
        // not down and no warning follows.
        QTest::newRow("the result is rounded, halves to the even neighbour: 100 - 1 - 99.5 is 0, not down")
            << QByteArray("1") << 2 << Public
            << Batches{{hit("1765432120", Wolf, Rook, "1"), hit("1765432121", Wolf, Rook, "99.5")}} << none << none;

        // Lines about a player the slot table does not hold there act on nothing.
        const Seat gone{2, "99999999", "allies", "Ghost"};
        // Slot 2 holds Wolf, whose guid differs from this one. With a limit of 0 any event acted
        // on would kick, yet nothing is queued.
        QTest::newRow("a player who already left: the newcomer in his slot is left alone")
            << QByteArray("1") << 0 << Public
            << Batches{{hit("1765432120", gone, Rook, "60"), hit("1765432121", gone, Rook, "50")}} << none << none;
        const Seat high{31, "31313131", "allies", "High"};
        const Seat notSlot{-7, "56089378", "allies", "big bad wolf"};
        // The slots tried are 31, -7 and a slot field reading "two". The replace only touches
        // Wolf's ";2;allies", because Rook is axis in slot 1. With a limit of 0, each of these
        // would kick if it were acted on.
        QTest::newRow("slots outside 0..30 and slots that are no number act on nothing")
            << QByteArray("1") << 0 << Public
            << Batches{{hit("1765432120", high, Rook, "60"), hit("1765432121", high, Rook, "50"),
                        hit("1765432120", notSlot, Rook, "60"), hit("1765432121", notSlot, Rook, "50"),
                        hit("1765432120", Wolf, Rook, "60").replace(";2;allies", ";two;allies"),
                        hit("1765432121", Wolf, Rook, "50").replace(";2;allies", ";two;allies")}}
            << none << none;
    }
    // Runs one damage row.
    void damage()
    {
        QFETCH(QByteArray, restricted);
        QFETCH(int, warns);
        QFETCH(QByteArray, modes);
        QFETCH(Batches, batches);
        QFETCH(QStringList, queued);
        QFETCH(QStringList, logged);
        Guarded f(restricted, warns, modes);
        // Seats a player in slot 31 so that the slot-31 rows are refused by the 0..30 range, not
        // by an empty seat.
        zentravo::test::seat(f.parts, {31, "31313131", "allies", "High"});
        // Playlist 5 gives the maximum of 100 that the row arithmetic starts from.
        f.parts.state.CurrentPlaylist = 5; // learnt from the server
        for (const QStringList& batch : batches)
            f.parts.parser.handleBatch(batch);
        QCOMPARE(f.queued(), queued);
        QCOMPARE(f.logged, logged);
    }

    // Quotes in a name could end the command: they are left out of what is
    // sent (and "%1" stays text); the server log keeps the name as written.
    void playerNamesAreCleanedForTheServer()
    {
        // With a limit of 0 the first downing kicks, so the announcement shows the cleaned name.
        Guarded f("1", 0, Public);
        const Seat odd{4, "44444444", "allies", "Bad\"guy\" %1"};
        zentravo::test::seat(f.parts, odd);
        f.parts.state.CurrentPlaylist = 5;
        f.parts.parser.handleBatch({hit("1765432120", odd, Rook, "60"), hit("1765432121", odd, Rook, "50")});
        // The quotes are gone from the name, and "%1" is kept as text rather than filled in.
        QCOMPARE(f.queued(), (QStringList{to(odd, "msg say ^1Auto Kicking player: ^2Badguy %1 ^1Reason: ^2Second Chance is not allowed!"),
                                          kicked(odd)}));
        // The server log keeps the name with its quotes.
        QCOMPARE(f.logged, QStringList{"Autokicking Bad\"guy\" %1 [Slot 4] for Second Chance"});

        // A second fixture with a limit of 2 and private modes, so the cleaned name appears in a
        // warning tell addressed to slot 4.
        Guarded p("1", 2, PrivateAndHidden);
        zentravo::test::seat(p.parts, odd);
        p.parts.state.CurrentPlaylist = 5;
        p.parts.parser.handleBatch({hit("1765432120", odd, Rook, "60"), hit("1765432121", odd, Rook, "50")});
        QCOMPARE(p.queued(), QStringList{to(odd, "msg tell 4 ^2PM: ^1Warning ^2Badguy %1, ^1Reason: ^2Second Chance is "
                                                 "not allowed! [Warning ^1" "1 ^2of 2]")});
        QCOMPARE(p.logged, QStringList{"Warning Bad\"guy\" %1 [Slot 4] for Second Chance - [Warning 1 of 2]"});
    }

    // A new occupant of the slot starts without the warnings of the one before.
    void newcomerStartsWithoutWarnings()
    {
        // A limit of 1 means a second event from the same occupant would be a kick.
        Guarded f("1", 1, Public);
        f.parts.state.CurrentPlaylist = 5;
        const QStringList downed{hit("1765432120", Wolf, Rook, "60"), hit("1765432121", Wolf, Rook, "50")};
        f.parts.parser.handleBatch(downed);
        // A status line with Wolf's slot, slot text, guid and name, announced as an arrival in
        // slot 2.
        StatusLine arrival;
        arrival.slot = Wolf.slot;
        arrival.slotText = QStringLiteral("2");
        arrival.guid = QLatin1String(Wolf.guid);
        arrival.name = QLatin1String(Wolf.name);
        f.parts.poller.announceArrival(arrival, true);
        f.parts.parser.handleBatch(downed);
        // Both batches give warning 1 of 1 rather than a warning then a kick, so the arrival
        // cleared the earlier count.
        QCOMPARE(f.queued(), (QStringList{warned(Wolf, 1, 1), warned(Wolf, 1, 1)}));
        // After the newcomer's own warning, warnings() holds one entry for the slot.
        QCOMPARE(f.rule().warnings().count(Wolf.slot), 1);
    }

    // Each row sets the playlist the server named and optionally a map start, then sends one 35
    // hit on Wolf.
    void maxHealthFollowsThePlaylist_data()
    {
        QTest::addColumn<int>("fromServer"); // the playlist the server named first; 0 = none
        QTest::addColumn<QString>("mapStart"); // the playlist pair of a map start; empty = no map start
        QTest::addColumn<int>("maxHealth");

        // With nothing known the maximum is 500, so a 35 hit cannot down anyone.
        QTest::newRow("nothing known yet") << 0 << "" << 500;
        QTest::newRow("server: playlist 5") << 5 << "" << 100;
        QTest::newRow("server: playlist 12 (hardcore)") << 12 << "" << 30;
        // Playlists 12, 9, 16 and 30 give 30, while 17 and 8 give 100. A map start's playlist
        // replaces the one the server named: for example, 5 and then 9 gives 30.
        QTest::newRow("map start: playlist 12") << 0 << "\\playlist\\12\\" << 30;
        QTest::newRow("map start: playlist 9") << 5 << "\\playlist\\9\\" << 30;
        QTest::newRow("map start: playlist 16") << 5 << "\\playlist\\16\\" << 30;
        QTest::newRow("map start: playlist 30") << 5 << "\\playlist\\30\\" << 30;
        QTest::newRow("map start: playlist 17") << 12 << "\\playlist\\17\\" << 100;
        QTest::newRow("map start: playlist 8") << 12 << "\\playlist\\8\\" << 100;
        // A map start that names no playlist gives 100, even though the server named 12.
        QTest::newRow("map start naming no playlist") << 12 << "\\" << 100;
    }
    void maxHealthFollowsThePlaylist()
    {
        QFETCH(int, fromServer);
        QFETCH(QString, mapStart);
        QFETCH(int, maxHealth);
        Guarded f("1", 2, Public);
        f.parts.state.CurrentPlaylist = fromServer;
        QStringList batch;
        if (!mapStart.isEmpty()) {
            // The map start is an ExitLevel line and then an InitGame line, with the pair placed
            // after the map name. "\\playlist\\9\\" gives
            // "...mp_nuked\\playlist\\9\\protocol\\2117", and "\\" gives
            // "...mp_nuked\\protocol\\2117".
            batch << QStringLiteral("1765432100 ExitLevel: executed")
                  << QStringLiteral("1765432110 InitGame: \\g_gametype\\tdm\\g_logTimeStampInSeconds\\1\\mapname\\mp_nuked%1"
                                    "protocol\\2117")
                         .arg(mapStart);
        }
        // 35 downs a player who has 30.
        batch << hit("1765432120", Wolf, Rook, "35");
        // The hit comes after the map start in the same batch, so it is judged against the maximum
        // the map start set.
        f.parts.parser.handleBatch(batch);
        QCOMPARE(f.rule().maxHealth(), maxHealth);
        // Read after the batch. A warning is expected only when the maximum is 30 and a playlist
        // is known.
        const bool on = f.parts.state.CurrentPlaylist != 0;
        QStringList expected = maxHealth == 30 && on ? QStringList{warned(Wolf, 1, 2)} : QStringList{};
        if (!mapStart.isEmpty()) // every map start re-sends the default map rotation, ahead of the rest
            expected.prepend(QStringLiteral("other playlist_excludeMap \"\""));
        QCOMPARE(f.queued(), expected);
    }

    // The playlist the server names later (not the first time) does not change it.
    void onlyTheFirstPlaylistFromTheServerCounts()
    {
        // Playlist 12 is seen first, through an empty batch, and that fixes the maximum at 30.
        Guarded f("1", 2, Public);
        f.parts.state.CurrentPlaylist = 12;
        f.parts.parser.handleBatch({});
        // The later 5 is ignored: the 35 hit still downs Wolf from 30.
        f.parts.state.CurrentPlaylist = 5;
        f.parts.parser.handleBatch({hit("1765432120", Wolf, Rook, "35")});
        QCOMPARE(f.rule().maxHealth(), 30);
        QCOMPARE(f.queued(), QStringList{warned(Wolf, 1, 2)});
    }
};

// Generates main() without a GUI application. The moc include is needed because the test class is
// declared with Q_OBJECT in this .cpp.
QTEST_GUILESS_MAIN(TestSecondChance)
#include "tst_secondchance.moc"
