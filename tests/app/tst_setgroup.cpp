// "zentravo setgroup": the real binary over a test folder, on SQLite and (when
// the test server runs) PostgreSQL, checked by the whole table afterwards.

#include "app/GroupCommand.h"
#include "permissions/GroupTable.h"

#include "ToolFixture.h"

using namespace zentravo;
using namespace zentravo::test;

namespace {

// The configured test folder on the fixture's database.
void prepareHome(EngineFixture& fx)
{
    // prepareToolHome configures the test folder for the fixture's database before any player is
    // added.
    QVERIFY(prepareToolHome(fx));
    // Two players seen before: one of the default group, one admin.
    QVERIFY(fx.db.addPlayer(QStringLiteral("Viper"), QStringLiteral("3001"), QStringLiteral("D")));
    // Ghost is added second, so it is record 2; a new GUID therefore becomes record 3.
    QVERIFY(fx.db.addPlayer(QStringLiteral("Ghost"), QStringLiteral("3002"), QStringLiteral("Admin")));
}

// tableText renders each record as ID|name|group|GUID|first seen|last seen|server|kills|deaths.
const QString Seen = QStringLiteral("2026-01-05 12:00:00"); // the fixture clock's time
const QString ViperRow = QStringLiteral("1|Viper|D|3001|") + Seen + u'|' + Seen + QStringLiteral("|Alpha|0|0");
const QString GhostRow = QStringLiteral("2|Ghost|Admin|3002|") + Seen + u'|' + Seen + QStringLiteral("|Alpha|0|0");

} // namespace

class TestSetGroup : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // What a GROUP word stores, with the shipped groups (Member is the default).
    void storedValues_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("stored"); // "-" for refused
        QTest::newRow("group, other case") << "aDMIN" << "Admin";
        QTest::newRow("group as spelled") << "Moderator" << "Moderator";
        // The default group's name is stored as the code "D", not as the name.
        QTest::newRow("default group by name") << "member" << "D";
        QTest::newRow("Default") << "DEFAULT" << "D";
        // Owner is stored as "0".
        QTest::newRow("Owner") << "owner" << "0";
        QTest::newRow("Banned") << "banned" << "Banned";
        QTest::newRow("unknown") << "Wizard" << "-";
        // Only group names are accepted; the stored code "D" and a number are both refused.
        QTest::newRow("stored code is no name") << "D" << "-";
        QTest::newRow("number is no name") << "1" << "-";
        QTest::newRow("empty") << "" << "-";
    }
    void storedValues()
    {
        QFETCH(QString, word);
        QFETCH(QString, stored);
        // A permissions table of the shipped length, with only two lines filled in; the group list
        // names Admin, Moderator and Member.
        GroupTable groups;
        QStringList permissions(GroupTable::PermissionLines);
        permissions[0] = QStringLiteral("Admin;Moderator;Member");
        permissions[11] = QStringLiteral("3");
        // The test requires load() to report nothing for this table before it asks for stored
        // values.
        QVERIFY(!groups.load(permissions));
        // value_or turns a refused word (an empty optional) into "-".
        QCOMPARE(storedGroupFor(groups, word).value_or(QStringLiteral("-")), stored);
    }

    void writesTheRecord_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QStringList>("table");
        for (const char* engine : {"sqlite", "postgresql"}) {
            const auto row = [&](const char* name) -> QTestData& {
                return QTest::newRow(qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(engine), QLatin1String(name))))
                       << QString::fromLatin1(engine);
            };
            // The GROUP word is matched in any case and stored as Admin. In the table, "now"
            // stands for a time inside the run's window, and the new record takes the server name
            // Test Server rather than Alpha.
            row("new GUID gets a record in the group")
                << QStringList{"--name", "Rook", "4001", "aDmIn"}
                << "Added player 4001 (\"Rook\") as record 3 in group Admin\n"
                << QStringList{ViperRow, GhostRow, "3|Rook|Admin|4001|now|now|Test Server|0|0"};
            // Without --name, the new record gets an empty name.
            row("new GUID without a name")
                << QStringList{"4001", "Banned"} << "Added player 4001 (\"\") as record 3 in group Banned\n"
                << QStringList{ViperRow, GhostRow, "3||Banned|4001|now|now|Test Server|0|0"};
            // The stored "D" becomes "0", and the message reports the old group as Member (the
            // default group).
            row("default player made owner")
                << QStringList{"3001", "Owner"}
                << "Set player 3001 (\"Viper\", record 1) to group Owner, was Member (the default group)\n"
                << QStringList{QString(ViperRow).replace(QStringLiteral("|D|"), QStringLiteral("|0|")), GhostRow};
            // For a GUID that already has a record, --name is ignored (the message still says
            // Ghost), and MEMBER is stored as "D".
            row("admin put back into the default group by its name")
                << QStringList{"--name", "Ignored", "3002", "MEMBER"}
                << "Set player 3002 (\"Ghost\", record 2) to group Member (the default group), was Admin\n"
                << QStringList{ViperRow, QString(GhostRow).replace(QStringLiteral("|Admin|"), QStringLiteral("|D|"))};
        }
    }
    void writesTheRecord()
    {
        QFETCH(QString, engine);
        QFETCH(QStringList, args);
        QFETCH(QString, out);
        QFETCH(QStringList, table);
        if (engine == u"postgresql" && testPostgresUrl().isEmpty())
            QSKIP("no PostgreSQL test server (scripts/postgres.sh)");
        EngineFixture fx(engine);
        QVERIFY2(fx.opened.ok, qPrintable(fx.opened.error));
        prepareHome(fx);
        // The fixture's connection stays open, as a running instance's would.
        const QDateTime from = QDateTime::currentDateTime().addSecs(-1);
        const ToolRun run = runTool(QStringList{"setgroup", "--home", fx.home()} + args);
        const QDateTime to = QDateTime::currentDateTime().addSecs(1);
        QCOMPARE(run.err, QString());
        QCOMPARE(run.out, out);
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(tableText(fx.db, from, to), table);
    }

    void refusesAndWritesNothing_data()
    {
        // Only the --home case uses {home}; every other case gets the fixture's home from the
        // test.
        QTest::addColumn<QStringList>("args"); // {home} stands for the test folder
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("err");
        const QString usage = QStringLiteral("\n") + setGroupUsageText();
        QTest::newRow("unknown group")
            << QStringList{"3001", "Wizard"} << ""
            << "zentravo setgroup: no group is named \"Wizard\"; choose one of: Admin, Moderator, Member, Owner, "
               "Banned, Default\n";
        // "30O1" has the letter O where a digit should be.
        QTest::newRow("GUID with a letter") << QStringList{"30O1", "Admin"} << ""
                                            << "zentravo setgroup: GUID \"30O1\" is not a run of digits\n" + usage;
        QTest::newRow("GUID 0")
            << QStringList{"0", "Admin"} << ""
            << "zentravo setgroup: GUID \"0\" is the server's placeholder for a player without one\n" + usage;
        QTest::newRow("group missing") << QStringList{"3001"} << ""
                                       << "zentravo setgroup: wants a GUID and a GROUP, got 1 argument(s)\n" + usage;
        // This case gives its own --home, so the test adds none; afterwards the test checks that
        // the folder was not created.
        QTest::newRow("missing home")
            << QStringList{"--home", "{home}/nowhere", "3001", "Admin"} << ""
            << "zentravo setgroup: {home}/nowhere holds no settings file (Data/Settings.txt); start zentravo or run "
               "zentravo configure with this --home first\n";
        // The settings file is replaced by a line with no version, so the tool reads the version
        // as empty.
        QTest::newRow("not a settings file")
            << QStringList{"3001", "Admin"} << "garbled settings"
            << "zentravo setgroup: the settings file {home}/Data/Settings.txt is of version \"\", not 0.5.1; start "
               "zentravo once with this folder so it updates the file\n";
        QTest::newRow("database of another kind")
            << QStringList{"3001", "Admin"} << "access database"
            << "zentravo setgroup: The player database file {home}/Data/old.mdb is a Microsoft Access database "
               "(Standard Jet DB). Point \"Datapath\" in [Advanced] to a new .sqlite file, such as "
               "Data\\playerdb.sqlite; the old file is left as it is\n";
    }
    void refusesAndWritesNothing()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, setup);
        QFETCH(QString, err);
        EngineFixture fx(QStringLiteral("sqlite"));
        QVERIFY2(fx.opened.ok, qPrintable(fx.opened.error));
        prepareHome(fx);
        const QString settingsPath = fx.home() + QStringLiteral("/Data/Settings.txt");
        const QString accessPath = fx.home() + QStringLiteral("/Data/old.mdb");
        // 220 bytes: a 20-byte header, then 200 zero bytes. The explicit length keeps the header's
        // embedded zero bytes, which a plain C string would cut off at the first one.
        const QByteArray access = QByteArray("\0\1\0\0Standard Jet DB\0", 20) + QByteArray(200, '\0');
        if (setup == u"garbled settings")
            QVERIFY(writeAll(settingsPath, "Groups = Admin\r\n"));
        if (setup == u"access database") {
            QVERIFY(writeAll(accessPath, access));
            // Datapath is saved with a backslash, as the expected message spells it.
            QVERIFY(SettingsFile(settingsPath).saveValue(QStringLiteral("Datapath"), QStringLiteral("Data\\old.mdb")));
        }
        // Snapshots taken after setup; whatever the case, the run must leave them unchanged.
        const QByteArray settingsBefore = readAll(settingsPath);
        const QStringList tableBefore = tableText(fx.db);

        QStringList full{QStringLiteral("setgroup")};
        // The fixture's home is added only when the case brings no --home of its own.
        if (!args.contains(QStringLiteral("--home")))
            full << QStringLiteral("--home") << fx.home();
        for (const QString& arg : args)
            full << QString(arg).replace(QStringLiteral("{home}"), fx.home());
        const ToolRun run = runTool(full);
        QCOMPARE(run.err, QString(err).replace(QStringLiteral("{home}"), fx.home()));
        QCOMPARE(run.out, QString());
        QCOMPARE(run.exitCode, 2);

        QCOMPARE(tableText(fx.db), tableBefore);
        // This also checks that the snapshot is the two prepared records, so the table comparison
        // above means something.
        QCOMPARE(tableBefore, (QStringList{ViperRow, GhostRow}));
        QCOMPARE(readAll(settingsPath), settingsBefore);
        // A refused run must not create the missing home folder.
        QVERIFY(!QFileInfo::exists(fx.home() + QStringLiteral("/nowhere")));
        if (setup == u"access database")
            QCOMPARE(readAll(accessPath), access);
    }
};

QTEST_GUILESS_MAIN(TestSetGroup)
#include "tst_setgroup.moc"
