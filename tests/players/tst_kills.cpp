// Kill lines as players see them: readable weapon names, the last-kill reply
// (only to the player it is about), and the chat view's kill feed.

#include "core/WeaponNames.h"

#include "ChatFixture.h"

#include <QTest>

using namespace zentravo;
using namespace zentravo::test;

namespace {

// Builds one kill log line with the victim on axis and the attacker on allies, and fixed damage,
// means and hit location. The tests pass an empty attacker GUID, slot "-1", an empty name and
// weapon "none" for a death with no killer.
QString killLine(int stamp, const Seat& victim, const QString& attacker, const QString& attackerSlot,
                 const QString& attackerName, const QString& weapon)
{
    // The last .arg takes five strings at once and fills %4 to %8 in order; the victim's GUID and
    // name are Latin-1 bytes.
    return QStringLiteral("%1 K;%2;%3;axis;%4;%5;%6;allies;%7;%8;100;MOD_RIFLE_BULLET;head")
        .arg(stamp)
        .arg(QString::fromLatin1(victim.guid))
        .arg(victim.slot)
        .arg(QString::fromLatin1(victim.name), attacker, attackerSlot, attackerName, weapon);
}

} // namespace

class TestKills : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void weaponNames_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("shown");
        // The rows pin the naming: the trailing _mp goes, the base gets a capital first letter,
        // and each attachment piece adds a bracketed word in the order written.
        QTest::newRow("plain") << "ak47_mp" << "Ak47";
        QTest::newRow("attachments in their order") << "ak47_gl_extclip_mp" << "Ak47 (Grenade Launcher) (Extended Mags)";
        QTest::newRow("rapid fire before the rest") << "mp5k_rf_silencer_mp" << "Mp5k (Rapid Fire) (Silencer)";
        // A base can be replaced outright, as rottweil72 is shown as Olympia.
        QTest::newRow("olympia") << "rottweil72_mp" << "Olympia";
        QTest::newRow("flamethrower has no underscore") << "aug_ft_mp" << "Aug  (Flamethrower)";
        QTest::newRow("dual wield") << "python_dw_mp" << "Python (Dual Wield)";
        QTest::newRow("grenade") << "frag_grenade_mp" << "Frag grenade";
        QTest::newRow("upgraded sights and IR") << "l96a1_upgradesight_ir_mp" << "L96a1 (Upgraded Sights) (IR Scope)";
        // Empty input gives empty text.
        QTest::newRow("empty") << "" << "";
    }
    void weaponNames()
    {
        QFETCH(QString, field);
        QFETCH(QString, shown);
        QCOMPARE(killWeaponName(field), shown);
    }

    // Told to the victim who asks; a newcomer in his slot, a quit or a new
    // map forget it.
    void lastKill()
    {
        ChatFixture f;
        // Both players are registered in group D before any of their chat is handled.
        f.record(Viper, QStringLiteral("D"));
        f.record(Rook, QStringLiteral("D"));
        const QString byRook = QStringLiteral("^1You were last killed by ^2Rook ^1with a ^2Ak47 (Grenade Launcher)");
        // Before any kill line, the reply asks the player to retry rather than naming anyone.
        QCOMPARE(f.batch({f.chatLine(Viper, "!lastkill")}),
                 QStringList{tell(Viper, "Last kill is unknown, try again in a few seconds")});
        QCOMPARE(f.batch({killLine(1765432200, Viper, "11", "1", "Rook", "ak47_gl_mp"), f.chatLine(Viper, "!lastkill")}),
                 QStringList{tell(Viper, byRook)});
        // A death with an empty attacker is worded to the victim as a suicide.
        QCOMPARE(f.batch({killLine(1765432201, Rook, "", "-1", "", "none"), f.chatLine(Rook, "!lastkill")}),
                 QStringList{tell(Rook, "^1You killed yourself last time")});

        // Someone else in Viper's slot asks: not his.
        const Seat newcomer{Viper.slot, "4444", "Newbie", "Member"};
        // The newcomer holds Viper's slot with another GUID, so the kill stored for that slot is
        // not told to him.
        f.record(newcomer, QStringLiteral("D"));
        QCOMPARE(f.batch({f.chatLine(newcomer, "!lastkill")}),
                 QStringList{tell(newcomer, "Last kill is unknown, try again in a few seconds")});
        // A quit forgets.
        QCOMPARE(f.batch({QStringLiteral("1765432300 Q;11;1;Rook"), f.chatLine(Rook, "!lastkill")}),
                 QStringList{tell(Rook, "Last kill is unknown, try again in a few seconds")});
    }

    void killFeedInTheChatView()
    {
        ChatFixture f;
        // Both lines go straight to the parser, bypassing chat; the attacker's clan tag stays in
        // the name, and rottweil72 appears as Olympia.
        f.parts.parser.handleBatch({killLine(1765432200, Viper, "11", "1", "[AB]Rook", "rottweil72_mp"),
                                    killLine(1765432201, Wolf, "", "-1", "", "none")});
        QStringList shown;
        for (const LogLine& line : f.parts.log.chatView().lines())
            shown << line.text() + u'|' + QString::number(line.segments.first().colour);
        // The time shown is the stamp's time of day: 1765432200 is 21000 seconds past a multiple
        // of 86400, which gives 05:50:00.
        QCOMPARE(shown, (QStringList{"05:50:00: [AB]Rook killed Viper with Olympia|8421504",
                                     "05:50:01: the world killed big bad wolf|8421504"}));
    }
};

QTEST_GUILESS_MAIN(TestKills)
#include "tst_kills.moc"
