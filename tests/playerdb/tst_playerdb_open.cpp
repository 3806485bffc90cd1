// Opening the player database: reading Datapath, creating a new SQLite file,
// refusing files of another kind, and failing PostgreSQL connections.

#include "PlayerDbFixture.h"
#include "TestSupport.h"

#include "players/PlayerDatabaseLocation.h"

#include <QTest>

using namespace zentravo;
using namespace zentravo::test;

namespace {

const QByteArray SqliteMagic("SQLite format 3\0", 16);

QByteArray accessFile(const char* engineName)
{
    QByteArray bytes(2048, '\x5a');
    bytes.replace(0, 4, QByteArray("\x00\x01\x00\x00", 4));
    bytes.replace(4, 16, QByteArray(engineName, 15) + '\0');
    return bytes;
}

// Runs statements on its own connection to an SQLite file, as another tool would.
bool rawSqlite(const QString& path, const QStringList& statements, QVariant* firstValue = nullptr)
{
    bool ok = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("raw"));
        db.setDatabaseName(path);
        ok = db.open();
        QSqlQuery q(db);
        for (const QString& statement : statements)
            ok = ok && q.exec(statement);
        if (ok && firstValue && q.next())
            *firstValue = q.value(0);
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("raw"));
    return ok;
}

} // namespace

class TestPlayerDbOpen : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void sqlitePaths_data()
    {
        QTest::addColumn<QString>("datapath");
        QTest::addColumn<QString>("expected"); // "~" is the program folder
        QTest::newRow("shipped") << "Data\\playerdb.sqlite" << "~/Data/playerdb.sqlite";
        QTest::newRow("sub-folder") << "Data\\db\\players.sqlite" << "~/Data/db/players.sqlite";
        QTest::newRow("blanks around") << "  Data/playerdb.sqlite " << "~/Data/playerdb.sqlite";
        QTest::newRow("dot-dot") << "Data\\..\\players.sqlite" << "~/players.sqlite";
        QTest::newRow("absolute") << "/srv/zentravo/players.sqlite" << "/srv/zentravo/players.sqlite";
    }

    void sqlitePaths()
    {
        QFETCH(QString, datapath);
        QFETCH(QString, expected);
        const QString home = QStringLiteral("/opt/zentravo");
        QString error;
        const auto where = PlayerDatabaseLocation::parse(datapath, home, &error);
        QVERIFY2(where, qPrintable(error));
        QCOMPARE(where->engine, PlayerDatabaseLocation::Engine::SQLite);
        QCOMPARE(where->filePath, expected.replace(u'~', home));
        QCOMPARE(where->describe(), QStringLiteral("SQLite ") + expected);
    }

    void postgresUrls_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("shown");
        QTest::newRow("full") << "postgresql://zentravo:S3cretPw@127.0.0.1:5433/zentravo_test" << "127.0.0.1" << 5433
                              << "zentravo" << "S3cretPw" << "zentravo_test"
                              << "PostgreSQL 127.0.0.1:5433/zentravo_test";
        QTest::newRow("default port") << "postgresql://admin:S3cretPw@db.example/players" << "db.example" << 5432
                                      << "admin" << "S3cretPw" << "players" << "PostgreSQL db.example:5432/players";
        QTest::newRow("percent-encoded") << "postgres://ad%40min:p%40ss%3Aw%2Frd@localhost:6000/players"
                                         << "localhost" << 6000 << "ad@min" << "p@ss:w/rd" << "players"
                                         << "PostgreSQL localhost:6000/players";
        QTest::newRow("IPv6") << "postgresql://u:S3cretPw@[::1]:5432/players" << "::1" << 5432 << "u" << "S3cretPw"
                              << "players" << "PostgreSQL [::1]:5432/players";
    }

    void postgresUrls()
    {
        QFETCH(QString, url);
        QString error;
        const auto where = PlayerDatabaseLocation::parse(url, QStringLiteral("/opt/zentravo"), &error);
        QVERIFY2(where, qPrintable(error));
        QCOMPARE(where->engine, PlayerDatabaseLocation::Engine::PostgreSQL);
        QTEST(where->host, "host");
        QTEST(where->port, "port");
        QTEST(where->user, "user");
        QTEST(where->password, "password");
        QTEST(where->database, "database");
        QTEST(where->describe(), "shown");
    }

    void unusableDatapathIsRefused_data()
    {
        QTest::addColumn<QString>("datapath");
        QTest::addColumn<QString>("reason");
        QTest::newRow("empty") << "  " << "No database is named by Datapath";
        QTest::newRow("Windows drive") << "C:\\Zentravo\\Data\\playerdb.mdb" << "Windows drive path";
        QTest::newRow("no host") << "postgresql://u:S3cretPw@/players" << "no host";
        QTest::newRow("port not a number") << "postgresql://u:S3cretPw@db:abc/players" << "bad port";
        QTest::newRow("port too large") << "postgresql://u:S3cretPw@db:70000/players" << "bad port";
        QTest::newRow("port zero") << "postgresql://u:S3cretPw@db:0/players" << "port out of range";
        QTest::newRow("no database") << "postgresql://u:S3cretPw@db:5432" << "no database name";
        QTest::newRow("database path") << "postgresql://u:S3cretPw@db/a/b" << "no database name";
        QTest::newRow("options") << "postgresql://u:S3cretPw@db/players?sslmode=require" << "not supported";
    }

    void unusableDatapathIsRefused()
    {
        QFETCH(QString, datapath);
        QFETCH(QString, reason);
        VirtualClock clock;
        PlayerDatabase db(clock);
        const auto result = db.open(datapath, QStringLiteral("/opt/zentravo"));
        QVERIFY(!result.ok);
        QVERIFY2(result.error.contains(reason), qPrintable(result.error));
        QVERIFY2(!result.error.contains(u"S3cretPw"), qPrintable(result.error));
        QVERIFY(!db.isOpen());
        QCOMPARE(db.describe(), QString());
    }

    void missingFileIsCreatedAndNoted()
    {
        QTemporaryDir home;
        const QString path = home.filePath(QStringLiteral("Data/new/players.sqlite"));
        VirtualClock clock;
        {
            PlayerDatabase db(clock);
            const auto result = db.open(QStringLiteral("Data\\new\\players.sqlite"), home.path());
            QVERIFY2(result.ok, qPrintable(result.error));
            QCOMPARE(result.notes.size(), 2);
            QVERIFY2(result.notes[0].contains(home.filePath(QStringLiteral("Data/new"))), qPrintable(result.notes[0]));
            QCOMPARE(result.notes[1], QStringLiteral("Created a new player database at ") + path);
            QCOMPARE(db.describe(), QStringLiteral("SQLite ") + path);
            QVERIFY(db.addPlayer(QStringLiteral("Rook"), QStringLiteral("8326146"), QStringLiteral("D")));
        }
        QVERIFY(readAll(path).startsWith(SqliteMagic));

        PlayerDatabase again(clock);
        const auto result = again.open(QStringLiteral("Data\\new\\players.sqlite"), home.path());
        QVERIFY2(result.ok, qPrintable(result.error));
        QCOMPARE(result.notes, QStringList()); // an existing database is nothing to remark on
        QVERIFY(again.findPlayerId(QStringLiteral("8326146")) > 0);
    }

    void emptyFileBecomesNewDatabase()
    {
        QTemporaryDir home;
        const QString path = home.filePath(QStringLiteral("players.sqlite"));
        QVERIFY(writeAll(path, QByteArray()));
        VirtualClock clock;
        PlayerDatabase db(clock);
        const auto result = db.open(path, home.path());
        QVERIFY2(result.ok, qPrintable(result.error));
        QCOMPARE(result.notes,
                 QStringList{QStringLiteral("Set up the empty file %1 as a new player database").arg(path)});
        QVERIFY(db.addPlayer(QStringLiteral("Rook"), QStringLiteral("8326146"), QStringLiteral("D")));
        QVERIFY(readAll(path).startsWith(SqliteMagic));
    }

    void foreignFileIsLeftAlone_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("appearance");
        QTest::newRow("Jet") << accessFile("Standard Jet DB") << "Microsoft Access database (Standard Jet DB)";
        QTest::newRow("ACE") << accessFile("Standard ACE DB") << "Microsoft Access database (Standard ACE DB)";
        QTest::newRow("text") << QByteArray("ID;UserName;Group;guid\r\n1;Rook;D;8326146\r\n")
                              << "not an SQLite database";
        QTest::newRow("short") << QByteArray("SQLite") << "too short";
    }

    void foreignFileIsLeftAlone()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, appearance);
        QTemporaryDir home;
        QVERIFY(QDir(home.path()).mkpath(QStringLiteral("Data")));
        const QString path = home.filePath(QStringLiteral("Data/playerdb.mdb"));
        QVERIFY(writeAll(path, bytes));
        VirtualClock clock;
        PlayerDatabase db(clock);
        QStringList reports;
        db.setErrorReporter([&](const QString& message) { reports.append(message); });

        const auto result = db.open(QStringLiteral("Data\\playerdb.mdb"), home.path());
        QVERIFY(!result.ok);
        for (const QString& part : {path, appearance, QStringLiteral("\"Datapath\" in [Advanced]"),
                                    QStringLiteral(".sqlite"), QStringLiteral("left as it is")})
            QVERIFY2(result.error.contains(part), qPrintable(result.error));

        // Nothing reaches the file, not even through later operations.
        QVERIFY(!db.isOpen());
        QVERIFY(!db.addPlayer(QStringLiteral("Rook"), QStringLiteral("8326146"), QStringLiteral("D")));
        QCOMPARE(db.recordCount(), 0);
        QCOMPARE(readAll(path), bytes);
        QCOMPARE(QDir(home.filePath(QStringLiteral("Data"))).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("playerdb.mdb")});
        QCOMPARE(reports, QStringList()); // open() has said it; no report per access
    }

    void folderIsRefused()
    {
        QTemporaryDir home;
        VirtualClock clock;
        PlayerDatabase db(clock);
        const auto result = db.open(home.path(), home.path());
        QVERIFY(!result.ok);
        QVERIFY2(result.error.contains(u"is a folder"), qPrintable(result.error));
    }

    void otherSqliteDatabaseGainsTheTable()
    {
        QTemporaryDir home;
        const QString path = home.filePath(QStringLiteral("shared.sqlite"));
        QVERIFY(rawSqlite(path, {QStringLiteral("CREATE TABLE bans (guid TEXT)"),
                                 QStringLiteral("INSERT INTO bans VALUES ('8326146')")}));
        VirtualClock clock;
        PlayerDatabase db(clock);
        const auto result = db.open(path, home.path());
        QVERIFY2(result.ok, qPrintable(result.error));
        // Worth a note: a mistyped Datapath may have led here.
        QCOMPARE(result.notes,
                 QStringList{QStringLiteral("Created table playerdb in the player database (SQLite %1)").arg(path)});
        QVERIFY(db.addPlayer(QStringLiteral("Rook"), QStringLiteral("8326146"), QStringLiteral("D")));
        db.close();
        QVariant count;
        QVERIFY(rawSqlite(path, {QStringLiteral("SELECT COUNT(*) FROM bans")}, &count));
        QCOMPARE(count.toInt(), 1);
    }

    void tableOfAnotherShapeIsRefused()
    {
        QTemporaryDir home;
        const QString path = home.filePath(QStringLiteral("players.sqlite"));
        QVERIFY(rawSqlite(path, {QStringLiteral("CREATE TABLE playerdb (ID INTEGER PRIMARY KEY, name TEXT)")}));
        const QByteArray before = readAll(path);
        VirtualClock clock;
        PlayerDatabase db(clock);
        const auto result = db.open(path, home.path());
        QVERIFY(!result.ok);
        QVERIFY2(result.error.contains(u"lacks columns"), qPrintable(result.error));
        QCOMPARE(readAll(path), before);
    }

    void openReplacesTheEarlierConnection()
    {
        QTemporaryDir home;
        VirtualClock clock;
        PlayerDatabase db(clock);
        QVERIFY(db.open(QStringLiteral("Data\\a.sqlite"), home.path()).ok);
        QVERIFY(db.addPlayer(QStringLiteral("Rook"), QStringLiteral("8326146"), QStringLiteral("D")));
        QVERIFY(db.open(QStringLiteral("Data\\b.sqlite"), home.path()).ok);
        QCOMPARE(db.recordCount(), 0);
        QVERIFY(db.open(QStringLiteral("Data\\a.sqlite"), home.path()).ok);
        QCOMPARE(db.recordCount(), 1);

        // A failed open leaves nothing of the earlier database in use.
        QVERIFY(writeAll(home.filePath(QStringLiteral("Data/c.mdb")), accessFile("Standard Jet DB")));
        QVERIFY(!db.open(QStringLiteral("Data\\c.mdb"), home.path()).ok);
        QCOMPARE(db.recordCount(), 0);
        QCOMPARE(db.findPlayerId(QStringLiteral("8326146")), 0);
    }

    void instancesKeepSeparateConnections()
    {
        QTemporaryDir home;
        VirtualClock clock;
        {
            PlayerDatabase a(clock);
            PlayerDatabase b(clock);
            QVERIFY(a.open(QStringLiteral("Data\\a.sqlite"), home.path()).ok);
            QVERIFY(b.open(QStringLiteral("Data\\b.sqlite"), home.path()).ok);
            QVERIFY(a.addPlayer(QStringLiteral("Rook"), QStringLiteral("8326146"), QStringLiteral("D")));
            QCOMPARE(a.recordCount(), 1);
            QCOMPARE(b.recordCount(), 0);
        }
        QCOMPARE(QSqlDatabase::connectionNames(), QStringList()); // each removed its own
    }

    void unreachableServerFailsWithoutPassword()
    {
        VirtualClock clock;
        PlayerDatabase db(clock);
        // Nothing listens on port 1 of the loopback interface.
        const auto result = db.open(QStringLiteral("postgresql://zentravo:S3cretPw@127.0.0.1:1/zentravo_test"), {});
        QVERIFY(!result.ok);
        QVERIFY2(result.error.contains(u"PostgreSQL 127.0.0.1:1/zentravo_test"), qPrintable(result.error));
        QVERIFY2(!result.error.contains(u"S3cretPw"), qPrintable(result.error));
        QVERIFY(!db.isOpen());
        QCOMPARE(db.findPlayerId(QStringLiteral("8326146")), 0);
    }

    void wrongPasswordIsRefused()
    {
        if (testPostgresUrl().isEmpty())
            QSKIP("ZENTRAVO_TEST_PG_URL is not set (scripts/postgres.sh starts a test server)");
        QString error;
        const auto where = PlayerDatabaseLocation::parse(testPostgresUrl(), {}, &error);
        QVERIFY2(where, qPrintable(error));
        const QString url = QStringLiteral("postgresql://%1:Wr0ngPass@%2:%3/%4")
                                .arg(where->user, where->host)
                                .arg(where->port)
                                .arg(where->database);
        VirtualClock clock;
        PlayerDatabase db(clock);
        const auto result = db.open(url, {});
        QVERIFY(!result.ok);
        QVERIFY2(result.error.contains(u"password authentication failed"), qPrintable(result.error));
        QVERIFY2(!result.error.contains(u"Wr0ngPass"), qPrintable(result.error));
    }
};

QTEST_GUILESS_MAIN(TestPlayerDbOpen)
#include "tst_playerdb_open.moc"
