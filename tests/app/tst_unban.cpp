// "zentravo unban": the real binary over a test folder and the simulated game
// server in this process (real loopback socket): the record afterwards, the
// exact lines the server received, and what the tool said.

#include "app/PlayersCommand.h"
#include "app/UnbanCommand.h"
#include "gamesim/GameSimFixture.h"

#include "ToolFixture.h"

using namespace zentravo;
using namespace zentravo::test;
using gamesim::GameSimFixture;

namespace {

// Every row uses this value for both of its time columns, since each player in the table was added
// at the same fixture time.
const QString Seen = QStringLiteral("2026-01-05 12:00:00"); // the fixture clock's time
QString row(int id, const QString& name, const QString& group, const QString& guid)
{
    // Gives one expected row as tableText prints it; the %5 appears twice, so both time columns
    // carry Seen. For example, row(2, "Ghost", "Banned", "3002") becomes "2|Ghost|Banned|3002|",
    // then Seen twice, then "|Alpha|0|0".
    return QStringLiteral("%1|%2|%3|%4|%5|%5|Alpha|0|0").arg(QString::number(id), name, group, guid, Seen);
}

// Seen before: one of the default group, four banned, one of them with a
// name that holds quotes and a ";", one whose name is nothing but those.
const QStringList Table{
    row(1, QStringLiteral("Viper"), QStringLiteral("D"), QStringLiteral("3001")),
    row(2, QStringLiteral("Ghost"), QStringLiteral("Banned"), QStringLiteral("3002")),
    row(3, QStringLiteral("Big \"Bad\"; Wolf"), QStringLiteral("Banned"), QStringLiteral("3003")),
    row(4, QStringLiteral("\";\""), QStringLiteral("Banned"), QStringLiteral("3004")),
    row(5, QStringLiteral("Nobody"), QStringLiteral("banned"), QStringLiteral("3005")),
};

// Builds an engine fixture with a player database and an in-process game server. The constructor
// fills both with the starting state that every test checks through ok() before it runs the tool.
struct Setup {
    EngineFixture fx;
    GameSimFixture server;

    explicit Setup(const QString& engine, const QString& password = {}) : fx(engine)
    {
        // If either fixture failed, the constructor stops early; ok() then returns false and the
        // caller prints both errors.
        if (!fx.opened.ok || !server.ok())
            return;
        // An empty password means the server's own, so the tool gets in. A non-empty one is
        // written into the tool's settings instead, so the server refuses it.
        prepareToolHome(fx, server.sim().rconPort(),
                        password.isEmpty() ? QString::fromLatin1(server.sim().password()) : password);
        // Added in Table's order, so the record numbers the tool prints (record 2 for Ghost, and
        // so on) match Table's ids.
        fx.db.addPlayer(QStringLiteral("Viper"), QStringLiteral("3001"), QStringLiteral("D"));
        fx.db.addPlayer(QStringLiteral("Ghost"), QStringLiteral("3002"), QStringLiteral("Banned"));
        fx.db.addPlayer(QStringLiteral("Big \"Bad\"; Wolf"), QStringLiteral("3003"), QStringLiteral("Banned"));
        fx.db.addPlayer(QStringLiteral("\";\""), QStringLiteral("3004"), QStringLiteral("Banned"));
        // Nobody's group is the lower-case "banned", which the tool still treats as banned.
        fx.db.addPlayer(QStringLiteral("Nobody"), QStringLiteral("3005"), QStringLiteral("banned"));
        // The server's own ban list holds Ghost and the wolf.
        for (const auto& [name, guid] : {std::pair{"Ghost", "3002"}, std::pair{"Big Bad Wolf", "3003"}}) {
            gamesim::PlayerSetup player;
            // The wolf joins under his name with the quotes and ";" removed, which is the form
            // unbanLine sends, so his ban can be lifted by name.
            player.name = name;
            player.guid = guid;
            player.ping = 40;
            // joinPlayer returns the slot, and banclient takes that slot number rather than a name
            // or GUID.
            const int slot = server.sim().joinPlayer(player);
            server.sim().runCommand("banclient " + QByteArray::number(slot));
        }
    }
    // The ban list must hold exactly Ghost and the wolf, so every test starts from the same server
    // state.
    bool ok() { return fx.opened.ok && server.ok() && serverBans() == QStringList{"3002", "3003"}; }
    // Returns the RCON lines the server received, in the order they arrived, decoded as Latin-1.
    QStringList received()
    {
        QStringList lines;
        for (const auto& command : server.sim().receivedCommands())
            lines << QString::fromLatin1(command.text);
        return lines;
    }
    // Only the two GUIDs banned in Setup are looked at, always in the order 3002, 3003, so
    // expected lists must use that order.
    QStringList serverBans()
    {
        QStringList banned;
        for (const char* guid : {"3002", "3003"}) {
            if (server.sim().isBanned(guid))
                banned << QLatin1String(guid);
        }
        return banned;
    }
    // The port and home folder change on every run, so expected texts carry {port} and {home}, and
    // these are filled in before comparing.
    QString fill(QString text)
    {
        return text.replace(QStringLiteral("{port}"), QString::number(server.sim().rconPort()))
            .replace(QStringLiteral("{home}"), fx.home());
    }
};

// Expected table after one record's group changed; index is the 0-based row in Table, so record id
// minus one. Both spellings are replaced, so the lower-case row 4 works too: changed(4, "0") turns
// "|banned|" into "|0|".
QStringList changed(int index, const QString& group)
{
    QStringList table = Table;
    table[index].replace(QStringLiteral("|Banned|"), u'|' + group + u'|').replace(QStringLiteral("|banned|"), u'|' + group + u'|');
    return table;
}

} // namespace

// Tests unbanLine on its own, then runs the built tool against Setup and checks the record, the
// server, and what the tool printed.
class TestUnban : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Quotes, ";" and line ends are removed from the name. A non-ASCII letter stays. When nothing
    // but blanks remains, the result is an empty string rather than a line with an empty name.
    void lineForName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("line");
        QTest::newRow("plain") << "Ghost" << "unbanuser \"Ghost\"";
        QTest::newRow("quotes and separator dropped") << "Big \"Bad\"; Wolf" << "unbanuser \"Big Bad Wolf\"";
        QTest::newRow("line ends dropped") << "Evil\r\nquit" << "unbanuser \"Evilquit\"";
        QTest::newRow("Windows-1252 letter kept") << QString::fromUtf8("Zoë") << QString::fromUtf8("unbanuser \"Zoë\"");
        QTest::newRow("nothing left") << "\";\"" << "";
        QTest::newRow("only blanks left") << " ; " << "";
    }
    void lineForName()
    {
        QFETCH(QString, name);
        QFETCH(QString, line);
        QCOMPARE(unbanLine(name), line);
    }

    // The record changes, and the server hears the one line and answers.
    void unbansAndTellsTheServer_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QStringList>("received");
        QTest::addColumn<QStringList>("table");
        QTest::addColumn<QStringList>("serverBans"); // the server's own list afterwards
        // Each case runs once per database engine, and the row name starts with the engine so
        // failures can be told apart.
        for (const char* engine : {"sqlite", "postgresql"}) {
            // Adds a named row and its engine column, and the caller streams the rest. It hides
            // the file-level row() inside this loop.
            const auto row = [&](const char* name) -> QTestData& {
                return QTest::newRow(qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(engine), QLatin1String(name))))
                       << QString::fromLatin1(engine);
            };
            // With no GROUP the record goes to the default group. The tool names it Member, the
            // table stores it as "D", and Ghost's server ban is lifted, leaving only 3003.
            row("back into the default group")
                << QStringList{"3002"}
                << "Unbanned player 3002 (\"Ghost\", record 2): group Member (the default group), was Banned\n"
                   "Sent to the game server 127.0.0.1:{port}: unbanuser \"Ghost\"\n"
                   "The server answered without a message\n"
                << QStringList{"unbanuser \"Ghost\""} << changed(1, "D") << QStringList{"3003"};
            // "aDMIN" matches Admin in any case and is printed in its own spelling. The sent name
            // drops quotes and ";", which matches the name the wolf joined under, so his server
            // ban goes.
            row("into a group named in another case, the name made safe")
                << QStringList{"3003", "aDMIN"}
                << "Unbanned player 3003 (\"Big \"Bad\"; Wolf\", record 3): group Admin, was Banned\n"
                   "Sent to the game server 127.0.0.1:{port}: unbanuser \"Big Bad Wolf\"\n"
                   "The server answered without a message\n"
                << QStringList{"unbanuser \"Big Bad Wolf\""} << changed(2, "Admin") << QStringList{"3002"};
            // Owner is stored as "0". The server held no ban by that name and replied with a
            // message, which the tool passes on; this still counts as success, with exit 0 and
            // both server bans unchanged.
            row("owner; the server had no ban and says so")
                << QStringList{"3005", "Owner"}
                << "Unbanned player 3005 (\"Nobody\", record 5): group Owner, was Banned\n"
                   "Sent to the game server 127.0.0.1:{port}: unbanuser \"Nobody\"\n"
                   "The server answered: Nobody is not banned.\n"
                << QStringList{"unbanuser \"Nobody\""} << changed(4, "0") << QStringList{"3002", "3003"};
        }
    }
    void unbansAndTellsTheServer()
    {
        QFETCH(QString, engine);
        QFETCH(QStringList, args);
        QFETCH(QString, out);
        QFETCH(QStringList, received);
        QFETCH(QStringList, table);
        QFETCH(QStringList, serverBans);
        // PostgreSQL rows are skipped rather than failed when no test server URL is set.
        if (engine == u"postgresql" && testPostgresUrl().isEmpty())
            QSKIP("no PostgreSQL test server (scripts/postgres.sh)");
        Setup setup(engine);
        QVERIFY2(setup.ok(), qPrintable(setup.fx.opened.error + setup.server.error()));
        // Confirms the starting record before the run, so the later table check reflects only what
        // the tool changed.
        QCOMPARE(tableText(setup.fx.db), Table);

        // Runs the real binary with --home pointing at this fixture's folder, followed by the
        // row's GUID and optional group.
        const ToolRun run = runTool(QStringList{"unban", "--home", setup.fx.home()} + args);
        QCOMPARE(run.err, QString());
        QCOMPARE(run.out, setup.fill(out));
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(setup.received(), received);
        QCOMPARE(tableText(setup.fx.db), table);
        QCOMPARE(setup.serverBans(), serverBans);
    }

    // The record is changed but the server was not told: exit status 3 and
    // the line to type by hand.
    void serverNotTold_data()
    {
        // The fault is "silent", "wrong password", or empty, in which case the failure comes from
        // the record itself.
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("guid");
        QTest::addColumn<QString>("err");
        QTest::addColumn<QStringList>("received");
        QTest::addColumn<QStringList>("table");
        QTest::addColumn<QStringList>("serverBans");
        // Every failed send ends with the exact line for the operator to type by hand.
        const QString byHand = QStringLiteral("Type this in the game server's console (or send it over RCON) by "
                                              "hand:\nunbanuser \"Ghost\"\n");
        // The server carried out the unban but sent no reply within 3 seconds, so its ban list
        // loses Ghost while the tool reports failure.
        QTest::newRow("server does not answer")
            << "silent" << "3002"
            << "zentravo unban: the game server 127.0.0.1:{port} did not answer within 3 seconds, so it may still "
               "hold the ban. " + byHand
            << QStringList{"unbanuser \"Ghost\""} << changed(1, "D")
            << QStringList{"3003"}; // it did the work; only the answer was lost
        // The server received the line but refused the password, so both bans remain while the
        // record is already changed.
        QTest::newRow("password refused")
            << "wrong password" << "3002"
            << "zentravo unban: the game server 127.0.0.1:{port} refused the RCON password of the settings "
               "(\"Invalid password.\"). " + byHand
            << QStringList{"unbanuser \"Ghost\""} << changed(1, "D") << QStringList{"3002", "3003"};
        // Record 3004's name is only quotes and ";", so unbanLine gives nothing and no line is
        // sent. The record still moves to the default group.
        QTest::newRow("no name left to send")
            << "" << "3004"
            << "zentravo unban: the record has no name the game server could know him by, so nothing was sent; if "
               "the server's ban list holds him, remove him there by hand\n"
            << QStringList{} << changed(3, "D") << QStringList{"3002", "3003"};
    }
    void serverNotTold()
    {
        QFETCH(QString, fault);
        QFETCH(QString, guid);
        QFETCH(QString, err);
        QFETCH(QStringList, received);
        QFETCH(QStringList, table);
        QFETCH(QStringList, serverBans);
        // Only the tool's settings get "wrong"; the server keeps its own password.
        Setup setup(QStringLiteral("sqlite"), fault == u"wrong password" ? QStringLiteral("wrong") : QString());
        QVERIFY(setup.ok());
        // Switched on only after Setup has made and checked the bans.
        setup.server.sim().faults().rconSilent = fault == u"silent";
        const ToolRun run = runTool({"unban", "--home", setup.fx.home(), guid});
        QCOMPARE(run.err, setup.fill(err));
        // The record change is still reported on stdout as exactly one line, while the failure
        // goes to stderr.
        QVERIFY2(run.out.startsWith(QStringLiteral("Unbanned player %1 ").arg(guid)), qPrintable(run.out));
        QCOMPARE(run.out.count(u'\n'), 1);
        // The record was changed, so this exit status differs from the status 2 that refusals
        // give.
        QCOMPARE(run.exitCode, ServerNotToldExit);
        QCOMPARE(setup.received(), received);
        QCOMPARE(tableText(setup.fx.db), table);
        QCOMPARE(setup.serverBans(), serverBans);
    }

    // The program's help names both tools; each has its own.
    void helpTexts()
    {
        const ToolRun help = runTool({"--help"});
        QCOMPARE(help.exitCode, 0);
        QVERIFY(help.out.contains(QStringLiteral("  zentravo unban [--home DIR] GUID [GROUP]\n")));
        QVERIFY(help.out.contains(QStringLiteral("  zentravo players [--home DIR] [--group GROUP] [--name PIECE]\n")));
        const ToolRun unban = runTool({"unban", "--help"});
        QCOMPARE(unban.out, unbanUsageText());
        QCOMPARE(unban.exitCode, 0);
        // The home folder does not exist, yet --help still prints the usage and exits 0.
        const ToolRun players = runTool({"players", "--home", "/nonexistent", "--help"});
        QCOMPARE(players.out, playersUsageText());
        QCOMPARE(players.exitCode, 0);
    }

    void refusesAndChangesNothing_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("err");
        // The usage text is appended, after a blank line, only for argument errors: a bad GUID or
        // too many arguments.
        const QString usage = QStringLiteral("\n") + unbanUsageText();
        // Viper's group is the default "D", so there is nothing to lift.
        QTest::newRow("not banned")
            << QStringList{"3001"} << ""
            << "zentravo unban: player 3001 (\"Viper\", record 1) is not banned; his group is Member (the default "
               "group)\n";
        QTest::newRow("unknown GUID")
            << QStringList{"4001"} << ""
            << "zentravo unban: no player with GUID 4001 is in the player database (SQLite "
               "{home}/Data/playerdb.sqlite)\n";
        // "BANNED" matches the Banned group in any case but is refused. The list of choices then
        // leaves Banned out.
        QTest::newRow("into Banned")
            << QStringList{"3002", "BANNED"} << ""
            << "zentravo unban: an unbanned player cannot go into the group Banned; choose one of: Admin, "
               "Moderator, Member, Owner, Default\n";
        // An unknown name gets the full list of groups, Banned included.
        QTest::newRow("unknown group")
            << QStringList{"3002", "Wizard"} << ""
            << "zentravo unban: no group is named \"Wizard\"; choose one of: Admin, Moderator, Member, Owner, "
               "Banned, Default\n";
        QTest::newRow("GUID with a letter")
            << QStringList{"30O2"} << "" << "zentravo unban: GUID \"30O2\" is not a run of digits\n" + usage;
        QTest::newRow("too many arguments")
            << QStringList{"3002", "Admin", "now"} << ""
            << "zentravo unban: wants a GUID and at most one GROUP, got 3 argument(s)\n" + usage;
        // Setting Server DName to FIRST is what makes the tool see the server as not configured.
        QTest::newRow("server not configured")
            << QStringList{"3002"} << "unconfigured"
            << "zentravo unban: the game server of {home} is not configured yet; run zentravo configure with this "
               "--home first\n";
        // The settings file gives Datapath with a backslash, while the error shows the path with
        // forward slashes.
        QTest::newRow("no database file yet")
            << QStringList{"3002"} << "other database"
            << "zentravo unban: there is no player database at {home}/Data/none.sqlite yet (Datapath in "
               "[Advanced]); zentravo creates it when it first runs\n";
    }
    void refusesAndChangesNothing()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, setup);
        QFETCH(QString, err);
        Setup s(QStringLiteral("sqlite"));
        QVERIFY(s.ok());
        SettingsFile settings(s.fx.home() + QStringLiteral("/Data/Settings.txt"));
        if (setup == u"unconfigured")
            QVERIFY(settings.saveValue(QStringLiteral("Server DName"), QStringLiteral("FIRST")));
        if (setup == u"other database")
            QVERIFY(settings.saveValue(QStringLiteral("Datapath"), QStringLiteral("Data\\none.sqlite")));
        // The snapshot is taken after the row's own edits, so the check below proves the tool
        // wrote nothing to the settings.
        const QByteArray settingsBefore = readAll(settings.path());

        const ToolRun run = runTool(QStringList{"unban", "--home", s.fx.home()} + args);
        QCOMPARE(run.err, s.fill(err));
        QCOMPARE(run.out, QString());
        // Every refusal exits with 2 and leaves the server, the table, the settings and the file
        // system as they were.
        QCOMPARE(run.exitCode, 2);
        QCOMPARE(s.received(), QStringList());
        QCOMPARE(tableText(s.fx.db), Table);
        QCOMPARE(readAll(settings.path()), settingsBefore);
        // A missing database must not be created by the tool.
        QVERIFY(!QFileInfo::exists(s.fx.home() + QStringLiteral("/Data/none.sqlite")));
    }
};

QTEST_GUILESS_MAIN(TestUnban)
#include "tst_unban.moc"
