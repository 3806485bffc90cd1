// Forbidden weapons on the wired parts: kill and damage lines through the
// log parser, every queued line in order with the player it is bound to,
// every server-log line; the item tests; the editor behind the page and
// what it writes to Settings.txt.

#include "enforcement/RestrictedItems.h"
#include "enforcement/RestrictionsEditor.h"
#include "enforcement/SecondChance.h"
#include "enforcement/WeaponRestrictions.h"

#include "CombatLines.h"

#include <QTest>

using namespace zentravo;
using namespace zentravo::test;

namespace {

using Seat = Fighter;

// Wolf is allies in slot 2, and Rook and Zero are axis in slots 1 and 0. Zero shows that slot 0 is
// acted on.
const Seat Wolf{2, "56089378", "allies", "big bad wolf"};
const Seat Rook{1, "8326146", "axis", "Rook"};
const Seat Zero{0, "10101010", "axis", "Nil"};

// Every mode entry is "0". Under this value the rows expect public warnings and announced kicks.
const QByteArray Public = "0;0;0;0;0;0;0;0;0;0;0;0";
// This value differs from the Second Chance test's. Here too, the rows expect a private tell and a
// kick with no announcement.
const QByteArray PrivateAndHidden = "0;0;0;0;1;1;0;0;0;0;0;0";

QString line(char event, const Seat& victim, const Seat& attacker, const QString& weapon,
             const QString& means = QStringLiteral("MOD_RIFLE_BULLET"), const QString& damage = QStringLiteral("40"))
{
    // combatLine takes the damage before the means, the reverse of this helper's parameter order.
    return combatLine(QStringLiteral("1765432120"), event, victim, attacker, weapon, damage, means);
}
QString kill(const Seat& victim, const Seat& attacker, const QString& weapon)
{
    // Victim first, so kill(Rook, Wolf, ...) is Wolf killing Rook, and Wolf is the one warned.
    return line('K', victim, attacker, weapon);
}
QString hit(const Seat& victim, const Seat& attacker, const QString& weapon)
{
    return line('D', victim, attacker, weapon);
}

// "1" for every item listed, "0" for the rest, all 87.
QByteArray flagsWith(std::initializer_list<int> forbidden)
{
    // restricted::ItemCount entries, all "0" except the listed indexes.
    QList<QByteArray> flags(restricted::ItemCount, "0");
    for (int i : forbidden)
        flags[i] = "1";
    return flags.join(';');
}

// Indexes into the item list. The item rows confirm that 16 names "Ak47" and 43 names "Grenade
// Launcher".
constexpr int Ak47 = 16;
constexpr int GrenadeLauncher = 43;

struct Restricted : ArmedParts {
    // Wires the parts with the given Weapons value, warning limit and modes, and seats Wolf, Rook
    // and Zero.
    explicit Restricted(const QByteArray& weapons, int warns = 2, const QByteArray& modes = Public)
        : ArmedParts(weapons, warns, modes, {Wolf, Rook, Zero})
    {
    }
};

QString to(const Seat& seat, const QString& text)
{
    return boundTo(seat, text);
}
QString warned(const Seat& seat, const QString& item, int n, int max)
{
    // The public warning names the item, e.g. "[Warning ^11 ^2of 2]" for the first of two.
    return to(seat, QStringLiteral("msg say ^1Warning ^2%1, ^1Reason: ^2%2 is not allowed! [Warning ^1%3 ^2of %4]")
                        .arg(QLatin1String(seat.name), item, QString::number(n), QString::number(max)));
}
QString warnLogged(const Seat& seat, const QString& item, int n, int max)
{
    // Unlike the Second Chance log line, this one carries no slot.
    return QStringLiteral("Warning %1, for using: %2 [Warning %3 of %4]")
        .arg(QLatin1String(seat.name), item, QString::number(n), QString::number(max));
}
QString kicked(const Seat& seat, const QString& item)
{
    // The two spaces after the slot and the trailing quote are part of the expected command.
    return to(seat, QStringLiteral("kick clientkick %1  %2 is not allowed on this server!\"").arg(QString::number(seat.slot), item));
}
QString kickSaid(const Seat& seat, const QString& item)
{
    // Queued just ahead of the kick when the modes allow an announcement.
    return to(seat, QStringLiteral("msg say ^1Kicking ^2%1, ^1Reason: ^2%2 is not allowed!").arg(QLatin1String(seat.name), item));
}
QString kickLogged(const Seat& seat, const QString& item)
{
    // Log line for a kick, e.g. "Kicking big bad wolf, for using: Ak47".
    return QStringLiteral("Kicking %1, for using: %2").arg(QLatin1String(seat.name), item);
}

using Batches = QList<QStringList>;

// Sets each listed bit of a restricted::Flags, the form that restrictedItemName and the editor
// take.
restricted::Flags flagsOf(std::initializer_list<int> items)
{
    restricted::Flags flags;
    for (int i : items)
        flags.set(i);
    return flags;
}

} // namespace

class TestWeaponRestrictions : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Rows for restrictedItemName give the forbidden set, the weapon code, the means of death and
    // the expected name. The expected name is empty when nothing forbidden matches.
    void itemName_data()
    {
        QTest::addColumn<restricted::Flags>("forbidden");
        QTest::addColumn<QString>("weapon");
        QTest::addColumn<QString>("means");
        QTest::addColumn<QString>("name");

        const QString rifle = QStringLiteral("MOD_RIFLE_BULLET");
        QTest::newRow("nothing forbidden") << restricted::Flags{} << "ak47_mp" << rifle << "";
        // ak47_gl_mp holds both codes; with both forbidden, the attachment's name is returned.
        QTest::newRow("rifle and launcher forbidden: the attachment wins")
            << flagsOf({Ak47, GrenadeLauncher}) << "ak47_gl_mp" << rifle << "Grenade Launcher";
        QTest::newRow("only the rifle forbidden") << flagsOf({Ak47}) << "ak47_gl_mp" << rifle << "Ak47";
        // dog_ak47_gl_mp matches three forbidden items, and the killstreak's name wins.
        QTest::newRow("a killstreak wins over weapon and attachment")
            << flagsOf({Ak47, GrenadeLauncher, 72}) << "dog_ak47_gl_mp" << rifle << "Attack Dogs";
        // Item 43 matches the launcher code whatever the means of death.
        QTest::newRow("Nade Launcher: any means of death") << flagsOf({43}) << "m16_gl_mp" << "MOD_PISTOL_BULLET"
                                                           << "Grenade Launcher";
        // Item 44 needs the means as well: impact and splash match, a rifle bullet does not.
        QTest::newRow("Nade Launcher D/K: impact") << flagsOf({44}) << "m16_gl_mp" << "MOD_IMPACT" << "Grenade Launcher";
        QTest::newRow("Nade Launcher D/K: splash") << flagsOf({44}) << "m16_gl_mp" << "MOD_GRENADE_SPLASH"
                                                   << "Grenade Launcher";
        QTest::newRow("Nade Launcher D/K: not a bullet") << flagsOf({44}) << "m16_gl_mp" << rifle << "";
        // "MOD_IMPACT_X" contains "MOD_IMPACT" but does not match.
        QTest::newRow("means of death tested whole, not as a piece")
            << flagsOf({44}) << "m16_gl_mp" << "MOD_IMPACT_X" << "";
        // The plain knife item does not match "knife_ballistic_mp", even though that code contains
        // "knife".
        QTest::newRow("Knife never matches a ballistic knife")
            << flagsOf({76}) << "knife_ballistic_mp" << "MOD_MELEE" << "";
        QTest::newRow("Knife") << flagsOf({76}) << "knife_mp" << "MOD_MELEE" << "Knife";
        // With both ballistic knife items forbidden, the means picks the item: melee gives one, a
        // head shot the other.
        QTest::newRow("ballistic knife, melee") << flagsOf({40, 41}) << "knife_ballistic_mp" << "MOD_MELEE"
                                                << "Ballistic Knife (Melee)";
        QTest::newRow("ballistic knife, head shot") << flagsOf({40, 41}) << "knife_ballistic_mp" << "MOD_HEAD_SHOT"
                                                    << "Ballistic Knife (Projectile)";
        QTest::newRow("ballistic knife, projectile not forbidden")
            << flagsOf({40}) << "knife_ballistic_mp" << "MOD_PISTOL_BULLET" << "";
        QTest::newRow("Crossbow by its bolt") << flagsOf({42}) << "explosive_bolt_mp" << "MOD_IMPACT" << "Crossbow";
        // "m16" is found inside "m16_acog_mp", so weapon codes match as a piece of the code.
        QTest::newRow("a piece of the code: m16 in m16_acog") << flagsOf({9}) << "m16_acog_mp" << rifle << "M16";
        // A leading é does not stop "ak47" from being found.
        QTest::newRow("a code with letters beyond ASCII is searched all the same")
            << flagsOf({Ak47}) << QString::fromUtf8("\u00e9ak47_mp") << rifle << "Ak47";
        // "AK47_mp" does not match "ak47".
        QTest::newRow("the codes are case-sensitive") << flagsOf({Ak47}) << "AK47_mp" << rifle << "";
        // The Second Chance entry never names a weapon, even when it is forbidden.
        QTest::newRow("Second Chance is never a weapon")
            << flagsOf({restricted::SecondChanceItem}) << "none" << "MOD_FALLING" << "";
        // Every bit is set. frag_grenade_mp with splash matches several items, and the last of
        // them, Frag Grenade, is returned.
        restricted::Flags all;
        all.set();
        QTest::newRow("everything forbidden: the last item that matches")
            << all << "frag_grenade_mp" << "MOD_GRENADE_SPLASH" << "Frag Grenade";
    }
    void itemName()
    {
        QFETCH(restricted::Flags, forbidden);
        QFETCH(QString, weapon);
        QFETCH(QString, means);
        QFETCH(QString, name);
        // Compared exactly, with the empty string standing for no forbidden item.
        QCOMPARE(restricted::restrictedItemName(forbidden, weapon, means), name);
    }

    // Each row feeds its batches to the parser, then compares every queued line, bound to its
    // seat, and every server-log line.
    void checks_data()
    {
        QTest::addColumn<QByteArray>("weapons");
        QTest::addColumn<int>("warns");
        QTest::addColumn<QByteArray>("modes");
        QTest::addColumn<Batches>("batches");
        QTest::addColumn<QStringList>("queued");
        QTest::addColumn<QStringList>("logged");

        const QByteArray ak = flagsWith({Ak47});
        // Wolf kills Rook with an Ak47.
        const QStringList akKill{kill(Rook, Wolf, "ak47_mp")};
        const QStringList none;

        // Same pattern as the Second Chance test. The kick lines sit at the head of the queue,
        // while the log keeps the order of events.
        QTest::newRow("Weapon Warns 2: warned twice, the third batch kicks, then counted afresh")
            << ak << 2 << Public << Batches{akKill, akKill, akKill, akKill}
            << QStringList{kickSaid(Wolf, "Ak47"), kicked(Wolf, "Ak47"), warned(Wolf, "Ak47", 1, 2),
                           warned(Wolf, "Ak47", 2, 2), warned(Wolf, "Ak47", 1, 2)}
            << QStringList{warnLogged(Wolf, "Ak47", 1, 2), warnLogged(Wolf, "Ak47", 2, 2), kickLogged(Wolf, "Ak47"),
                           warnLogged(Wolf, "Ak47", 1, 2)};
        // Two hits and a kill with the same forbidden weapon in one batch give one warning.
        QTest::newRow("several forbidden hits in one batch count once")
            << ak << 2 << Public
            << Batches{{hit(Rook, Wolf, "ak47_mp"), hit(Rook, Wolf, "ak47_mp"), kill(Rook, Wolf, "ak47_mp")}}
            << QStringList{warned(Wolf, "Ak47", 1, 2)} << QStringList{warnLogged(Wolf, "Ak47", 1, 2)};
        // Wolf and Rook each fire an Ak47 in one batch, and each is warned once, in line order.
        QTest::newRow("each attacker has his own count and batch guard")
            << ak << 2 << Public << Batches{{hit(Rook, Wolf, "ak47_mp"), hit(Wolf, Rook, "ak47_mp")}}
            << QStringList{warned(Wolf, "Ak47", 1, 2), warned(Rook, "Ak47", 1, 2)}
            << QStringList{warnLogged(Wolf, "Ak47", 1, 2), warnLogged(Rook, "Ak47", 1, 2)};
        // With a limit of 0, a single damage line kicks.
        QTest::newRow("Weapon Warns 0: the first hit kicks")
            << ak << 0 << Public << Batches{{hit(Rook, Wolf, "ak47_mp")}}
            << QStringList{kickSaid(Wolf, "Ak47"), kicked(Wolf, "Ak47")} << QStringList{kickLogged(Wolf, "Ak47")};
        QTest::newRow("slot 0 is a player like any other")
            << ak << 0 << Public << Batches{{hit(Rook, Zero, "ak47_mp")}}
            << QStringList{kickSaid(Zero, "Ak47"), kicked(Zero, "Ak47")} << QStringList{kickLogged(Zero, "Ak47")};
        QTest::newRow("warned privately")
            << ak << 2 << PrivateAndHidden << Batches{akKill}
            << QStringList{to(Wolf, "msg tell 2 ^2PM: ^1Warning ^2big bad wolf, ^1Reason: ^2Ak47 is not allowed! "
                                    "[Warning ^1" "1 ^2of 2]")}
            << QStringList{warnLogged(Wolf, "Ak47", 1, 2)};
        QTest::newRow("kick not announced")
            << ak << 0 << PrivateAndHidden << Batches{akKill} << QStringList{kicked(Wolf, "Ak47")}
            << QStringList{kickLogged(Wolf, "Ak47")};
        // With a limit of 1, Rook is warned in batch 1 and Wolf in batch 2, and Wolf's event in
        // batch 3 kicks him. The kick pair is queued ahead of both warnings still waiting, while
        // the log keeps the order of events.
        QTest::newRow("the kick goes ahead of waiting warnings, announced just before it")
            << ak << 1 << Public << Batches{{hit(Wolf, Rook, "ak47_mp")}, {hit(Rook, Wolf, "ak47_mp")},
                                            {hit(Rook, Wolf, "ak47_mp")}}
            << QStringList{kickSaid(Wolf, "Ak47"), kicked(Wolf, "Ak47"), warned(Rook, "Ak47", 1, 1),
                           warned(Wolf, "Ak47", 1, 1)}
            << QStringList{warnLogged(Rook, "Ak47", 1, 1), warnLogged(Wolf, "Ak47", 1, 1), kickLogged(Wolf, "Ak47")};
        // Items 9 and 76 are forbidden, M16 and Knife per the item rows. ak47_mp and
        // knife_ballistic_mp match neither, so nothing is sent even with a limit of 0.
        QTest::newRow("allowed weapons: nothing")
            << flagsWith({9, 76}) << 0 << Public << Batches{{kill(Rook, Wolf, "ak47_mp"), hit(Rook, Wolf, "knife_ballistic_mp")}}
            << none << none;

        // Who the line names must be who sits in the slot, 0..30.
        const Seat ghost{2, "99999999", "allies", "Ghost"};
        // A line with no attacker: slot -1, an empty guid and team "world".
        const Seat world{-1, "", "world", ""};
        const Seat high{31, "31313131", "allies", "High"};
        // With a limit of 0, each line would kick if acted on. They are: no attacker, slot 31
        // (seated in checks, so only the range refuses it), Wolf's slot field changed to "two", a
        // guid that is not the one in slot 2, and Wolf's guid left empty.
        QTest::newRow("no attacker, a slot above 30, a slot that is no number, a player who left: nothing")
            << ak << 0 << Public
            << Batches{{hit(Rook, world, "ak47_mp"), hit(Rook, high, "ak47_mp"),
                        hit(Rook, Wolf, "ak47_mp").replace(";2;allies;big", ";two;allies;big"),
                        hit(Rook, ghost, "ak47_mp"), hit(Rook, Wolf, "ak47_mp").replace(";56089378;2;", ";;2;")}}
            << none << none;

        // The stored value may be short or hold other texts than "0" and "1".
        QTest::newRow("a short Weapons value allows the items it does not reach")
            << QByteArray("1;0") << 0 << Public
            << Batches{{kill(Rook, Wolf, "ak47_mp"), kill(Rook, Rook, "uzi_mp"), kill(Wolf, Zero, "mp5k_mp")}}
            << QStringList{kickSaid(Zero, "MP5k"), kicked(Zero, "MP5k")} << QStringList{kickLogged(Zero, "MP5k")};
        // Among "x", "2", "-1", "" and "1", only the fifth entry forbids, and Zero's Uzi, item 4,
        // is what kicks.
        QTest::newRow("only \"1\" forbids")
            << QByteArray("x;2;-1;;1") << 0 << Public
            << Batches{{kill(Rook, Wolf, "mp5k_mp"), kill(Wolf, Rook, "skorpion_mp"), kill(Wolf, Zero, "uzi_mp")}}
            << QStringList{kickSaid(Zero, "Uzi"), kicked(Zero, "Uzi")} << QStringList{kickLogged(Zero, "Uzi")};
    }
    // Runs one checks row.
    void checks()
    {
        QFETCH(QByteArray, weapons);
        QFETCH(int, warns);
        QFETCH(QByteArray, modes);
        QFETCH(Batches, batches);
        QFETCH(QStringList, queued);
        QFETCH(QStringList, logged);
        Restricted f(weapons, warns, modes);
        // Seats a player in slot 31 so that the slot-31 line is refused by range, not by an empty
        // seat.
        zentravo::test::seat(f.parts, {31, "31313131", "allies", "High"});
        for (const QStringList& batch : batches)
            f.parts.parser.handleBatch(batch);
        QCOMPARE(f.queued(), queued);
        QCOMPARE(f.logged, logged);
    }

    // Quotes in a name could end the command: they are left out of what is sent (and "%1" stays text); the server log
    // keeps the name as written.
    void playerNamesAreCleanedForTheServer()
    {
        const Seat odd{4, "44444444", "allies", "Bad\"guy\" %1"};
        // With a limit of 1, the first batch warns 1 of 1 and the second kicks.
        Restricted f(flagsWith({Ak47}), 1, Public);
        zentravo::test::seat(f.parts, odd);
        f.parts.parser.handleBatch({hit(Rook, odd, "ak47_mp")});
        f.parts.parser.handleBatch({hit(Rook, odd, "ak47_mp")});
        // The kick pair comes first, then the warning still waiting. In every line the quotes are
        // dropped and "%1" is kept as text.
        QCOMPARE(f.queued(),
                 (QStringList{to(odd, "msg say ^1Kicking ^2Badguy %1, ^1Reason: ^2Ak47 is not allowed!"),
                              to(odd, "kick clientkick 4  Ak47 is not allowed on this server!\""),
                              to(odd, "msg say ^1Warning ^2Badguy %1, ^1Reason: ^2Ak47 is not allowed! [Warning ^1"
                                      "1 ^2of 1]")}));
        // The log keeps the name with its quotes, in the order of events.
        QCOMPARE(f.logged, (QStringList{"Warning Bad\"guy\" %1, for using: Ak47 [Warning 1 of 1]",
                                        "Kicking Bad\"guy\" %1, for using: Ak47"}));
    }

    // One count and one warning per batch for both weapon rules.
    void sharesWarningsWithSecondChance()
    {
        // Both the Ak47 and the Second Chance entries are forbidden, with a limit of 2.
        QByteArray flags = flagsWith({Ak47, restricted::SecondChanceItem});
        Restricted f(flags, 2, Public);
        // Playlist 5 gives the maximum of 100, which 60 plus 50 takes below zero.
        f.parts.state.CurrentPlaylist = 5;
        const auto down = [](const Seat& victim, const Seat& attacker, const QString& stamp) {
            // Hits of 60 and 50 with m16_mp, which is not forbidden, so only Second Chance can
            // react to them.
            return QStringList{line('D', victim, attacker, "m16_mp", "MOD_RIFLE_BULLET", "60").replace("1765432120", stamp),
                               line('D', victim, attacker, "m16_mp", "MOD_RIFLE_BULLET", "50").replace("1765432120", stamp)};
        };
        // Wolf survives Rook's hits (warned for Second Chance), then fires a
        // forbidden rifle in the same batch: no second warning.
        f.parts.parser.handleBatch(down(Wolf, Rook, "1765432120") + QStringList{hit(Rook, Wolf, "ak47_mp")});
        // Next batch: the rifle warning is his second.
        f.parts.parser.handleBatch({hit(Rook, Wolf, "ak47_mp")});
        // A new player in the slot starts with a clean sheet.
        StatusLine newcomer;
        newcomer.slot = Wolf.slot;
        // Called on SecondChance directly. The next Ak47 warning being 1 of 2 shows that the
        // weapon count was cleared as well.
        f.parts.registry.find<SecondChance>()->playerArrived(newcomer, true);
        f.parts.parser.handleBatch({hit(Rook, Wolf, "ak47_mp")});
        // Second Chance gives 1 of 2 in batch one, the Ak47 gives 2 of 2 in batch two, and the
        // Ak47 gives 1 of 2 after the newcomer.
        QCOMPARE(f.queued(),
                 (QStringList{to(Wolf, "msg say ^1Warning ^2big bad wolf, ^1Reason: ^2Second Chance is not allowed! "
                                       "[Warning ^1" "1 ^2of 2]"),
                              warned(Wolf, "Ak47", 2, 2), warned(Wolf, "Ak47", 1, 2)}));
        QCOMPARE(f.logged, (QStringList{"Warning big bad wolf [Slot 2] for Second Chance - [Warning 1 of 2]",
                                        warnLogged(Wolf, "Ak47", 2, 2), warnLogged(Wolf, "Ak47", 1, 2)}));
    }

    // The editor behind the Restrictions page: what it writes, what the rule then does.
    void editorWritesWholeValuesAndTheRuleFollows()
    {
        // Forbids items 0 and 2 through a three-entry value.
        Restricted f("1;0;1", 2, Public); // a short value, as an older file may hold
        RestrictionsEditor editor(f.parts.config, f.parts.settings, f.parts.log, f.parts.state);
        // Passes each applied change to the registry, which is how the rule sees new flags and
        // limits within this test.
        editor.setAppliedHandler([&] { f.parts.registry.settingsApplied(); });
        // The short value reads as items 0 and 2, with every other item allowed.
        QCOMPARE(editor.forbidden(), flagsOf({0, 2}));

        // Category 2 adds items 19 to 22 and keeps 0 and 2. The line is written whole, with all
        // ItemCount entries, between CRLFs.
        QVERIFY(editor.setCategoryForbidden(2, true)); // Shotguns
        QVERIFY(f.home.settings().contains("\r\nWeapons = " + flagsWith({0, 2, 19, 20, 21, 22}) + "\r\n"));
        // The in-memory flag list grows to the full length too.
        QCOMPARE(f.parts.config.WeaponFlags.size(), restricted::ItemCount);
        QVERIFY(editor.categoryForbidden(2));
        QVERIFY(!editor.categoryForbidden(0));

        editor.warnsTyped("x");   // no number: neither taken nor written
        // "x", "-1" and "1.5" are all refused, and the stored limit stays 2.
        editor.warnsTyped("-1");
        editor.warnsTyped("1.5");
        QVERIFY(f.home.settings().contains("\r\nWeapon Warns = 2\r\n"));
        QCOMPARE(f.parts.config.WeaponWarns, 2);
        // "0" is accepted and written.
        editor.warnsTyped("0");
        QVERIFY(f.home.settings().contains("\r\nWeapon Warns = 0\r\n"));
        // With no number, warnsLeft falls back to "0" and keeps 0 in the file; with "3" it returns
        // and writes 3.
        QCOMPARE(editor.warnsLeft("a"), "0");
        QVERIFY(f.home.settings().contains("\r\nWeapon Warns = 0\r\n"));
        QCOMPARE(editor.warnsLeft("3"), "3");
        QVERIFY(f.home.settings().contains("\r\nWeapon Warns = 3\r\n"));

        // The rule reads the new flags and limit at once.
        f.parts.parser.handleBatch({kill(Rook, Wolf, "spas_mp")});
        // The Spas kill, from the newly forbidden shotguns, gets warning 1 of 3, so both the new
        // flags and the new limit apply.
        QCOMPARE(f.queued(), QStringList{warned(Wolf, "Spas", 1, 3)});
        // Clearing every flag writes a full line of zeros.
        QVERIFY(editor.setForbidden({}));
        QVERIFY(f.home.settings().contains("\r\nWeapons = " + flagsWith({}) + "\r\n"));
        f.parts.parser.handleBatch({kill(Rook, Wolf, "spas_mp")});
        // The second Spas kill adds nothing, so the queue still holds only the first warning.
        QCOMPARE(f.queued(), QStringList{warned(Wolf, "Spas", 1, 3)});
    }

    void editorWritesNothingWhileTheSettingsHaveErrors()
    {
        Restricted f(flagsWith({}), 2, Public);
        const QByteArray before = f.home.settings();
        // With ConfigError set, the editor refuses to write.
        f.parts.state.ConfigError = true;
        RestrictionsEditor editor(f.parts.config, f.parts.settings, f.parts.log, f.parts.state);
        // setForbidden reports failure, warnsTyped writes nothing, and the file stays exactly as
        // before.
        QVERIFY(!editor.setForbidden(flagsOf({Ak47})));
        editor.warnsTyped("5");
        QCOMPARE(f.home.settings(), before);
        // The editor's own view of the forbidden items stays empty as well.
        QCOMPARE(editor.forbidden(), restricted::Flags{});
    }
};

// Generates main() without a GUI application. The moc include is needed because the test class is
// declared with Q_OBJECT in this .cpp.
QTEST_GUILESS_MAIN(TestWeaponRestrictions)
#include "tst_weaponrestrictions.moc"
