// Chat commands as players type them: lines of the game log go through the
// parser, and every line the program queues in answer is checked, in order,
// with whom it is bound to and on whose behalf it is sent.

#include "ChatFixture.h"

#include <QTest>

using namespace zentravo;
using namespace zentravo::test;

namespace {

// Told when the word is not in the speaker's group's list, or when there is no command word at
// all, as with a lone "!" or a blank after it.
const QString NotPermitted = QStringLiteral("^2That command does not exist or cannot be found");
// Told when the word binds to no command position, and also to later rules requests in one batch;
// it differs from NotPermitted in both colour code and wording.
const QString NotFound = QStringLiteral("^1That command cannot be found");

} // namespace

class TestChatCommands : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void replies_data()
    {
        // An empty group makes no record, so the speaker falls to the default group's list.
        QTest::addColumn<QString>("group"); // Viper's record; "" = no record
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("expected");

        // The Admin row expects the same "Member [3]" identity as the Member row, so the reply
        // follows the online table, not a record that is newer than the last poll.
        const QString identity = QStringLiteral("^3GUID: ^244 ^3NAME:^2 Viper ^3GROUP:^2 Member [3]");
        // The member's list comes in three tells, each starting with a blank; the same three lines
        // answer CMD, CMDS and CMDLIST.
        const QStringList memberCommands{
            tell(Viper, QStringLiteral(" ^2RULES, ^2WHOAMI, ^2NEXTMAP, ^2CMD,")),
            tell(Viper, QStringLiteral(" ^2GROUPS, ^2LASTKILL, ^2RANK, ^2TOP, ^2STATS,")),
            tell(Viper, QStringLiteral(" ^2VERSION"))};

        QTest::newRow("permitted: identity from the online table") << "Member" << "!whoami" << QStringList{tell(Viper, identity)};
        QTest::newRow("identity while the record is ahead of the last poll")
            << "Admin" << "!WhoAmI" << QStringList{tell(Viper, identity)};
        QTest::newRow("not in the group's list") << "Member" << "!kick Rook" << QStringList{tell(Viper, NotPermitted)};
        QTest::newRow("no record: the default group's list") << "" << "!say hi" << QStringList{tell(Viper, NotPermitted)};
        QTest::newRow("default marker: the default group's list") << "D" << "!whoami" << QStringList{tell(Viper, identity)};
        QTest::newRow("command list, split over several messages") << "Member" << "!cmd" << memberCommands;
        QTest::newRow("alias CMDS") << "Member" << "!cmds" << memberCommands;
        QTest::newRow("alias CMDLIST in any case") << "Member" << "!CmdList" << memberCommands;
        // CHECKADMIN answers only if ADMINCHECK is in the list, which the member's list lacks, so
        // it is refused like any unlisted command.
        QTest::newRow("alias CHECKADMIN needs ADMINCHECK in the list")
            << "Member" << "!checkadmin Rook" << QStringList{tell(Viper, NotPermitted)};
        QTest::newRow("groups")
            << "Member" << "!groups"
            << QStringList{tell(Viper, QStringLiteral(" ^1Groups:^2 ^2Owner, ^2Admin, ^2Moderator,")),
                           tell(Viper, QStringLiteral(" ^2Member"))};
        // The players reply is split at a blank, so "big bad wolf" breaks across two tells with
        // "wolf[^27^3]" opening the second.
        QTest::newRow("players listed, split at blanks")
            << "Admin" << "!players"
            << QStringList{tell(Viper, QStringLiteral(" ^3Rook[^21^3], ^3Viper[^24^3], ^3big bad")),
                           tell(Viper, QStringLiteral(" wolf[^27^3]"))};
        QTest::newRow("version")
            << "Member" << "!version"
            << QStringList{said(Viper, QStringLiteral("^2This Server is running ^7The Zentravo  - ^2Version: ^70.5.1"))};
        // The word matches in any case; the doubled blank after SAY goes, and the semicolon and
        // quotes are dropped so nothing after them can run as a second server command.
        QTest::newRow("say, in the speaker's case, nothing after it can start a command")
            << "Admin" << "!SAY  Meet at B; kick all \"now\"" << QStringList{said(Viper, QStringLiteral("Meet at B kick all now"))};
        QTest::newRow("bare say: nothing") << "Admin" << "!say" << QStringList{};
        // Group "0" is the owner: any bound word runs, but "fly" has no position and "unbound"
        // names a position without a command, so both get NotFound.
        QTest::newRow("owner: any command, master list or not") << "0" << "!say gg" << QStringList{said(Viper, "gg")};
        QTest::newRow("owner: a word of no position") << "0" << "!fly" << QStringList{tell(Viper, NotFound)};
        QTest::newRow("owner: the unbound position's word") << "0" << "!unbound" << QStringList{tell(Viper, NotFound)};
        QTest::newRow("owner: version without a list") << "0" << "!VERSION"
            << QStringList{said(Viper, QStringLiteral("^2This Server is running ^7The Zentravo  - ^2Version: ^70.5.1"))};
        // With no word after "!", even the owner gets NotPermitted rather than NotFound.
        QTest::newRow("lone !: no command, even for the owner") << "0" << "!" << QStringList{tell(Viper, NotPermitted)};
        QTest::newRow("blank after !: no command") << "0" << "! kick Rook" << QStringList{tell(Viper, NotPermitted)};
        QTest::newRow("lone ! for a group whose list starts empty") << "Member" << "!" << QStringList{tell(Viper, NotPermitted)};

        // The server command is queued first and as typed, inner double blank kept, followed by
        // "by 4", the speaker's slot as the players row shows.
        QTest::newRow("server command goes first") << "0" << "!rcon g_gametype  dm" << QStringList{QStringLiteral("g_gametype  dm by 4")};
        // Only the semicolon is removed; the quotes around a stay, so the whole line is one
        // command.
        QTest::newRow("server command: one command only")
            << "0" << "!rcon say \"a\"; quit" << QStringList{QStringLiteral("say \"a\" quit by 4")};
        QTest::newRow("server command: bare word sends nothing") << "0" << "!rcon" << QStringList{};
        const QString refusal = QStringLiteral("Server password cannot be changed in-game!");
        // Changing rcon_password is refused when it is the first word, when it follows set or seta
        // in any case, and when it is formed by a dropped separator: "rcon_pass;word" becomes
        // "rcon_password".
        QTest::newRow("password: as the first word") << "0" << "!rcon rcon_password x" << QStringList{tell(Viper, refusal)};
        QTest::newRow("password: after set") << "0" << "!rcon set rcon_password x" << QStringList{tell(Viper, refusal)};
        QTest::newRow("password: seta, upper case") << "0" << "!rcon seta RCON_PASSWORD x" << QStringList{tell(Viper, refusal)};
        QTest::newRow("password: put together by a dropped separator")
            << "0" << "!rcon set rcon_pass;word x" << QStringList{tell(Viper, refusal)};
        QTest::newRow("next map, in the member's list")
            << "Member" << "!nextmap" << QStringList{said(Viper, QStringLiteral("^2The nextmap will be: Default"))};
    }
    void replies()
    {
        QFETCH(QString, group);
        QFETCH(QString, message);
        QFETCH(QStringList, expected);
        ChatFixture f;
        // Viper gets a record only when the row names a group; batch returns every line queued for
        // the given log lines, in order.
        if (!group.isEmpty())
            f.record(Viper, group);
        QCOMPARE(f.batch({f.chatLine(Viper, message)}), expected);
    }

    // Words are the operator's; a position the line does not hold, or holds
    // empty, answers to no word.
    void commandWords_data()
    {
        // The semicolon-separated command words, one per position, that the fixture is built with
        // instead of its default.
        QTest::addColumn<QByteArray>("words");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("expected");
        // The twelfth position, SAY in the master list, is bound to SHOUT here, so "!shout" says
        // and "!say" binds to nothing.
        QTest::newRow("renamed say") << QByteArray("B;K;W;A;R;ME;N;RM;SG;M;SD;SHOUT") << "!shout hi"
                                     << QStringList{said(Viper, "hi")};
        QTest::newRow("old word no longer bound") << QByteArray("B;K;W;A;R;ME;N;RM;SG;M;SD;SHOUT") << "!say hi"
                                                  << QStringList{tell(Viper, NotFound)};
        // With only two words, WHOAMI's position, the sixth, is unbound.
        QTest::newRow("short line: missing positions are unbound")
            << QByteArray("BAN;KICK") << "!whoami" << QStringList{tell(Viper, NotFound)};
        // Twelve empty words bind nothing, and a lone "!" then still gets NotPermitted.
        QTest::newRow("empty words bind nothing") << QByteArray(";;;;;;;;;;;;") << "!" << QStringList{tell(Viper, NotPermitted)};
    }
    void commandWords()
    {
        QFETCH(QByteArray, words);
        QFETCH(QString, message);
        QFETCH(QStringList, expected);
        ChatFixture f(words);
        // An owner record means the list never refuses, so only binding decides the reply.
        f.record(Viper, QStringLiteral("0"));
        QCOMPARE(f.batch({f.chatLine(Viper, message)}), expected);
    }

    // The list an owner is shown is the master list, with its heading; the
    // online table says who is an owner.
    void ownerCommandListIsTheMasterList()
    {
        ChatFixture f;
        f.record(Viper, QStringLiteral("0"));
        // Setting Owner as the slot's group in the online table is what selects the master list
        // with its "Commands:" heading.
        f.parts.slots[Viper.slot].Group = QStringLiteral("Owner");
        const QStringList expected{
            tell(Viper, QStringLiteral(" ^1Commands: ^2BAN, ^2KICK, ^2WARN,")),
            tell(Viper, QStringLiteral(" ^2ADMINCHECK, ^2RULES, ^2WHOAMI, ^2NEXTMAP, ^2RESETMAPS,")),
            tell(Viper, QStringLiteral(" ^2SETGROUP, ^2MAP, ^2SHUTDOWN, ^2SAY, ^2RCON, ^2UNBOUND,")),
            tell(Viper, QStringLiteral(" ^2RESERVE, ^2CMD, ^2PLAYERS, ^2TBAN, ^2GROUPS,")),
            tell(Viper, QStringLiteral(" ^2LASTKILL, ^2RANK, ^2TOP, ^2STATS, ^2PM, ^2PLAYLIST,")),
            tell(Viper, QStringLiteral(" ^2VERSION"))};
        QCOMPARE(f.batch({f.chatLine(Viper, "!cmdlist")}), expected);
    }

    // A speaker who is in no server slot gets nothing at all.
    void speakerOutsideTheSlots_data()
    {
        QTest::addColumn<QString>("slot");
        QTest::newRow("not a number") << "x";
        QTest::newRow("empty") << "";
        // Slots above 50 count as outside, as the row name says.
        QTest::newRow("above 50") << "51";
        QTest::newRow("negative") << "-1";
        QTest::newRow("far out") << "70000";
    }
    void speakerOutsideTheSlots()
    {
        QFETCH(QString, slot);
        ChatFixture f;
        f.record(Viper, QStringLiteral("0"));
        // This chatLine overload takes the slot as text so it can be malformed; with an owner
        // record, only the slot check can silence the reply.
        QCOMPARE(f.batch({f.chatLine(QStringLiteral("44"), slot, QStringLiteral("Viper"), QStringLiteral("!say hi"))}),
                 QStringList{});
    }

    // Rules go out once per log batch, however many ask; later requests in
    // the same batch are told the command cannot be found.
    void rulesOncePerBatch()
    {
        ChatFixture f;
        // The second PM Settings field is set to 1 and the rules are split on "%"; loadSettings
        // makes both take effect.
        f.home.setLine("PM Settings", "PM Settings = 0;1;0;0;0;0;0;0;0;0;0;0");
        f.home.setLine("Rules List", "Rules List = No camping%Be nice");
        QVERIFY(f.loadSettings());
        const QStringList toViper{tell(Viper, QStringLiteral("^7No camping")), tell(Viper, QStringLiteral("^7Be nice"))};
        // Three requests in one batch: only Viper's first gets the rules, and both later ones,
        // Viper's own in upper case too, get NotFound.
        const QStringList lines{f.chatLine(Viper, "!rules"), f.chatLine(Rook, "!rules"), f.chatLine(Viper, "!RULES")};
        const QStringList expected = toViper + QStringList{tell(Rook, NotFound), tell(Viper, NotFound)};
        QCOMPARE(f.batch(lines), expected);
        const QStringList toRook{tell(Rook, QStringLiteral("^7No camping")), tell(Rook, QStringLiteral("^7Be nice"))};
        // A new batch lets the rules go out again, now to Rook.
        QCOMPARE(f.batch({f.chatLine(Rook, "!rules")}), toRook);
    }

    // A command repeated by the log (the same line again) runs once.
    void repeatedLineRunsOnce()
    {
        ChatFixture f;
        f.record(Viper, QStringLiteral("Admin"));
        const QString line = f.chatLine(Viper, "!say hi");
        // The same line twice in one batch says once, and offered again in a later batch it says
        // nothing, so a seen line is remembered across batches.
        QCOMPARE(f.batch({line, line}), QStringList{said(Viper, "hi")});
        QCOMPARE(f.batch({line}), QStringList{});
    }
};

QTEST_GUILESS_MAIN(TestChatCommands)
#include "tst_chatcommands.moc"
