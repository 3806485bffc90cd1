// The online list's menu as the operator uses it: the reason question, the
// lines queued (with whom each is bound to), the server-log lines and the
// player records, for warn, kick, temporary ban, ban and the group menu.

#include "core/ConsolePrompts.h"
#include "engine/EngineParts.h"
#include "permissions/GroupAssignment.h"
#include "permissions/Moderation.h"
#include "permissions/OperatorModeration.h"

#include "WiredParts.h"

#include <QTest>

#include <cstdio>

using namespace zentravo;
using namespace zentravo::test;

namespace {

using Choice = OperatorModeration::GroupChoice;
using Answer = std::optional<QString>;

// This file's own seat: the Group text is what the online list shows, not the stored record, which
// the fixture sets to D for everyone.
struct Seat {
    int slot;
    QString guid;
    QString name;
    QString group; // the list's Group cell
};
const Seat Rook{1, QStringLiteral("11"), QStringLiteral("Rook"), QStringLiteral("Admin")};
const Seat Viper{4, QStringLiteral("44"), QStringLiteral("Viper"), QStringLiteral("Member")};
// Griefer shares Viper's slot 4 with a different GUID, so seating him stands for the slot changing
// hands.
const Seat Griefer{4, QStringLiteral("99"), QStringLiteral("Griefer"), QStringLiteral("Member")};

// The menu is a member initializer, so it is built before the constructor body opens the database
// and loads settings; it holds references to the parts and to the scripted prompts.
struct Fixture : WiredParts {
    OperatorModeration menu{parts.slots,
                            parts.online,
                            parts.groups,
                            parts.reasons,
                            prompts,
                            *parts.registry.find<Moderation>(),
                            *parts.registry.find<GroupAssignment>()};
    // Filled by the log connection below, in the order the lines are reported.
    QStringList logged; // the server log, without time stamps

    Fixture()
    {
        // The database must be open before the players are added below.
        parts.database.open(QStringLiteral("Data\\playerdb.sqlite"), home.path());
        // A failed settings load aborts the whole run, since no test could mean anything without
        // the groups and reasons.
        if (!loadSettings())
            qFatal("settings did not load");
        // The reasons offered in the dialog come from the configured list; Offered below is what
        // that list is expected to hold.
        parts.reasons.setList(parts.config.ReasonsList); // as the engine's settings load does
        // The rows must exist before sit() writes cells into them.
        parts.online.createRows(parts.config.MaxClients);
        // Griefer has a record from the start, though he is not seated until a test calls
        // sit(Griefer).
        for (const Seat& seat : {Rook, Viper, Griefer})
            parts.database.addPlayer(seat.name, seat.guid, QStringLiteral("D"));
        // Only Rook and Viper are listed, so slot 9 is free in noPlayer.
        sit(Rook);
        sit(Viper);
        // Each reported line is cut by the length of the current stamp, which assumes every line
        // begins with a stamp of that length.
        QObject::connect(&parts.log, &ActivityLog::reported, &parts.log,
                         [this](const QString& line) { logged << line.mid(parts.log.stamp().size()); });
    }
    // What a status poll leaves behind for a listed player.
    void sit(const Seat& seat)
    {
        // Both the slot table and the three list cells are written, since the menu reads the list
        // and the actions check the slot.
        PlayerSlot& s = parts.slots[seat.slot];
        s.Name = seat.name;
        s.Guid = seat.guid;
        s.Group = seat.group;
        s.StatusSlot = seat.slot;
        parts.online.setCell(seat.slot, OnlineList::Username, seat.name);
        parts.online.setCell(seat.slot, OnlineList::Guid, seat.guid);
        parts.online.setCell(seat.slot, OnlineList::Group, seat.group);
    }
    // Every queued line: "text -> slot/guid" when bound to a player.
    QStringList queued() const
    {
        QStringList out;
        for (const QueuedCommand& command : parts.queue.commands()) {
            QString text = command.text;
            // Lines without a target, such as an unban, get no arrow.
            if (command.target)
                text += QStringLiteral(" -> %1/%2").arg(command.target->slot).arg(command.target->guid);
            out << text;
        }
        return out;
    }
    // Each player's stored group, in the order Rook, Viper, Griefer.
    QStringList records()
    {
        QStringList out;
        for (const Seat& seat : {Rook, Viper, Griefer})
            out << parts.database.groupOf(parts.database.findPlayerId(seat.guid)).value_or(QStringLiteral("<none>"));
        return out;
    }
    // One scripted reply for the next question: an empty optional cancels or answers No, and an
    // empty string confirms with no reason.
    void answer(const Answer& reply) { prompts.reasonAnswers = {reply}; }
};

// All three records are D, as the fixture creates them.
const QStringList Untouched{QStringLiteral("D"), QStringLiteral("D"), QStringLiteral("D")};
const QStringList Offered{QStringLiteral("Camping"), QStringLiteral("Spawn killing"), QStringLiteral("Bad language"),
                          QStringLiteral("Cheating")};

} // namespace

// QFETCH and addColumn need these types registered with the meta-type system.
Q_DECLARE_METATYPE(ModerationAction)
Q_DECLARE_METATYPE(Answer)

class TestOperatorModeration : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The question each entry asks, word for word.
    void questions_data()
    {
        // Warn, kick and tempban offer the reasons and accept typed text; ban only asks Yes or No.
        QTest::addColumn<ModerationAction>("action");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("reasons");
        QTest::addColumn<bool>("showReasons");
        QTest::newRow("warn") << ModerationAction::Warn << "Warn Player: Viper"
                              << "Select or enter an optional reason for warning player: Viper" << Offered << true;
        QTest::newRow("kick") << ModerationAction::Kick << "Kick Player: Viper"
                              << "Select or enter an optional reason for kicking player: Viper" << Offered << true;
        QTest::newRow("tempban") << ModerationAction::TempBan << "Tempban Player: Viper"
                                 << "Select or enter an optional reason for tempbanning player: Viper" << Offered << true;
        QTest::newRow("ban: Yes or No, no reasons") << ModerationAction::Ban << "Ban Player: Viper"
                                                    << "Are you sure you want to ban this player?" << QStringList{} << false;
    }
    void questions()
    {
        QFETCH(ModerationAction, action);
        QFETCH(QString, title);
        QFETCH(QString, text);
        QFETCH(QStringList, reasons);
        QFETCH(bool, showReasons);
        Fixture f;
        // No answer is scripted, so only the question is checked, not what follows it.
        f.menu.requestAction(action, Viper.slot);
        // Exactly one question per request.
        QCOMPARE(f.prompts.reasonsAsked.size(), 1);
        const ReasonRequest& asked = f.prompts.reasonsAsked.first();
        QCOMPARE(asked.title, title);
        QCOMPARE(asked.text, text);
        QCOMPARE(asked.reasons, reasons);
        QCOMPARE(asked.showReasons, showReasons);
    }

    void actions_data()
    {
        QTest::addColumn<ModerationAction>("action");
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<QStringList>("queue");
        QTest::addColumn<QStringList>("log");
        QTest::addColumn<QStringList>("records");

        // An empty string is an answer with no reason, or Yes for a ban; Answer() below is a
        // cancel.
        const Answer none = QString();
        const Answer camping = QStringLiteral("Camping");
        // Every line is bound to Viper as 4/44, so the queue can check the slot still holds him.
        QTest::newRow("warn for a reason")
            << ModerationAction::Warn << camping
            << QStringList{"tell 4 ^1PM: You have been warned by an admin for: ^2Camping -> 4/44"}
            << QStringList{"Player: Viper was warned for Camping"} << Untouched;
        QTest::newRow("warn, no reason")
            << ModerationAction::Warn << none << QStringList{"tell 4 ^1PM: You have been warned by an admin! -> 4/44"}
            << QStringList{"Player: Viper was warned"} << Untouched;
        // A reason gets a closing quote after it; without one the line ends at the slot.
        QTest::newRow("kick for a reason") << ModerationAction::Kick << camping << QStringList{"clientkick 4 Camping\" -> 4/44"}
                                           << QStringList{"Player: Viper was kicked for Camping"} << Untouched;
        QTest::newRow("kick, no reason") << ModerationAction::Kick << none << QStringList{"clientkick 4 -> 4/44"}
                                         << QStringList{"Player: Viper was kicked"} << Untouched;
        QTest::newRow("tempban for a reason")
            << ModerationAction::TempBan << camping << QStringList{"tempbanclient 4 Camping\" -> 4/44"}
            << QStringList{"Player: Viper was tempbanned for Camping"} << Untouched;
        QTest::newRow("tempban, no reason") << ModerationAction::TempBan << none << QStringList{"tempbanclient 4 -> 4/44"}
                                            << QStringList{"Player: Viper was tempbanned"} << Untouched;
        // The quote and semicolon are dropped from the queued line and from the log line.
        QTest::newRow("a typed reason cannot end the line or start another command")
            << ModerationAction::Kick << Answer(QStringLiteral("afk\"; quit")) << QStringList{"clientkick 4 afk quit\" -> 4/44"}
            << QStringList{"Player: Viper was kicked for afk quit"} << Untouched;
        // The ban needs no reason; the empty answer means Yes, and his record becomes Banned.
        QTest::newRow("ban: Yes records the ban and bans him")
            << ModerationAction::Ban << none << QStringList{"banclient 4 -> 4/44"} << QStringList{"Player: Viper was banned"}
            << QStringList{"D", "Banned", "D"};
        // A cancelled dialog queues, logs and records nothing.
        QTest::newRow("warn cancelled") << ModerationAction::Warn << Answer() << QStringList{} << QStringList{} << Untouched;
        QTest::newRow("kick cancelled") << ModerationAction::Kick << Answer() << QStringList{} << QStringList{} << Untouched;
        QTest::newRow("tempban cancelled") << ModerationAction::TempBan << Answer() << QStringList{} << QStringList{}
                                           << Untouched;
        QTest::newRow("ban: No") << ModerationAction::Ban << Answer() << QStringList{} << QStringList{} << Untouched;
    }
    void actions()
    {
        QFETCH(ModerationAction, action);
        QFETCH(Answer, answer);
        QFETCH(QStringList, queue);
        QFETCH(QStringList, log);
        QFETCH(QStringList, records);
        Fixture f;
        // The reply must be scripted before requestAction, which asks and acts in one call.
        f.answer(answer);
        f.menu.requestAction(action, Viper.slot);
        QCOMPARE(f.prompts.reasonsAsked.size(), 1);
        QCOMPARE(f.queued(), queue);
        QCOMPARE(f.logged, log);
        QCOMPARE(f.records(), records);
    }

    // Viper leaves and Griefer takes slot 4 while the dialog is open: what
    // the operator confirmed is aimed at Viper, never at Griefer.
    void slotChangesHandsWhileAsking_data()
    {
        QTest::addColumn<ModerationAction>("action");
        QTest::addColumn<QStringList>("queue");
        QTest::addColumn<QStringList>("log");
        QTest::addColumn<QStringList>("records");
        // Logged once when the slot no longer holds the player the operator chose.
        const QStringList gone{"Player: Viper is no longer in slot 4; nothing was done"};
        QTest::newRow("warn") << ModerationAction::Warn << QStringList{} << gone << Untouched;
        QTest::newRow("kick") << ModerationAction::Kick << QStringList{} << gone << Untouched;
        QTest::newRow("tempban") << ModerationAction::TempBan << QStringList{} << gone << Untouched;
        // His record is banned for his next visit; the server line is bound to
        // him, so the queue drops it now that the slot is Griefer's.
        QTest::newRow("ban") << ModerationAction::Ban << QStringList{"banclient 4 -> 4/44"}
                             << QStringList{"Player: Viper was banned"} << QStringList{"D", "Banned", "D"};
    }
    void slotChangesHandsWhileAsking()
    {
        QFETCH(ModerationAction, action);
        QFETCH(QStringList, queue);
        QFETCH(QStringList, log);
        QFETCH(QStringList, records);
        Fixture f;
        f.answer(QStringLiteral("Camping"));
        // Runs while the dialog is open, putting Griefer in slot 4 before the answer comes back.
        f.prompts.whileReasonOpen = [&f] { f.sit(Griefer); };
        f.menu.requestAction(action, Viper.slot);
        // The question was asked about Viper, before the slot changed hands.
        QCOMPARE(f.prompts.reasonsAsked.first().title.endsWith(QStringLiteral("Viper")), true);
        QCOMPARE(f.queued(), queue);
        QCOMPARE(f.logged, log);
        QCOMPARE(f.records(), records);
    }

    // Without a window nobody can answer: the question is printed and
    // declined, and nothing happens to the player.
    void headlessDeclines()
    {
        Fixture f;
        // ConsolePrompts writes its questions to this file instead of asking anyone.
        std::FILE* out = std::tmpfile();
        ConsolePrompts console(out);
        OperatorModeration headless(f.parts.slots, f.parts.online, f.parts.groups, f.parts.reasons, console,
                                    *f.parts.registry.find<Moderation>(), *f.parts.registry.find<GroupAssignment>());
        headless.requestAction(ModerationAction::Kick, Viper.slot);
        headless.requestAction(ModerationAction::Ban, Viper.slot);
        std::rewind(out);
        // 4096 bytes is enough for both lines; the buffer is cut to the bytes actually read.
        QByteArray printed(4096, '\0');
        printed.truncate(qsizetype(std::fread(printed.data(), 1, printed.size(), out)));
        // Closing a tmpfile also deletes it.
        std::fclose(out);
        // The cancelled kick and the ban answered No are printed, each on its own line.
        QCOMPARE(printed, QByteArray("Kick Player: Viper: Select or enter an optional reason for kicking player: Viper [cancelled]\n"
                                     "Ban Player: Viper: Are you sure you want to ban this player? [answered No]\n"));
        QCOMPARE(f.queued(), QStringList{});
        QCOMPARE(f.logged, QStringList{});
        QCOMPARE(f.records(), Untouched);
    }

    // No listed player, or a group not resolved yet: no menu, no question.
    void noPlayer_data()
    {
        QTest::addColumn<int>("slot");
        QTest::addColumn<bool>("groupResolved");
        // Slot 9 is free because only slots 1 and 4 are seated.
        QTest::newRow("free slot") << 9 << true;
        QTest::newRow("listed, Group cell still empty") << Viper.slot << false;
        QTest::newRow("no such slot") << 60 << true;
        QTest::newRow("negative slot") << -1 << true;
    }
    void noPlayer()
    {
        QFETCH(int, slot);
        QFETCH(bool, groupResolved);
        Fixture f;
        if (!groupResolved)
            f.parts.online.setCell(Viper.slot, OnlineList::Group, QString());
        f.answer(QStringLiteral("Camping"));
        QVERIFY(!f.menu.targetAt(slot));
        // None of the four actions may ask a question for a slot without a target.
        for (ModerationAction action :
             {ModerationAction::Warn, ModerationAction::Kick, ModerationAction::TempBan, ModerationAction::Ban})
            f.menu.requestAction(action, slot);
        QCOMPARE(f.prompts.reasonsAsked.size(), 0);
        QCOMPARE(f.queued(), QStringList{});
        QCOMPARE(f.logged, QStringList{});
        QCOMPARE(f.records(), Untouched);
    }

    void groupMenu_data()
    {
        QTest::addColumn<QString>("shownGroup");
        // Entries are Owner 0, Admin 1, Moderator 2, Member 3, a separator, then Banned with level
        // 11.
        QTest::addColumn<int>("checked"); // index of the checked entry, -1 none
        QTest::newRow("a group") << "Member" << 3;
        QTest::newRow("owner") << "Owner" << 0;
        QTest::newRow("banned") << "Banned" << 5;
        // A Group cell that names no current group checks no entry.
        QTest::newRow("a group that no longer exists") << "Unknown [Vip]" << -1;
        // The match with the Group cell is case-sensitive.
        QTest::newRow("letter case differs: not his group") << "member" << -1;
    }
    void groupMenu()
    {
        QFETCH(QString, shownGroup);
        QFETCH(int, checked);
        Fixture f;
        f.parts.online.setCell(Viper.slot, OnlineList::Group, shownGroup);
        QList<Choice> expected{{Choice::Kind::Group, 0, "Owner", false},
                               {Choice::Kind::Group, 1, "Admin", false},
                               {Choice::Kind::Group, 2, "Moderator", false},
                               {Choice::Kind::Group, 3, "Member", false},
                               {Choice::Kind::Separator, 0, {}, false},
                               {Choice::Kind::Banned, 11, "Banned", false}};
        if (checked >= 0)
            expected[checked].checked = true;
        // Compares the whole list, so the order, the kinds and the one checked entry all count.
        QCOMPARE(f.menu.groupMenu(*f.menu.targetAt(Viper.slot)), expected);
    }

    // A group from the menu: his record, his slot and the list's row change,
    // silently; "Banned" asks the ban question.
    void chooseGroup_data()
    {
        QTest::addColumn<int>("entry");
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<QStringList>("records");
        QTest::addColumn<QString>("shown"); // slot table and Group cell afterwards
        QTest::addColumn<QStringList>("queue");
        QTest::addColumn<QStringList>("log");
        // Viper's record and slot are set to Moderator before each row.
        const QStringList before{"D", "Moderator", "D"};
        QTest::newRow("owner") << 0 << Answer() << QStringList{"D", "0", "D"} << "Owner" << QStringList{}
                               << QStringList{"Viper was set to the level: Owner"};
        QTest::newRow("a group") << 1 << Answer() << QStringList{"D", "Admin", "D"} << "Admin" << QStringList{}
                                 << QStringList{"Viper was set to the level: Admin"};
        QTest::newRow("the default group is stored as D")
            << 3 << Answer() << Untouched << "Member" << QStringList{} << QStringList{"Viper was set to the level: Member"};
        // The separator does nothing, even with an answer ready.
        QTest::newRow("separator") << 4 << Answer(QString()) << before << "Moderator" << QStringList{} << QStringList{};
        // Confirming Banned bans the record and queues banclient, but the slot and cell keep
        // Moderator.
        QTest::newRow("banned, confirmed") << 5 << Answer(QString()) << QStringList{"D", "Banned", "D"} << "Moderator"
                                           << QStringList{"banclient 4 -> 4/44"} << QStringList{"Player: Viper was banned"};
        QTest::newRow("banned, declined") << 5 << Answer() << before << "Moderator" << QStringList{} << QStringList{};
    }
    void chooseGroup()
    {
        QFETCH(int, entry);
        QFETCH(Answer, answer);
        QFETCH(QStringList, records);
        QFETCH(QString, shown);
        QFETCH(QStringList, queue);
        QFETCH(QStringList, log);
        Fixture f;
        f.parts.database.setGroup(f.parts.database.findPlayerId(Viper.guid), QStringLiteral("Moderator"));
        // The slot and list cell must agree with the record, or the menu would show a stale group.
        f.sit({Viper.slot, Viper.guid, Viper.name, QStringLiteral("Moderator")});
        f.answer(answer);
        const auto target = f.menu.targetAt(Viper.slot);
        // The entry is taken from the menu built for this target, as the operator would click it.
        f.menu.chooseGroup(*target, f.menu.groupMenu(*target).at(entry));
        // Only the Banned entry asks a question; the other entries act at once.
        QCOMPARE(f.prompts.reasonsAsked.size(), entry == 5 ? 1 : 0);
        QCOMPARE(f.records(), records);
        QCOMPARE(f.parts.slots[Viper.slot].Group, shown);
        QCOMPARE(f.parts.online.cell(Viper.slot, OnlineList::Group), shown);
        QCOMPARE(f.queued(), queue);
        QCOMPARE(f.logged, log);
    }

    // The menu names the player and the group as they were when it opened.
    void menuOpenWhileThingsChange_data()
    {
        QTest::addColumn<bool>("slotChangesHands");
        QTest::addColumn<QStringList>("records");
        QTest::addColumn<QStringList>("log");
        // The operator picked Viper: his record changes, Griefer's slot does not.
        QTest::newRow("the player left") << true << QStringList{"D", "Admin", "D"}
                                         << QStringList{"Viper was set to the level: Admin"};
        // Group 1 is now called something else: what he clicked is gone.
        QTest::newRow("the group was renamed") << false << Untouched << QStringList{};
    }
    void menuOpenWhileThingsChange()
    {
        QFETCH(bool, slotChangesHands);
        QFETCH(QStringList, records);
        QFETCH(QStringList, log);
        Fixture f;
        const auto target = f.menu.targetAt(Viper.slot);
        // The Admin entry is taken before anything changes.
        const Choice admin = f.menu.groupMenu(*target).at(1);
        if (slotChangesHands)
            f.sit(Griefer);
        else
            f.parts.groups.setEntry(1, {QStringLiteral("Veteran"), f.parts.groups.entry(1).Commands});
        f.menu.chooseGroup(*target, admin);
        QCOMPARE(f.records(), records);
        // Either way slot 4 shows Member: Griefer's own cell, or Viper's unchanged one.
        QCOMPARE(f.parts.slots[Viper.slot].Group, QStringLiteral("Member"));
        QCOMPARE(f.parts.online.cell(Viper.slot, OnlineList::Group), QStringLiteral("Member"));
        QCOMPARE(f.queued(), QStringList{});
        QCOMPARE(f.logged, log);
    }
};

QTEST_GUILESS_MAIN(TestOperatorModeration)
#include "tst_operatormoderation.moc"
