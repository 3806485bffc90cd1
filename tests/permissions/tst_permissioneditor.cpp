/*
 * Tests PermissionEditor against a real settings file and a GroupTable that both start from the
 * same four-group table. Each test builds a Fixture, drives the editor, and compares the file's
 * [Permissions] section byte for byte with one rebuilt by permissions(). Group edits (new, rename,
 * delete, move, set default) return std::nullopt on success or a message on refusal. List edits
 * are written only once the virtual clock reaches SettleMs after the last edit. Log lines of Error
 * severity are gathered in errors for the tests that check failed saves.
 */
#include "core/Config.h"
#include "core/RunState.h"
#include "core/SettingsFile.h"
#include "logs/ActivityLog.h"
#include "permissions/GroupTable.h"
#include "permissions/PermissionEditor.h"
#include "TestSupport.h"
#include "VirtualClock.h"

#include <QSignalSpy>
#include <QtTest>

using namespace zentravo;

namespace {

// The Master Commands line closes the section: settingsWith() and section() both find its end by
// the CRLF after this key.
const QByteArray Master =
    "Master Commands = BAN;KICK;WARN;ADMINCHECK;RULES;WHOAMI;NEXTMAP;RESETMAPS;SETGROUP;MAP;SHUTDOWN;SAY;RCON;UNBOUND;"
    "RESERVE;CMD;PLAYERS;TBAN;GROUPS;LASTKILL;RANK;TOP;STATS;PM;PLAYLIST;VERSION\r\n";

// A [Permissions] section: the group names, Level1..LevelN (the rest empty),
// the default group and the master list.
QByteArray permissions(const QByteArray& groups, const QList<QByteArray>& levels, int defaultGroup)
{
    QByteArray text = "[Permissions]\r\nGroups = " + groups + "\r\n";
    // Exactly ten Level keys are always written; lists past the given count come out empty, so
    // three lists give Level4 to Level10 with no value.
    for (int k = 1; k <= 10; ++k)
        text += "Level" + QByteArray::number(k) + " = " + (k <= levels.size() ? levels[k - 1] : QByteArray()) + "\r\n";
    return text + "Default Group = " + QByteArray::number(defaultGroup) + "\r\n" + Master;
}

// The settings used here: the shipped file with this small table in place of
// its own [Permissions] section.
const QByteArray Groups = "Admin;Moderator;Member;Guest";
// One list per group in order: Admin, Moderator, Member, Guest; Guest has none.
const QList<QByteArray> Lists{";BAN;KICK", ";KICK", ";RULES", ""};

// Splices section over the shipped file's own, from "[Permissions]" through the CRLF of the Master
// Commands line; both markers must be in the shipped file.
QByteArray settingsWith(const QByteArray& section)
{
    QByteArray bytes = test::shippedSettings();
    const qsizetype start = bytes.indexOf("[Permissions]");
    // The +2 takes in the CRLF itself, so nothing of the old Master Commands line is left behind.
    const qsizetype end = bytes.indexOf("\r\n", bytes.indexOf("Master Commands", start)) + 2;
    return bytes.left(start) + section + bytes.mid(end);
}

struct Fixture {
    // A non-empty settings is written as it stands; the table is still loaded from Groups and
    // Lists, so file and table can differ on purpose.
    explicit Fixture(int defaultGroup = 3, const QByteArray& settings = QByteArray())
        : home(settings.isEmpty() ? settingsWith(permissions(Groups, Lists, defaultGroup)) : settings)
    {
        // Thirteen values in key order: the group names, ten lists, the default group, then the
        // master list.
        QStringList values{QString::fromLatin1(Groups)};
        for (int k = 0; k < 10; ++k)
            values.append(k < Lists.size() ? QString::fromLatin1(Lists[k]) : QString());
        values << QString::number(defaultGroup)
               << SettingsFile::valueOf(QString::fromLatin1(Master).trimmed());
        table.load(values);
        // Only errors are kept, so the tests can count failed saves exactly.
        QObject::connect(&log, &ActivityLog::reported, [this](const QString& line, Severity severity) {
            if (severity == Severity::Error)
                errors.append(line);
        });
    }

    // The whole [Permissions] section as the file holds it now.
    QByteArray section() const
    {
        const QByteArray bytes = home.settings();
        const qsizetype start = bytes.indexOf("[Permissions]");
        const qsizetype end = bytes.indexOf("\r\n", bytes.indexOf("Master Commands", start)) + 2;
        return bytes.mid(start, end - start);
    }

    // Members are built in declaration order: home and the clock, config and state come before the
    // log, file, table and editor that take them.
    test::TestHome home;
    VirtualClock clock;
    Config config;
    RunState state;
    ActivityLog log{clock, config, state, home.logsPath()};
    SettingsFile file{home.settingsPath()};
    GroupTable table;
    PermissionEditor editor{table, file, log, clock, state};
    QStringList errors;
};

} // namespace

class TstPermissionEditor : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void newGroup()
    {
        Fixture f;
        // Surrounding spaces are trimmed; the new group becomes number 5 with an empty list.
        QCOMPARE(f.editor.newGroup(QStringLiteral("  Clan Mates ")), std::nullopt);
        QCOMPARE(f.section(), permissions(Groups + ";Clan Mates", Lists, 3));
        QCOMPARE(f.editor.commandList(5), QStringList());
    }

    void newGroupRefusals_data()
    {
        QTest::addColumn<QString>("name");
        // "moderator" differs from the existing Moderator only in case, so names are compared
        // case-insensitively.
        QTest::newRow("duplicate") << "moderator";
        QTest::newRow("owner") << "Owner";
        QTest::newRow("default code") << "D";
        QTest::newRow("separator") << "A;B";
        QTest::newRow("blank") << "   ";
    }

    void newGroupRefusals()
    {
        QFETCH(QString, name);
        Fixture f;
        const QByteArray before = f.home.settings();
        // Every refusal returns a message and leaves both the table and the file unchanged.
        QVERIFY(f.editor.newGroup(name).has_value());
        QCOMPARE(f.table.names(), QString::fromLatin1(Groups).split(u';'));
        QCOMPARE(f.home.settings(), before);
    }

    void elevenGroupsAreRefused()
    {
        Fixture f;
        // G5 to G10 fill the table to ten groups, so G11 is the first one refused.
        for (int i = 5; i <= 10; ++i)
            QCOMPARE(f.editor.newGroup(QStringLiteral("G%1").arg(i)), std::nullopt);
        const QByteArray full = f.home.settings();
        QCOMPARE(f.editor.newGroup(QStringLiteral("G11")), QStringLiteral("Too many groups, max is 10!"));
        QCOMPARE(f.home.settings(), full);
        QCOMPARE(f.section(), permissions(Groups + ";G5;G6;G7;G8;G9;G10", Lists, 3));
    }

    void renameKeepsNumberListAndDefault()
    {
        Fixture f;
        // Another case of its own name is not a duplicate.
        QCOMPARE(f.editor.renameGroup(3, QStringLiteral(" MEMBER ")), std::nullopt);
        QCOMPARE(f.section(), permissions("Admin;Moderator;MEMBER;Guest", Lists, 3));
        // "admin" clashes with group 1 and 7 is not a group number; both are refused and the
        // section stays as it was.
        QVERIFY(f.editor.renameGroup(3, QStringLiteral("admin")).has_value());
        QVERIFY(f.editor.renameGroup(7, QStringLiteral("Nobody")).has_value());
        QCOMPARE(f.section(), permissions("Admin;Moderator;MEMBER;Guest", Lists, 3));
    }

    // Later groups move down a number with their lists; the default mark
    // travels with its group.
    void deleteGroup()
    {
        // Default 4 is Guest. Deleting 2 moves Member to 2 and Guest to 3, so the default becomes
        // 3 and Moderator's ";KICK" list goes with it.
        Fixture f(4);
        QCOMPARE(f.editor.deleteGroup(2), std::nullopt);
        QCOMPARE(f.section(), permissions("Admin;Member;Guest", {";BAN;KICK", ";RULES", ""}, 3));
        // Group 3 is now Guest, the default, so this delete is refused.
        QCOMPARE(f.editor.deleteGroup(3), QStringLiteral("Sorry you cannot delete the default group!"));
        QCOMPARE(f.section(), permissions("Admin;Member;Guest", {";BAN;KICK", ";RULES", ""}, 3));
    }

    void move_data()
    {
        QTest::addColumn<bool>("up");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("defaultGroup");
        QTest::addColumn<int>("to");
        QTest::addColumn<QByteArray>("groups");
        QTest::addColumn<QList<QByteArray>>("lists");
        QTest::addColumn<int>("newDefault");
        // Moderator and Member trade places, and their lists trade with them.
        const QList<QByteArray> swapped{";BAN;KICK", ";RULES", ";KICK", ""};
        QTest::newRow("up, default moves") << true << 3 << 3 << 2 << QByteArray("Admin;Member;Moderator;Guest")
                                           << swapped << 2;
        // Moderator at 3 moves up onto the default at 2; the default follows Moderator down to 3.
        QTest::newRow("up onto the default") << true << 3 << 2 << 2
                                             << QByteArray("Admin;Member;Moderator;Guest") << swapped << 3;
        QTest::newRow("down, default moves") << false << 2 << 2 << 3
                                             << QByteArray("Admin;Member;Moderator;Guest") << swapped << 3;
        QTest::newRow("default elsewhere") << false << 2 << 1 << 3
                                           << QByteArray("Admin;Member;Moderator;Guest") << swapped << 1;
    }

    void move()
    {
        QFETCH(bool, up);
        QFETCH(int, from);
        QFETCH(int, defaultGroup);
        QFETCH(int, to);
        QFETCH(QByteArray, groups);
        QFETCH(QList<QByteArray>, lists);
        QFETCH(int, newDefault);
        Fixture f(defaultGroup);
        // moveUp and moveDown return the group's number after the move.
        QCOMPARE(up ? f.editor.moveUp(from) : f.editor.moveDown(from), to);
        QCOMPARE(f.section(), permissions(groups, lists, newDefault));
    }

    void movesAtTheEdgesDoNothing()
    {
        Fixture f;
        const QByteArray before = f.home.settings();
        // Group 1 cannot go up and group 4, the last, cannot go down; 0 and 5 are outside the
        // table. Each is returned unchanged.
        QCOMPARE(f.editor.moveUp(1), 1);
        QCOMPARE(f.editor.moveDown(4), 4);
        QCOMPARE(f.editor.moveUp(0), 0);
        QCOMPARE(f.editor.moveDown(5), 5);
        QCOMPARE(f.home.settings(), before);
    }

    // A burst of list edits is written once, the settle time after the last.
    void listEditsSettleBeforeSaving()
    {
        Fixture f;
        const QByteArray before = f.home.settings();
        // addCommand returns the number of rows it added: 1 for RANK, 0 for RULES, which Member
        // already has.
        QCOMPARE(f.editor.addCommand(3, QStringLiteral("RANK")), 1);
        f.clock.advance(PermissionEditor::SettleMs - 1);
        QCOMPARE(f.editor.addCommand(3, QStringLiteral("RULES")), 0); // already there: no new row
        f.clock.advance(PermissionEditor::SettleMs - 1);
        // Removes row 0 of Admin's list, BAN, leaving ";KICK".
        f.editor.removeCommand(1, 0);
        // The clock now stands at 3(SettleMs-1), SettleMs-1 after the last edit, so nothing is
        // written yet; one more millisecond makes it exactly SettleMs.
        f.clock.advance(PermissionEditor::SettleMs - 1);
        QCOMPARE(f.home.settings(), before);
        f.clock.advance(1);
        QCOMPARE(f.section(), permissions(Groups, {";KICK", ";KICK", ";RULES;RANK", ""}, 3));

        // Written once: an outside change to the file stays.
        f.home.setLine("Level4", "Level4 = ;HAND");
        const QByteArray edited = f.home.settings();
        f.clock.advance(10 * PermissionEditor::SettleMs);
        QCOMPARE(f.home.settings(), edited);
    }

    void listOperations()
    {
        Fixture f;
        // addAll appends each master command not already in the list, so KICK stays first.
        f.editor.addAll(2);
        QStringList all = f.table.MasterCommands();
        all.removeOne(QStringLiteral("KICK"));
        QCOMPARE(f.editor.commandList(2), QStringList{"KICK"} + all);
        f.editor.clearList(2);
        // The clipboard holds Admin's BAN and KICK. Pasting appends it: Member becomes
        // RULES;BAN;KICK and the empty Guest becomes BAN;KICK.
        f.editor.copyList(1);
        f.editor.pasteList(3);
        f.editor.pasteList(4);
        // Guest has only two rows, so removing row 5 is ignored; the one settle then writes all of
        // these edits together.
        f.editor.removeCommand(4, 5); // no such row
        f.clock.advance(PermissionEditor::SettleMs);
        QCOMPARE(f.section(), permissions(Groups, {";BAN;KICK", "", ";RULES;BAN;KICK", ";BAN;KICK"}, 3));
        QCOMPARE(f.editor.clipboard(), (QStringList{"BAN", "KICK"}));
    }

    // A hand-written list without the leading ";" shows from its second word
    // on; the editor writes back what it shows.
    void handWrittenListIsRewrittenAsShown()
    {
        Fixture f;
        // Only the table changes, not the file. Without the leading ";" the first word, BAN, is
        // not shown, so it is lost on the next save.
        f.table.setEntry(1, Group{QStringLiteral("Admin"), QStringLiteral("BAN;KICK")});
        QCOMPARE(f.editor.commandList(1), QStringList{"KICK"});
        f.editor.addCommand(1, QStringLiteral("WARN"));
        f.clock.advance(PermissionEditor::SettleMs);
        QCOMPARE(f.section(), permissions(Groups, {";KICK;WARN", ";KICK", ";RULES", ""}, 3));
    }

    // The reload re-reads the file, so a list edit still settling must be
    // in the file first.
    void setDefaultFlushesPendingListSave()
    {
        Fixture f;
        QByteArray seenByReload;
        // The handler records the section at the moment setDefaultGroup reloads; the expected
        // section includes ";RANK", so the queued list save must be written first.
        f.editor.setReloadHandler([&f, &seenByReload] { seenByReload = f.section(); });
        f.editor.addCommand(4, QStringLiteral("RANK"));
        QCOMPARE(f.editor.setDefaultGroup(4), std::nullopt);
        const QByteArray expected = permissions(Groups, {";BAN;KICK", ";KICK", ";RULES", ";RANK"}, 4);
        QCOMPARE(seenByReload, expected);
        QVERIFY(!f.editor.saveQueued());
        // There is no group 5, so the default stays at 4 and the file keeps the expected section.
        QVERIFY(f.editor.setDefaultGroup(5).has_value());
        QCOMPARE(f.section(), expected);
        QCOMPARE(f.errors, QStringList());
    }

    void missingKeyIsReportedAndNothingWritten_data()
    {
        QTest::addColumn<QByteArray>("removed");
        QTest::newRow("a list") << QByteArray("Level9 = \r\n");
        QTest::newRow("default group") << QByteArray("Default Group = 3\r\n");
    }

    void missingKeyIsReportedAndNothingWritten()
    {
        QFETCH(QByteArray, removed);
        QByteArray settings = settingsWith(permissions(Groups, Lists, 3));
        // Drops one key line from the file; the table still holds all of its values.
        settings.replace(removed, "");
        Fixture f(3, settings);
        // newGroup still succeeds: the table keeps the edit even though the file cannot be saved.
        QCOMPARE(f.editor.newGroup(QStringLiteral("Vip")), std::nullopt);
        QCOMPARE(f.home.settings(), settings);
        QCOMPARE(f.errors.size(), 2);
        QVERIFY(f.errors[0].endsWith(QStringLiteral("Error Saving Setting!")));
        // The second error names the missing key: "Level9 = \r\n" gives "Level9".
        QVERIFY(f.errors[1].contains(QString::fromLatin1(removed.left(removed.indexOf(" = ")))));
        // The table keeps the edit.
        QCOMPARE(f.table.names().last(), QStringLiteral("Vip"));
    }

    void missingKeyFailsTheSettledSave()
    {
        QByteArray settings = settingsWith(permissions(Groups, Lists, 3));
        settings.replace("Level9 = \r\n", "");
        Fixture f(3, settings);
        // The edit is to Level1, yet the settled save still fails on the missing Level9 and writes
        // nothing.
        f.editor.addCommand(1, QStringLiteral("RANK"));
        f.clock.advance(PermissionEditor::SettleMs);
        QCOMPARE(f.home.settings(), settings);
        QCOMPARE(f.errors.size(), 2);
        QVERIFY(f.errors[0].endsWith(QStringLiteral("Error Saving Setting!")));
    }

    void nothingIsWrittenAfterAFailedLoad()
    {
        Fixture f;
        // ConfigError is set after construction; neither the immediate group write nor the settled
        // list write may touch the file.
        f.state.ConfigError = true;
        const QByteArray before = f.home.settings();
        QCOMPARE(f.editor.newGroup(QStringLiteral("Vip")), std::nullopt);
        f.editor.addCommand(1, QStringLiteral("RANK"));
        f.clock.advance(PermissionEditor::SettleMs);
        QCOMPARE(f.home.settings(), before);
    }
};

// Runs the test slots without a GUI application; the moc include supplies Q_OBJECT's code for a
// class declared in this .cpp.
QTEST_GUILESS_MAIN(TstPermissionEditor)
#include "tst_permissioneditor.moc"
