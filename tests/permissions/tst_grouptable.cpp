/*
 * Checks GroupTable's rule for group names, its loading of a settings section, and its save.
 * section builds the value list that load reads. groupNames puts each name to both nameProblem and
 * load, defaultGroupFallback shows which stored default numbers are kept and which are replaced
 * with a note, and the last test shows that a key missing from the file makes the save fail
 * without writing.
 */
#include "core/SettingsFile.h"
#include "permissions/GroupTable.h"
#include "TestSupport.h"

#include <QtTest>

using namespace zentravo;

namespace {

// Makes eleven values before the default: the names, three command lists at indices 1 to 3 and
// seven empty entries, then the default group at index 11 and a command list at 12.
QStringList section(const QString& groups, const QString& defaultGroup)
{
    QStringList values{groups, QStringLiteral(";KICK"), QStringLiteral(";WARN"), QStringLiteral(";RULES")};
    while (values.size() < 11)
        values.append(QString());
    values << defaultGroup << QStringLiteral("KICK;WARN;RULES");
    return values;
}

} // namespace

class TstGroupTable : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void groupNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("valid");
        QTest::newRow("plain") << "Vip" << true;
        QTest::newRow("inner space") << "Clan Mates" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("semicolon") << "a;b" << false;
        QTest::newRow("percent") << "50%" << false;
        QTest::newRow("carriage return") << "a\rb" << false;
        QTest::newRow("line feed") << "a\nb" << false;
        QTest::newRow("default code") << "D" << false;
        QTest::newRow("default code lower") << "d" << false;
        QTest::newRow("number") << "12" << false;
        QTest::newRow("negative number") << "-3" << false;
        QTest::newRow("owner any case") << "oWNER" << false;
        QTest::newRow("banned any case") << "BANNED" << false;
        QTest::newRow("duplicate any case") << "admin" << false;
        // Built from UTF-8 bytes so the name holds a character outside Windows-1252.
        QTest::newRow("not Windows-1252") << QString::fromUtf8("\xe4\xb8\xad") << false;
    }

    // The same rule decides in the editor and when the settings are read.
    void groupNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, valid);
        // "Admin" is passed as the name already taken, so "admin" clashes in any case; a returned
        // value means the name has a problem.
        QCOMPARE(!GroupTable::nameProblem(name, {QStringLiteral("Admin")}).has_value(), valid);

        if (name.contains(u';'))
            return; // at load ";" separates names
        GroupTable table;
        // The name sits between Admin and Member, so a duplicate "admin" clashes at load just as
        // in nameProblem.
        const auto error = table.load(section(QStringLiteral("Admin;") + name + QStringLiteral(";Member"), "1"));
        QCOMPARE(!error.has_value(), valid);
        if (valid)
            QCOMPARE(table.names(), (QStringList{"Admin", name, "Member"}));
    }

    void namesAreTrimmedAtLoad()
    {
        GroupTable table;
        // load returns a value only on failure; the blanks and the tab around the names are
        // trimmed.
        QVERIFY(!table.load(section(QStringLiteral(" Admin ;Member\t"), "2")));
        QCOMPARE(table.names(), (QStringList{"Admin", "Member"}));
        // Blanks alone make an empty name; a trailing ";" likewise.
        QVERIFY(table.load(section(QStringLiteral("Admin; ;Member"), "2")));
        QVERIFY(table.load(section(QStringLiteral("Admin;Member;"), "2")));
    }

    void defaultGroupFallback_data()
    {
        QTest::addColumn<QString>("groups");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("expected");
        QTest::addColumn<bool>("noted");
        QTest::newRow("defined") << "Admin;Mod;Member" << "2" << 2 << false;
        // With Admin, Mod and Member numbered 1 to 3, a stored 0 (owner), 11 (banned), 4 (past the
        // last name) or -1 falls back to 3 with a note; with no names the fallback is 1.
        QTest::newRow("owner") << "Admin;Mod;Member" << "0" << 3 << true;
        QTest::newRow("banned") << "Admin;Mod;Member" << "11" << 3 << true;
        QTest::newRow("free entry") << "Admin;Mod;Member" << "4" << 3 << true;
        QTest::newRow("negative") << "Admin;Mod;Member" << "-1" << 3 << true;
        QTest::newRow("no groups") << "" << "3" << 1 << true;
    }

    void defaultGroupFallback()
    {
        QFETCH(QString, groups);
        QFETCH(QString, stored);
        QFETCH(int, expected);
        QFETCH(bool, noted);
        GroupTable table;
        QString note;
        QVERIFY(!table.load(section(groups, stored), &note));
        QCOMPARE(table.DefaultGroup(), expected);
        QCOMPARE(!note.isEmpty(), noted);
    }

    // A key missing from the file fails the save and nothing is written:
    // the other keys would otherwise disagree with the lost one.
    void saveWithMissingKeyWritesNothing()
    {
        test::TestHome home;
        QByteArray bytes = home.settings();
        // Removing the Level7 line takes that key out of the file.
        bytes.replace("Level7 = \r\n", "");
        home.setSettings(bytes);
        SettingsFile file(home.settingsPath());
        GroupTable table;
        QVERIFY(!table.load(section(QStringLiteral("Admin;Mod"), "2")));
        QStringList missing;
        // SaveSettings fails and reports the missing Level7, and the file's bytes stay exactly as
        // they were.
        QVERIFY(!table.SaveSettings(file, &missing));
        QCOMPARE(missing, QStringList{"Level7"});
        QCOMPARE(home.settings(), bytes);
    }
};

QTEST_GUILESS_MAIN(TstGroupTable)
#include "tst_grouptable.moc"
