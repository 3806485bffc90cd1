// The record operations, run on every engine: SQLite always, PostgreSQL when
// ZENTRAVO_TEST_PG_URL names a test server.

#include "PlayerDbFixture.h"

#include <QTest>

#include <memory>

using namespace zentravo;
using namespace zentravo::test;

namespace {

const QDateTime Start(QDate(2026, 1, 5), QTime(12, 0, 0));

} // namespace

class TestPlayerDb : public QObject {
    Q_OBJECT
    std::unique_ptr<EngineFixture> f;

    int add(const QString& name, const QString& guid)
    {
        f->db.addPlayer(name, guid, QStringLiteral("D"));
        return f->db.findPlayerId(guid);
    }

private Q_SLOTS:
    void initTestCase_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::newRow("sqlite") << QStringLiteral("sqlite");
        QTest::newRow("postgresql") << QStringLiteral("postgresql");
    }

    void init()
    {
        QFETCH_GLOBAL(QString, engine);
        if (engine == u"postgresql" && testPostgresUrl().isEmpty())
            QSKIP("ZENTRAVO_TEST_PG_URL is not set (scripts/postgres.sh starts a test server)");
        f = std::make_unique<EngineFixture>(engine);
        QVERIFY2(f->opened.ok, qPrintable(f->opened.error));
    }

    void cleanup() { f.reset(); }

    void firstSightingCreatesOneRecord()
    {
        PlayerDatabase& db = f->db;
        QCOMPARE(db.recordCount(), 0);
        QCOMPARE(db.GetLastID(), QString());
        QVERIFY(db.addPlayer(QStringLiteral("Rook"), QStringLiteral("8326146"), QStringLiteral("D")));
        const int id = db.findPlayerId(QStringLiteral("8326146"));
        QVERIFY(id > 0);
        const auto rec = db.record(id);
        QVERIFY(rec);
        QCOMPARE(rec->userName, QStringLiteral("Rook"));
        QCOMPARE(rec->group, QStringLiteral("D"));
        QCOMPARE(rec->guid, QStringLiteral("8326146"));
        QCOMPARE(rec->firstSeen, Start);
        QCOMPARE(rec->lastSeen, Start);
        QCOMPARE(rec->server, QStringLiteral("Alpha"));
        QCOMPARE(rec->kills, 0);
        QCOMPARE(rec->deaths, 0);
        QCOMPARE(db.firstSeenOf(id), QStringLiteral("2026-01-05 12:00:00"));
        QCOMPARE(db.ReturnPlayerDB(id), QStringLiteral("Rook"));

        // The next poll sees the same GUID: nothing is added or changed.
        f->clock.advance(30'000);
        QVERIFY(!db.addPlayer(QStringLiteral("Rook again"), QStringLiteral("8326146"), QStringLiteral("D")));
        QCOMPARE(db.recordCount(), 1);
        QCOMPARE(db.ReturnPlayerDB(id), QStringLiteral("Rook"));
        QCOMPARE(db.record(id)->firstSeen, Start);
        QCOMPARE(db.GetLastID(), QString::number(id));
        QVERIFY2(f->reports.isEmpty(), qPrintable(f->reports.join(u'\n'))); // a known GUID is no error
    }

    void countAndHighestId()
    {
        const int a = add(QStringLiteral("A"), QStringLiteral("1"));
        const int b = add(QStringLiteral("B"), QStringLiteral("2"));
        const int c = add(QStringLiteral("C"), QStringLiteral("3"));
        QVERIFY(a < b && b < c);
        QCOMPARE(f->db.recordCount(), 3);
        QCOMPARE(f->db.GetLastID(), QString::number(c));
        const QList<PlayerRecord> all = f->db.allRecords();
        QCOMPARE(all.size(), 3);
        QCOMPARE(all[0].id, a);
        QCOMPARE(all[2].guid, QStringLiteral("3"));
    }

    void missingRecordAnswersDefaults_data()
    {
        QTest::addColumn<QString>("which");
        QTest::newRow("id 0") << "zero";
        QTest::newRow("never assigned") << "unknown";
        QTest::newRow("deleted") << "deleted";
    }

    void missingRecordAnswersDefaults()
    {
        QFETCH(QString, which);
        PlayerDatabase& db = f->db;
        const int other = add(QStringLiteral("Other"), QStringLiteral("111"));
        db.SaveKD(other, 4, 1);
        int id = which == u"zero" ? 0 : 99'999;
        if (which == u"deleted") {
            id = add(QStringLiteral("Gone"), QStringLiteral("222"));
            QVERIFY(db.deleteRecord(id));
        }
        QCOMPARE(db.ReturnPlayerDB(id), QString());
        QCOMPARE(db.firstSeenOf(id), QString());
        QCOMPARE(db.getKillZ(id), 0);
        QCOMPARE(db.getDeathZ(id), 0);
        QVERIFY(!db.groupOf(id));
        QVERIFY(!db.record(id));
        QVERIFY(!db.setGroup(id, QStringLiteral("Banned")));
        QVERIFY(!db.deleteRecord(id));
        f->clock.advance(60'000);
        db.recordVisit(id, QStringLiteral("Ghost"));
        db.touchLastSeen(QString::number(id));
        db.SaveKD(id, 9, 1);

        // None of it touched the record that does exist.
        QCOMPARE(db.recordCount(), 1);
        const auto rec = db.record(other);
        QCOMPARE(rec->userName, QStringLiteral("Other"));
        QCOMPARE(rec->lastSeen, Start);
        QCOMPARE(rec->kills, 4);
        QVERIFY(f->reports.isEmpty());
    }

    void guidsMatchLiterally_data()
    {
        QTest::addColumn<QString>("lookup");
        QTest::addColumn<QString>("name"); // "" when nothing may match
        QTest::newRow("exact") << "abc" << "lower";
        QTest::newRow("other case stored too") << "ABC" << "upper";
        QTest::newRow("case differs") << "Abc" << "";
        QTest::newRow("trailing blank") << "abc " << "";
        QTest::newRow("quotes stored") << "1' OR '1'='1" << "O'Brien; --";
        QTest::newRow("quotes not stored") << "' OR ''='" << "";
        QTest::newRow("semicolon") << "x'; DELETE FROM playerdb; --" << "semi";
        QTest::newRow("LIKE wildcard") << "_bc" << "";
        QTest::newRow("empty") << "" << "";
    }

    void guidsMatchLiterally()
    {
        QFETCH(QString, lookup);
        QFETCH(QString, name);
        const QList<QPair<QString, QString>> stored{{"abc", "lower"},
                                                    {"ABC", "upper"},
                                                    {"1' OR '1'='1", "O'Brien; --"},
                                                    {"x'; DELETE FROM playerdb; --", "semi"}};
        for (const auto& [guid, player] : stored)
            QVERIFY2(add(player, guid) > 0, qPrintable(guid));

        const int id = f->db.findPlayerId(lookup);
        QCOMPARE(f->db.ReturnPlayerDB(id), name);
        if (!name.isEmpty())
            QCOMPARE(f->db.record(id)->guid, lookup);
        QCOMPARE(f->db.recordCount(), 4);
    }

    void arrivalsMoveLastSeenOnly()
    {
        PlayerDatabase& db = f->db;
        const int id = add(QStringLiteral("Rook"), QStringLiteral("8326146"));
        const int bystander = add(QStringLiteral("Wolf"), QStringLiteral("777"));

        f->clock.advance(90'000);
        db.setServerName(QStringLiteral("Bravo"));
        db.recordVisit(id, QStringLiteral("Rook II"));
        auto rec = db.record(id);
        QCOMPARE(rec->userName, QStringLiteral("Rook II"));
        QCOMPARE(rec->lastSeen, Start.addSecs(90));
        QCOMPARE(rec->firstSeen, Start);
        QCOMPARE(rec->server, QStringLiteral("Bravo"));

        f->clock.advance(60'000);
        db.setServerName(QStringLiteral("Charlie"));
        db.touchLastSeen(QString::number(id));
        for (const QString& nothing : {QStringLiteral("0"), QStringLiteral("abc"), QString()})
            db.touchLastSeen(nothing);
        rec = db.record(id);
        QCOMPARE(rec->userName, QStringLiteral("Rook II"));
        QCOMPARE(rec->lastSeen, Start.addSecs(150));
        QCOMPARE(rec->firstSeen, Start);
        QCOMPARE(rec->server, QStringLiteral("Charlie"));
        QCOMPARE(db.firstSeenOf(id), QStringLiteral("2026-01-05 12:00:00"));

        rec = db.record(bystander);
        QCOMPARE(rec->lastSeen, Start);
        QCOMPARE(rec->server, QStringLiteral("Alpha"));
    }

    void killsAndDeaths()
    {
        PlayerDatabase& db = f->db;
        const int id = add(QStringLiteral("Rook"), QStringLiteral("8326146"));
        const int other = add(QStringLiteral("Wolf"), QStringLiteral("777"));
        QCOMPARE(db.getKillZ(id), 0); // never written: empty column
        QCOMPARE(db.getDeathZ(id), 0);

        db.SaveKD(id, 7, 1);
        db.SaveKD(id, 3, 2);
        QCOMPARE(db.getKillZ(id), 7);
        QCOMPARE(db.getDeathZ(id), 3);
        db.SaveKD(id, 4, 0); // anything but 1 means deaths
        QCOMPARE(db.getDeathZ(id), 4);
        QCOMPARE(db.getKillZ(id), 7);
        db.SaveKD(0, 50, 1);
        QCOMPARE(db.getKillZ(other), 0);
        QCOMPARE(db.getDeathZ(other), 0);
    }

    void rankOrderPutsEmptyKillsLast()
    {
        PlayerDatabase& db = f->db;
        const int a = add(QStringLiteral("A"), QStringLiteral("1"));
        const int none = add(QStringLiteral("B"), QStringLiteral("2"));
        const int top = add(QStringLiteral("C"), QStringLiteral("3"));
        const int tie = add(QStringLiteral("D"), QStringLiteral("4"));
        const int zero = add(QStringLiteral("E"), QStringLiteral("5"));
        db.SaveKD(tie, 5, 1);
        db.SaveKD(top, 12, 1);
        db.SaveKD(a, 5, 1);
        db.SaveKD(zero, 0, 1);
        const QList<QPair<int, int>> expected{{top, 12}, {a, 5}, {tie, 5}, {none, 0}, {zero, 0}};
        QCOMPARE(db.idsByKills(), expected);
    }

    void groupIsStoredPerRecord()
    {
        PlayerDatabase& db = f->db;
        const int id = add(QStringLiteral("Rook"), QStringLiteral("8326146"));
        const int other = add(QStringLiteral("Wolf"), QStringLiteral("777"));
        QCOMPARE(db.groupOf(id), std::optional<QString>(QStringLiteral("D")));
        QVERIFY(db.setGroup(id, QStringLiteral("Banned")));
        QCOMPARE(db.groupOf(id), std::optional<QString>(QStringLiteral("Banned")));
        QCOMPARE(db.record(id)->group, QStringLiteral("Banned"));
        QCOMPARE(db.groupOf(other), std::optional<QString>(QStringLiteral("D")));
    }

    // Groups are read again within a second of a change made by another
    // program on the same database; this program's own writes are seen at once.
    void changesElsewhereSeenWithinASecond()
    {
        if (f->isPostgres())
            QSKIP("one SQLite file shared by two connections is enough");
        PlayerDatabase& db = f->db;
        const int rook = add(QStringLiteral("Rook"), QStringLiteral("11"));
        const int wolf = add(QStringLiteral("Wolf"), QStringLiteral("22"));
        QCOMPARE(db.findPlayerId(QStringLiteral("11")), rook);
        QCOMPARE(db.findPlayerId(QStringLiteral("22")), wolf);

        PlayerDatabase elsewhere(f->clock);
        QVERIFY(elsewhere.open(f->sqlitePath(), QString()).ok);
        QVERIFY(elsewhere.setGroup(rook, QStringLiteral("Admin")));
        f->clock.advance(999);
        QCOMPARE(db.groupOf(db.findPlayerId(QStringLiteral("11"))), std::optional<QString>(QStringLiteral("D")));
        f->clock.advance(1);
        QCOMPARE(db.groupOf(db.findPlayerId(QStringLiteral("11"))), std::optional<QString>(QStringLiteral("Admin")));

        QVERIFY(db.setGroup(wolf, QStringLiteral("Banned")));
        QCOMPARE(db.groupOf(db.findPlayerId(QStringLiteral("22"))), std::optional<QString>(QStringLiteral("Banned")));
        QCOMPARE(db.groupOf(db.findPlayerId(QStringLiteral("11"))), std::optional<QString>(QStringLiteral("Admin")));
    }

    void deletedIdIsNeverHandedOutAgain()
    {
        PlayerDatabase& db = f->db;
        const int kept = add(QStringLiteral("A"), QStringLiteral("1"));
        const int gone = add(QStringLiteral("B"), QStringLiteral("2"));
        QVERIFY(db.deleteRecord(gone));
        QCOMPARE(db.findPlayerId(QStringLiteral("2")), 0);
        QCOMPARE(db.recordCount(), 1);
        QCOMPARE(db.GetLastID(), QString::number(kept));
        // A slot may still hold the old ID; it must not come to name someone else.
        QVERIFY(add(QStringLiteral("C"), QStringLiteral("3")) > gone);
        QVERIFY(add(QStringLiteral("B"), QStringLiteral("2")) > gone);
    }

    void lostConnectionIsReportedOnceAndRestored()
    {
        PlayerDatabase& db = f->db;
        const int id = add(QStringLiteral("Rook"), QStringLiteral("8326146"));
        QVERIFY(f->breakConnection());
        f->clock.advance(1000); // past the memo of the last look-up

        QCOMPARE(db.findPlayerId(QStringLiteral("8326146")), 0);
        QCOMPARE(f->reports.size(), 1);
        QVERIFY2(f->reports[0].startsWith(u"Player database connection lost"), qPrintable(f->reports[0]));
        QVERIFY(!f->reports[0].contains(u"://")); // the address with its password is never shown
        if (!f->isPostgres()) {
            // Deleted: every access fails until the file is back; nothing new is created meanwhile.
            QVERIFY(!db.isOpen());
            QCOMPARE(db.recordCount(), 0);
            QVERIFY(!db.addPlayer(QStringLiteral("Wolf"), QStringLiteral("777"), QStringLiteral("D")));
            db.SaveKD(id, 5, 1);
            QCOMPARE(f->reports.size(), 1);
            QVERIFY(!QFile::exists(f->sqlitePath()));
        }
        QVERIFY(f->restore());
        if (!f->isPostgres()) {
            // The failed re-open is not repeated on every access: only after a pause.
            QCOMPARE(db.findPlayerId(QStringLiteral("8326146")), 0);
            f->clock.advance(9'000);
            QCOMPARE(db.findPlayerId(QStringLiteral("8326146")), 0);
            f->clock.advance(1'000);
        }

        QCOMPARE(db.findPlayerId(QStringLiteral("8326146")), id);
        QCOMPARE(f->reports.size(), 2);
        QCOMPARE(f->reports[1], QStringLiteral("Player database connection restored"));
        QVERIFY(db.isOpen());
        QVERIFY(db.addPlayer(QStringLiteral("Wolf"), QStringLiteral("777"), QStringLiteral("D")));
        QCOMPARE(db.recordCount(), 2);
        QCOMPARE(f->reports.size(), 2);
    }
};

QTEST_GUILESS_MAIN(TestPlayerDb)
#include "tst_playerdb.moc"
