// Kicks, bans, warnings, private messages, group queries and group changes,
// typed in chat or chosen by the operator: every queued line in order with
// the player it is bound to, the server-log lines and the records.

#include "permissions/GroupAssignment.h"
#include "permissions/Moderation.h"

#include "ChatFixture.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

using namespace zentravo;
using namespace zentravo::test;

namespace {

// Fixture for the chat-command tests: each test builds its own, so the players' records and the
// log start fresh.
struct Moderated : ChatFixture {

    Moderated()
    {
        // Called before any record is made; the tests read server-log lines from `logged`
        // afterwards.
        logReports();
        // Every seated player starts with a record in the default group D, so every test starts
        // from 11=D, 44=D, 77=D until it changes a group.
        for (const Seat& seat : {Rook, Viper, Wolf})
            record(seat, QStringLiteral("D"));
    }
    // Writes the group straight into the stored record, found by the seat's GUID. The seat's
    // online slot keeps the Group it had, so tests that need both change them separately.
    void setGroup(const Seat& seat, const QString& group)
    {
        parts.database.setGroup(parts.database.findPlayerId(QString::fromLatin1(seat.guid)), group);
    }
    // "guid=group" of every record, by ID.
    QStringList records()
    {
        QStringList out;
        // The expectations read this order as Rook, Viper, Wolf, followed by any record added
        // later, such as 99.
        for (const PlayerRecord& r : parts.database.allRecords())
            out << r.guid + u'=' + r.group;
        return out;
    }
    // Dereferences the registry lookup unchecked; every fixture is expected to have a Moderation
    // part registered.
    Moderation& moderation() { return *parts.registry.find<Moderation>(); }
};

// Expected text of a queued line bound to a player: bound("banclient 1", Rook, Viper) gives
// "banclient 1 -> 1/11 by " followed by Viper's slot, the speaker's slot.
QString bound(const QString& text, const Seat& to, const Seat& by)
{
    return QStringLiteral("%1 -> %2/%3 by %4").arg(text).arg(to.slot).arg(QString::fromLatin1(to.guid)).arg(by.slot);
}

// Reply for a name that matches nobody, for a missing name, and for a setgroup with a player but
// no group.
const QString NotFound = QStringLiteral("Player not found");

} // namespace

class TestModeration : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each row is one chat line from Viper, whom chatActions makes an Admin, with the queued
    // lines, log lines and records expected afterwards.
    void chatActions_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("queued");
        QTest::addColumn<QStringList>("logged");
        // Records are listed as guid=group for Rook, Viper and Wolf in that order.
        QTest::addColumn<QStringList>("records"); // Rook, Viper, Wolf

        // Viper's record reads Admin here only because chatActions sets it before the line is
        // typed.
        const QStringList unchanged{"11=D", "44=Admin", "77=D"};
        // The public announcement is queued before clientkick, and both are bound to Rook with
        // Viper as the speaker; the kick text ends with a closing quote.
        QTest::newRow("kick with a reason, kick first")
            << "!kick rook Camping the flag"
            << QStringList{bound("say ^1Kicking player: ^2Rook ^1Reason: ^2Camping the flag", Rook, Viper),
                           bound("clientkick 1 Camping the flag\"", Rook, Viper)}
            << QStringList{"Viper kicked Rook [Slot 1] for Camping the flag"} << unchanged;
        // A number names the slot, here Wolf's 7. With no reason the announcement ends at "^2" and
        // the kick line is just the slot and a quote.
        QTest::newRow("kick by slot number, no reason")
            << "!kick 7"
            << QStringList{bound("say ^1Kicking player: ^2big bad wolf ^1Reason: ^2", Wolf, Viper), bound("clientkick 7 \"", Wolf, Viper)}
            << QStringList{"Viper kicked big bad wolf [Slot 7] for "} << unchanged;
        // The quote and semicolon vanish from both queued lines, giving "spam quit", while the
        // server log keeps the reason exactly as typed.
        QTest::newRow("kick: what could end the command is dropped from the reason")
            << "!kick rook spam\"; quit"
            << QStringList{bound("say ^1Kicking player: ^2Rook ^1Reason: ^2spam quit", Rook, Viper),
                           bound("clientkick 1 spam quit\"", Rook, Viper)}
            << QStringList{"Viper kicked Rook [Slot 1] for spam\"; quit"} << unchanged;
        QTest::newRow("kick: nobody by that name") << "!kick zed" << QStringList{tell(Viper, NotFound)} << QStringList{}
                                                    << unchanged;
        QTest::newRow("kick: no name at all") << "!kick" << QStringList{tell(Viper, NotFound)} << QStringList{} << unchanged;
        // "o" is part of both "Rook" and "big bad wolf" but not of "Viper". Nobody is kicked; the
        // speaker is told both upper-cased names with their slots.
        QTest::newRow("kick: several names hold the piece")
            << "!kick o" << QStringList{tell(Viper, "^1Multiple users found: ^2ROOK[1], BIG BAD WOLF[7]")}
            << QStringList{} << unchanged;
        // The reason text is taken whole, so "2 hours" is just a reason here.
        QTest::newRow("temporary ban")
            << "!tban wolf 2 hours"
            << QStringList{bound("say ^1Temp Banning player: ^2big bad wolf ^1Reason: ^22 hours", Wolf, Viper),
                           bound("tempbanclient 7 2 hours\"", Wolf, Viper)}
            << QStringList{"Viper tempbanned big bad wolf [Slot 7] for 2 hours"} << unchanged;
        // Besides the server line, Rook's stored group becomes Banned. banclient carries no
        // reason, unlike kick and tempban.
        QTest::newRow("ban: the record is banned too")
            << "!ban rook aimbot"
            << QStringList{bound("say ^1Banning player: ^2Rook ^1Reason: ^2aimbot", Rook, Viper), bound("banclient 1", Rook, Viper)}
            << QStringList{"Viper banned Rook [Slot 1] for aimbot"} << QStringList{"11=Banned", "44=Admin", "77=D"};
        // The confirmation to the speaker is queued ahead of the warning to Wolf's slot.
        QTest::newRow("warn: the speaker is told first")
            << "!warn wolf Language"
            << QStringList{tell(Viper, "Warn sent to player"), bound("tell 7 ^1You have been warned for: ^2Language", Wolf, Viper)}
            << QStringList{"Viper warned big bad wolf [Slot 7] for Language"} << unchanged;
        // A private message is queued for the target only and writes nothing to the log.
        QTest::newRow("private message")
            << "!pm wolf Meet at B" << QStringList{bound("tell 7 ^1PM from Viper: ^2Meet at B", Wolf, Viper)}
            << QStringList{} << unchanged;
        // Rook's record holds D, which is shown as the default group named Member.
        QTest::newRow("group query, told privately by the shipped choice")
            << "!admincheck rook" << QStringList{tell(Viper, "^2Rook is in the default group: ^1Member")} << QStringList{}
            << unchanged;
        // The command name matches regardless of case, and "vip" is a piece of Viper's name, so
        // Viper asks about himself.
        QTest::newRow("group query through the alias")
            << "!CheckAdmin vip" << QStringList{tell(Viper, "^2Viper is in the group: ^1Admin")} << QStringList{}
            << unchanged;
    }
    void chatActions()
    {
        // Each QFETCH variable takes the name of its column and must match its declared type.
        QFETCH(QString, message);
        QFETCH(QStringList, queued);
        QFETCH(QStringList, logged);
        QFETCH(QStringList, records);
        Moderated f;
        // The seventh field of PM Settings is set to 1 here. With it, the group query is answered
        // by a tell; without it (groupQueryAnnouncedPublicly) it is said to everybody.
        f.home.setLine("PM Settings", "PM Settings = 0;0;0;0;0;0;1;0;0;0;0;0");
        // The settings must load again after the line is replaced, or the tests below would run on
        // the old values.
        QVERIFY(f.loadSettings());
        // Viper needs a group allowed to use every command in the table; Admin is enough for
        // these.
        f.setGroup(Viper, QStringLiteral("Admin"));
        // batch returns each queued line in the form bound() builds, so the whole order is
        // compared.
        QCOMPARE(f.batch({f.chatLine(Viper, message)}), queued);
        QCOMPARE(f.logged, logged);
        QCOMPARE(f.records(), records);
    }

    // Public group query: said to everybody though one player asked.
    void groupQueryAnnouncedPublicly()
    {
        // No PM Settings line is written here, unlike chatActions, and the same query is answered
        // with said().
        Moderated f;
        f.setGroup(Viper, QStringLiteral("Admin"));
        QCOMPARE(f.batch({f.chatLine(Viper, "!admincheck wolf")}),
                 QStringList{said(Viper, "^2big bad wolf is in the default group: ^1Member")});
    }

    // The kick reply has no colour prefix, while warn and pm prefix "^1"; the rows pin down each.
    void nobodyOnline_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("reply");
        QTest::newRow("kick") << "!kick rook" << "Player not found";
        QTest::newRow("warn") << "!warn rook" << "^1Player not found";
        QTest::newRow("private message") << "!pm rook hi" << "^1Player not found";
    }
    void nobodyOnline()
    {
        QFETCH(QString, message);
        QFETCH(QString, reply);
        Moderated f;
        f.setGroup(Viper, QStringLiteral("Admin"));
        // Only the count is set to zero; the seats stay filled. The "not found" reply therefore
        // comes from the count, not from an empty slot table.
        f.parts.slots.OnlinePlayerCount = 0;
        QCOMPARE(f.batch({f.chatLine(Viper, message)}), QStringList{tell(Viper, reply)});
    }

    void setGroup_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("queued");
        // Viper's record holds "0", the stored form of Owner, set by setGroup before the line is
        // typed.
        QTest::addColumn<QStringList>("records"); // Rook, Viper (the Owner), Wolf
        QTest::addColumn<QString>("wolfOnline");  // the group his slot shows afterwards
        QTest::addColumn<QStringList>("logged");

        // Viper's record is "0", not Admin as in chatActions, so every row may change any group.
        const QStringList unchanged{"11=D", "44=0", "77=D"};
        // The lower-case group name still matches Moderator. The change is said publicly and
        // logged, and Wolf's slot shows the new group.
        QTest::newRow("by name, any case")
            << "!setgroup wolf moderator" << QStringList{said(Viper, "^2big bad wolf was set to the group: ^1Moderator")}
            << QStringList{"11=D", "44=0", "77=Moderator"} << "Moderator"
            << QStringList{"big bad wolf was set to the level: Moderator"};
        // A number names both the slot (7) and the group level (1, Admin).
        QTest::newRow("by number") << "!setgroup 7 1" << QStringList{said(Viper, "^2big bad wolf was set to the group: ^1Admin")}
                                   << QStringList{"11=D", "44=0", "77=Admin"} << "Admin"
                                   << QStringList{"big bad wolf was set to the level: Admin"};
        // Choosing Member stores D, so the records do not change. The slot still shows Member and
        // the change is still announced and logged.
        QTest::newRow("the default group is stored as D")
            << "!setgroup rook Member" << QStringList{said(Viper, "^2Rook was set to the default group: ^1Member")}
            << unchanged << "Member" << QStringList{"Rook was set to the level: Member"};
        // Owner is stored as "0" in the record but shown by name in the slot and the messages.
        QTest::newRow("owner, always announced") << "!setgroup wolf 0" << QStringList{said(Viper, "^2big bad wolf was set to the group: ^1Owner")}
                                                 << QStringList{"11=D", "44=0", "77=0"} << "Owner"
                                                 << QStringList{"big bad wolf was set to the level: Owner"};
        // Setting Banned through setgroup touches only the record: nothing is queued or logged,
        // and Wolf's slot keeps Member.
        QTest::newRow("banned: only the record") << "!setgroup wolf BANNED" << QStringList{}
                                                 << QStringList{"11=D", "44=0", "77=Banned"} << "Member" << QStringList{};
        // Level 12 matches no group, so the speaker gets the usage line and the group list, split
        // over two tells.
        QTest::newRow("no such group: usage and the groups")
            << "!setgroup wolf 12"
            << QStringList{tell(Viper, "To setgroup use: ^2!setgroup <player> <group name or level>"),
                           tell(Viper, " ^1Groups:^2 ^2Owner, ^2Admin, ^2Moderator,"), tell(Viper, " ^2Member")}
            << unchanged << "Member" << QStringList{};
        // Without a group the reply is the same NotFound text used for unknown players.
        QTest::newRow("a player but no group") << "!setgroup wolf" << QStringList{tell(Viper, NotFound)} << unchanged
                                               << "Member" << QStringList{};
    }
    void setGroup()
    {
        QFETCH(QString, message);
        QFETCH(QStringList, queued);
        QFETCH(QStringList, records);
        QFETCH(QString, wolfOnline);
        QFETCH(QStringList, logged);
        Moderated f;
        // Viper is made Owner so that no row is refused on rank.
        f.setGroup(Viper, QStringLiteral("0"));
        QCOMPARE(f.batch({f.chatLine(Viper, message)}), queued);
        QCOMPARE(f.records(), records);
        // Checks the slot table itself; the records alone would not show whether the online player
        // changed.
        QCOMPARE(f.parts.slots[Wolf.slot].Group, wolfOnline);
        QCOMPARE(f.logged, logged);
    }

    // Owners are moderated and made by Owners only; banning by group needs
    // the ban command.
    void rankProtection_data()
    {
        // Both columns hold stored groups: "0" is Owner, "D" the default group.
        QTest::addColumn<QString>("speaker"); // Viper's record
        QTest::addColumn<QString>("rook");    // Rook's record
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("refused");
        QTest::newRow("admin kicks an owner") << "Admin" << "0" << "!kick rook" << true;
        QTest::newRow("admin bans an owner") << "Admin" << "0" << "!ban rook" << true;
        QTest::newRow("admin warns an owner") << "Admin" << "0" << "!warn rook" << true;
        QTest::newRow("admin temp-bans an owner") << "Admin" << "0" << "!tban rook" << true;
        // Moving an owner down is refused as well, not only acting on one.
        QTest::newRow("admin moves an owner") << "Admin" << "0" << "!setgroup rook member" << true;
        // Making someone an owner is refused whether the group is named or given by number.
        QTest::newRow("admin makes an owner by name") << "Admin" << "D" << "!setgroup rook owner" << true;
        QTest::newRow("admin makes an owner by number") << "Admin" << "D" << "!setgroup rook 0" << true;
        QTest::newRow("owner kicks an owner") << "0" << "0" << "!kick rook" << false;
        QTest::newRow("owner makes an owner") << "0" << "D" << "!setgroup rook owner" << false;
        // A control row: nothing about owners is involved, so the reply must not be the refusal.
        QTest::newRow("admin kicks a member") << "Admin" << "D" << "!kick rook" << false;
    }
    void rankProtection()
    {
        QFETCH(QString, speaker);
        QFETCH(QString, rook);
        QFETCH(QString, message);
        QFETCH(bool, refused);
        Moderated f;
        f.setGroup(Viper, speaker);
        f.setGroup(Rook, rook);
        const QStringList before = f.records();
        const QStringList queued = f.batch({f.chatLine(Viper, message)});
        // A refusal is exactly one tell with the owner-only reply, with no record changed and
        // nothing logged.
        if (refused) {
            QCOMPARE(queued, QStringList{tell(Viper, GroupAssignment::OwnerOnlyReply)});
            QCOMPARE(f.records(), before);
            QCOMPARE(f.logged, QStringList{});
        } else {
            // Allowed rows only check that something was queued and the first line is not the
            // refusal; the failure message prints the whole queue.
            QVERIFY2(!queued.isEmpty() && !queued.first().contains(GroupAssignment::OwnerOnlyReply), qPrintable(queued.join('\n')));
        }
    }

    // A group that may set groups but not ban cannot ban by setting the group.
    void banningByGroupNeedsTheBanCommand()
    {
        Moderated f;
        // Level2 is rewritten to list only SETGROUP, and Viper is put in Moderator. The first
        // command shows that this is not enough to ban through setgroup.
        f.home.setLine("Level2", "Level2 = ;SETGROUP");
        QVERIFY(f.loadSettings());
        f.setGroup(Viper, QStringLiteral("Moderator"));
        QCOMPARE(f.batch({f.chatLine(Viper, "!setgroup wolf banned")}),
                 QStringList{tell(Viper, "^2That command does not exist or cannot be found")});
        // Wolf's record is still D after the refused attempt.
        QCOMPARE(f.records(), (QStringList{"11=D", "44=Moderator", "77=D"}));
        // The same command with an ordinary group succeeds, so the refusal came from the ban, not
        // from SETGROUP itself.
        QCOMPARE(f.batch({f.chatLine(Viper, "!setgroup wolf member")}),
                 QStringList{said(Viper, "^2big bad wolf was set to the default group: ^1Member")});
    }

    // A newcomer who copies an admin's name in a lower slot: the command that
    // names the admin's slot acts on the admin, and the one naming the
    // impostor's slot on the impostor, never the other way round.
    void namesakeInALowerSlot()
    {
        // Viper is Owner, so the rank checks allow both commands below.
        Moderated f;
        f.setGroup(Viper, QStringLiteral("0"));
        const Seat admin{9, "99", "Rook", "Admin"};
        // A second player named Rook is seated in slot 9 with GUID 99 and an Admin record, while
        // the first Rook (slot 1, "11") keeps D.
        f.sit(admin);
        f.record(admin, QStringLiteral("Admin")); // the impostor Rook (slot 1, "11") is a default member
        // The number 9 picks the slot, so the record for 99 changes even though the name matches
        // two players.
        QCOMPARE(f.batch({f.chatLine(Viper, "!setgroup 9 Moderator")}),
                 QStringList{said(Viper, "^2Rook was set to the group: ^1Moderator")});
        QCOMPARE(f.records(), (QStringList{"11=D", "44=0", "77=D", "99=Moderator"}));
        // Slot 1 still shows Member, so nothing reached the namesake.
        QCOMPARE(f.parts.slots[1].Group, QStringLiteral("Member"));
        QCOMPARE(f.parts.slots[9].Group, QStringLiteral("Moderator"));

        // Naming slot 1 bans record 11 only; record 99 keeps Moderator.
        const QStringList ban = f.batch({f.chatLine(Viper, "!ban 1 impostor")});
        QCOMPARE(ban, (QStringList{bound("say ^1Banning player: ^2Rook ^1Reason: ^2impostor", Rook, Viper), bound("banclient 1", Rook, Viper)}));
        QCOMPARE(f.records(), (QStringList{"11=Banned", "44=0", "77=D", "99=Moderator"}));
    }

    // A ban the database did not take is reported and not announced; the
    // server still removes the player.
    void banNotWrittenIsNotAnnounced()
    {
        Moderated f;
        f.setGroup(Viper, QStringLiteral("Admin"));
        {
            // Another program's rule on the table: group changes are refused.
            QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
            other.setDatabaseName(f.home.path() + QStringLiteral("/Data/playerdb.sqlite"));
            QVERIFY(other.open());
            // The trigger aborts every UPDATE on playerdb, so the ban's group change cannot be
            // written.
            QVERIFY(QSqlQuery(other).exec(QStringLiteral("CREATE TRIGGER frozen BEFORE UPDATE ON playerdb "
                                                         "BEGIN SELECT RAISE(ABORT, 'frozen'); END")));
            // The handle is closed and goes out of scope before removeDatabase, which Qt expects
            // when a connection is removed.
            other.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("other"));
        f.clock.advance(1000);
        // Only the server line is queued; the announcement that normally precedes it is missing
        // because the record could not be written.
        QCOMPARE(f.batch({f.chatLine(Viper, "!ban rook aimbot")}), QStringList{bound("banclient 1", Rook, Viper)});
        // The failure is reported in the log; the message on failure prints the whole log.
        QVERIFY2(f.logged.contains("The group of Rook could not be saved in the player database"), qPrintable(f.logged.join('\n')));
    }

    // A ban the database could not take is stored on a later tick: on the
    // record once the database is back, or as a new record for a GUID that
    // had none.
    void heldBanStoredLater_data()
    {
        // `away` hides the database file so the first write cannot happen; otherwise the write has
        // no record to update because the GUID is new.
        QTest::addColumn<bool>("away");
        QTest::addColumn<QString>("guid");
        QTest::addColumn<QStringList>("records");
        // Expected records here are guid=name=group, since a new record must also carry the
        // player's name.
        QTest::newRow("database away") << true << "11" << QStringList{"11=Rook=Banned", "44=Viper=D", "77=big bad wolf=D"};
        QTest::newRow("no record yet") << false << "555"
                                       << QStringList{"11=Rook=D", "44=Viper=D", "77=big bad wolf=D", "555=Newbie=Banned"};
    }
    void heldBanStoredLater()
    {
        QFETCH(bool, away);
        QFETCH(QString, guid);
        QFETCH(QStringList, records);
        Moderated f;
        const QString path = f.home.path() + QStringLiteral("/Data/playerdb.sqlite");
        if (away)
            QVERIFY(QFile::rename(path, path + QStringLiteral(".away")));
        GroupAssignment& assignment = *f.parts.registry.find<GroupAssignment>();
        const QString name = guid == u"11" ? QStringLiteral("Rook") : QStringLiteral("Newbie");
        // The ban must not complete now; any outcome other than Done leaves it waiting for a later
        // tick.
        QVERIFY(assignment.assignGuid(guid, {QStringLiteral("Banned"), name, std::nullopt, PlayerRef{1, guid}})
                != GroupAssignment::Outcome::Done);
        f.clock.advance(1000);
        // In the "no record yet" row this tick stores the new Banned record for 555; in the "away"
        // row the file is still gone.
        f.parts.registry.scheduleTick();
        if (away) {
            // The file is back, and the extra ten seconds pass before the next tick so that the
            // database is opened again.
            QVERIFY(QFile::rename(path + QStringLiteral(".away"), path));
            f.clock.advance(10'000); // the pause before the database is opened again
            f.parts.registry.scheduleTick();
        }
        // One more tick must not write the ban again; the log count below checks that the saved
        // message appears exactly once.
        f.parts.registry.scheduleTick(); // nothing twice
        QStringList stored;
        for (const PlayerRecord& r : f.parts.database.allRecords())
            stored << QStringList{r.guid, r.userName, r.group}.join(u'=');
        QCOMPARE(stored, records);
        // The message is looked up by the name given to assignGuid, so both rows use the same
        // check.
        QVERIFY2(f.logged.count(QStringLiteral("The ban of %1 is now saved in the player database").arg(name)) == 1,
                 qPrintable(f.logged.join(u'\n')));
    }

    void operatorActions_data()
    {
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QStringList>("queued");
        QTest::addColumn<QStringList>("logged");
        QTest::addColumn<QString>("rook"); // his record afterwards

        // Operator lines are bound to Rook as "1/11" with no "by" part, since no player spoke.
        auto op = [](const QString& text) { return text + QStringLiteral(" -> 1/11"); };
        QTest::newRow("warn with a reason") << int(ModerationAction::Warn) << "Camping"
            << QStringList{op("tell 1 ^1PM: You have been warned by an admin for: ^2Camping")}
            << QStringList{"Player: Rook was warned for Camping"} << "D";
        QTest::newRow("warn without") << int(ModerationAction::Warn) << ""
            << QStringList{op("tell 1 ^1PM: You have been warned by an admin!")} << QStringList{"Player: Rook was warned"} << "D";
        // Quotes are stripped from the reason both in the queued line and in the log line, whereas
        // the chat kick logs the raw reason.
        QTest::newRow("kick with a reason") << int(ModerationAction::Kick) << "Spam \"x\""
            << QStringList{op("clientkick 1 Spam x\"")} << QStringList{"Player: Rook was kicked for Spam x"} << "D";
        // With no reason the kick line ends after the slot, without the closing quote added when a
        // reason is present.
        QTest::newRow("kick without") << int(ModerationAction::Kick) << ""
            << QStringList{op("clientkick 1")} << QStringList{"Player: Rook was kicked"} << "D";
        QTest::newRow("temporary ban") << int(ModerationAction::TempBan) << "Spam"
            << QStringList{op("tempbanclient 1 Spam\"")} << QStringList{"Player: Rook was tempbanned for Spam"} << "D";
        // Only the ban changes the record; the other rows leave Rook at D.
        QTest::newRow("ban: the record too") << int(ModerationAction::Ban) << ""
            << QStringList{op("banclient 1")} << QStringList{"Player: Rook was banned"} << "Banned";
    }
    void operatorActions()
    {
        QFETCH(int, action);
        QFETCH(QString, reason);
        QFETCH(QStringList, queued);
        QFETCH(QStringList, logged);
        QFETCH(QString, rook);
        Moderated f;
        // The target is given as slot and GUID; true means the action was carried out.
        QVERIFY(f.moderation().operatorAction(ModerationAction(action), {Rook.slot, "11"}, "Rook", reason));
        QCOMPARE(f.queued(), queued);
        QCOMPARE(f.logged, logged);
        // Only Rook's record is checked, as the first one in ID order.
        QCOMPARE(f.records().first(), "11=" + rook);
    }

    // From the player log: a ban for a player who is away, and its lifting,
    // which tells the server first and never lets the name end the command.
    void offlineBanAndUnban()
    {
        Moderated f;
        // Wolf is found by GUID; his slot plays no part in the offline actions.
        const int wolf = f.parts.database.findPlayerId(QStringLiteral("77"));
        GroupAssignment& groups = *f.parts.registry.find<GroupAssignment>();
        // Unbanning a player who is not banned returns NoRecord and changes nothing.
        QCOMPARE(groups.unban(wolf, QStringLiteral("Member")), GroupAssignment::Outcome::NoRecord); // not banned
        // The offline ban writes only the record; the queue stays empty until the unban.
        QCOMPARE(groups.offlineBan(wolf), GroupAssignment::Outcome::Done);
        QCOMPARE(f.records(), (QStringList{"11=D", "44=D", "77=Banned"}));
        // Banned is not accepted as the group to unban into, so the record stays Banned.
        QCOMPARE(groups.unban(wolf, QStringLiteral("banned")), GroupAssignment::Outcome::UnknownGroup);
        // The group name matches regardless of case, and the record takes the group's stored name.
        QCOMPARE(groups.unban(wolf, QStringLiteral("moderator")), GroupAssignment::Outcome::Done);
        QCOMPARE(f.records(), (QStringList{"11=D", "44=D", "77=Moderator"}));
        // The unban is the only queued line, not bound to any slot, with the name in quotes.
        QCOMPARE(f.queued(), QStringList{"unbanuser \"big bad wolf\""});
        QCOMPARE(f.logged, (QStringList{"Offline ban issued for: big bad wolf", "big bad wolf was unbanned from the server",
                                        "big bad wolf was set to the level: Moderator"}));

        // A name with quotes, a semicolon and CR LF, stored directly as Banned.
        f.parts.database.addPlayer(QStringLiteral("a\";quit\r\n\"b"), QStringLiteral("88"), QStringLiteral("Banned"));
        QCOMPARE(groups.unban(f.parts.database.findPlayerId(QStringLiteral("88")), QStringLiteral("Member")),
                 GroupAssignment::Outcome::Done);
        // Quotes, semicolon and line breaks are removed from the name inside the quoted argument,
        // leaving "aquitb".
        QCOMPARE(f.queued().last(), QStringLiteral("unbanuser \"aquitb\""));
    }

    // The player the operator chose has left and another took the slot:
    // nothing reaches the newcomer; a ban still bans the chosen player's record.
    void operatorTargetLeft()
    {
        Moderated f;
        // Slot 1 now has another GUID, as if Rook left and someone else sat down.
        f.parts.slots[Rook.slot].Guid = QStringLiteral("12345");
        // A kick aimed at "11" is refused and queues nothing for the newcomer.
        QVERIFY(!f.moderation().operatorAction(ModerationAction::Kick, {Rook.slot, "11"}, "Rook", "x"));
        QCOMPARE(f.queued(), QStringList{});
        // The ban still succeeds: the record of 11 is banned and banclient is queued bound to
        // 1/11.
        QVERIFY(f.moderation().operatorAction(ModerationAction::Ban, {Rook.slot, "11"}, "Rook", ""));
        QCOMPARE(f.queued(), QStringList{"banclient 1 -> 1/11"});
        QCOMPARE(f.records().first(), QStringLiteral("11=Banned"));
    }
};

// Runs the tests with a QCoreApplication, so no window system is needed.
QTEST_GUILESS_MAIN(TestModeration)
#include "tst_moderation.moc"
