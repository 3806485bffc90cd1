// "zentravo players": the real binary's whole output for a small database on
// SQLite and (when the test server runs) PostgreSQL, filtered by group and by
// a piece of the name.

#include "app/PlayersCommand.h"

#include "ToolFixture.h"

using namespace zentravo;
using namespace zentravo::test;

namespace {

// The header the tool prints before any record; it is tab-separated and spelled exactly as the
// tool prints it, including the mixed case of its column names.
const QString Header = QStringLiteral("ID\tUserName\tGroup\tguid\tFirstSeen\tlastseen\tServer\tkills\tdeaths\n");
// Builds one expected output row. The GUID is 3000 plus the record ID, which matches what fill()
// passes: line(2, ...) gets GUID 3002. Both timestamps are the fixture's fixed time and the server
// is always Alpha. For example, line(1, "Viper", "D", 12, 3) gives
// "1\tViper\tD\t3001\t…\tAlpha\t12\t3\n".
QString line(int id, const QString& name, const QString& group, int kills = 0, int deaths = 0)
{
    return QStringLiteral("%1\t%2\t%3\t%4\t2026-01-05 12:00:00\t2026-01-05 12:00:00\tAlpha\t%5\t%6\n")
        .arg(QString::number(id), name, group, QString::number(3000 + id), QString::number(kills),
             QString::number(deaths));
}

// Member is the default group; one record holds its name instead of "D".
const QString Viper = line(1, QStringLiteral("Viper"), QStringLiteral("D"), 12, 3);
// A name with a non-ASCII letter, so the case-insensitive name filter is checked beyond ASCII.
const QString Zoe = line(2, QString::fromUtf8("Zoë"), QStringLiteral("Admin"));
// fill() stores this name with a real tab, but the expected output shows '?', so the tool must not
// let a tab inside a name split the columns. Its group is stored by the default group's name, in
// lower case.
const QString ZoeUpper = line(3, QString::fromUtf8("ZOË the Tab?Girl"), QStringLiteral("member"));
// % and _ are SQL LIKE wildcards; the --name cases check that they only match themselves.
const QString Percent = line(4, QStringLiteral("100%_sure"), QStringLiteral("Moderator"));
// "100xxsure" would match a filter such as "0%_S" if the wildcards were live. The Owner case
// expects only this record, so "0" is the stored form of Owner.
const QString Lookalike = line(5, QStringLiteral("100xxsure"), QStringLiteral("0"));
const QString Ghost = line(6, QStringLiteral("Ghost"), QStringLiteral("Banned"));

// The expected rows assume these records get IDs 1 to 6 in the order they are added here.
void fill(PlayerDatabase& db)
{
    QVERIFY(db.addPlayer(QStringLiteral("Viper"), QStringLiteral("3001"), QStringLiteral("D")));
    QVERIFY(db.addPlayer(QString::fromUtf8("Zoë"), QStringLiteral("3002"), QStringLiteral("Admin")));
    QVERIFY(db.addPlayer(QString::fromUtf8("ZOË the Tab\tGirl"), QStringLiteral("3003"), QStringLiteral("member")));
    QVERIFY(db.addPlayer(QStringLiteral("100%_sure"), QStringLiteral("3004"), QStringLiteral("Moderator")));
    QVERIFY(db.addPlayer(QStringLiteral("100xxsure"), QStringLiteral("3005"), QStringLiteral("0")));
    QVERIFY(db.addPlayer(QStringLiteral("Ghost"), QStringLiteral("3006"), QStringLiteral("Banned")));
    // Viper's expected row shows 12 kills and 3 deaths, so these two calls set the two counters of
    // record 1.
    db.SaveKD(1, 12, 1);
    db.SaveKD(1, 3, 2);
}

} // namespace

class TestPlayers : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void listsTheRecords_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("out");
        // Every case is built once per engine; the engine prefix keeps the row names unique.
        for (const char* engine : {"sqlite", "postgresql"}) {
            // row() opens a data row that already holds the engine column, so each case adds only
            // its args and out.
            const auto row = [&](const char* name) -> QTestData& {
                return QTest::newRow(qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(engine), QLatin1String(name))))
                       << QString::fromLatin1(engine);
            };
            // With no filter, all six records come out in ID order.
            row("everyone, by ID") << QStringList{} << Header + Viper + Zoe + ZoeUpper + Percent + Lookalike + Ghost;
            row("a group in another case") << QStringList{"--group", "aDMIN"} << Header + Zoe;
            // "Default" matches both the code "D" (Viper) and the stored name "member" (ZoeUpper).
            row("Default, stored as D or by name") << QStringList{"--group", "Default"} << Header + Viper + ZoeUpper;
            // Naming the default group by its own name gives the same result as "Default".
            row("the default group by its name") << QStringList{"--group", "MEMBER"} << Header + Viper + ZoeUpper;
            row("Owner") << QStringList{"--group", "owner"} << Header + Lookalike;
            row("Banned") << QStringList{"--group", "Banned"} << Header + Ghost;
            // If % and _ acted as wildcards, "0%_S" would also match "100xxsure"; only Percent
            // matches, and the s matches in either case.
            row("% and _ taken literally") << QStringList{"--name", "0%_S"} << Header + Percent;
            // As a wildcard, a lone _ would match every name; taken literally, only Percent
            // contains one.
            row("a lone _") << QStringList{"--name", "_"} << Header + Percent;
            row("Windows-1252 letter in any case") << QStringList{"--name", QString::fromUtf8("zoË")} << Header + Zoe + ZoeUpper;
            // The filters combine: both names with ë match, but only ZoeUpper is in the default
            // group.
            row("both filters") << QStringList{"--group", "default", "--name", QString::fromUtf8("ë")} << Header + ZoeUpper;
            // The header is still printed when nothing matches.
            row("no match") << QStringList{"--name", "nobody"} << Header;
        }
    }
    void listsTheRecords()
    {
        QFETCH(QString, engine);
        QFETCH(QStringList, args);
        QFETCH(QString, out);
        if (engine == u"postgresql" && testPostgresUrl().isEmpty())
            QSKIP("no PostgreSQL test server (scripts/postgres.sh)");
        // The fixture opens a database on the chosen engine; prepareToolHome points a tool home at
        // it, and fill() writes through the fixture's connection before the binary runs.
        EngineFixture fx(engine);
        QVERIFY2(fx.opened.ok, qPrintable(fx.opened.error));
        QVERIFY(prepareToolHome(fx));
        fill(fx.db);
        const ToolRun run = runTool(QStringList{"players", "--home", fx.home()} + args);
        // Checking stderr before stdout makes a failing run show the tool's own message.
        QCOMPARE(run.err, QString());
        QCOMPARE(run.out, out);
        QCOMPARE(run.exitCode, 0);
    }

    void refuses_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("err");
        // Argument mistakes end with a blank line and the usage text; the unknown-group and
        // missing-database messages do not.
        const QString usage = QStringLiteral("\n") + playersUsageText();
        QTest::newRow("unknown group")
            << QStringList{"--group", "Wizard"}
            << "zentravo players: no group is named \"Wizard\"; choose one of: Admin, Moderator, Member, Owner, "
               "Banned, Default\n";
        QTest::newRow("empty group") << QStringList{"--group", ""}
                                     << "zentravo players: --group needs a group, not an empty name\n" + usage;
        QTest::newRow("stray argument") << QStringList{"Viper"}
                                        << "zentravo players: takes no arguments besides its options, got \"Viper\"\n"
                                               + usage;
        QTest::newRow("no database file yet")
            << QStringList{"--name", "a"}
            << "zentravo players: there is no player database at {home}/Data/playerdb.sqlite yet (Datapath in "
               "[Advanced]); zentravo creates it when it first runs\n";
    }
    void refuses()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, err);
        // This home holds only a settings file and no database, which the last case needs.
        TestHome home;
        SettingsFile(home.settingsPath()).saveValue(QStringLiteral("Server DName"), QStringLiteral("Test Server"));
        const QByteArray settings = home.settings();
        const ToolRun run = runTool(QStringList{"players", "--home", home.path()} + args);
        // {home} in the expected text becomes the test folder's path.
        QCOMPARE(run.err, QString(err).replace(QStringLiteral("{home}"), home.path()));
        QCOMPARE(run.out, QString());
        QCOMPARE(run.exitCode, 2);
        QCOMPARE(home.settings(), settings);
        // The Data folder still holds only Settings.txt, so a refused run creates no database
        // file.
        QCOMPARE(QDir(home.path() + QStringLiteral("/Data")).entryList(QDir::Files), QStringList{"Settings.txt"});
    }
};

QTEST_GUILESS_MAIN(TestPlayers)
#include "tst_players.moc"
