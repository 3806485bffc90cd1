// The player log's list over the player database, on every engine: SQLite
// always, PostgreSQL when ZENTRAVO_TEST_PG_URL names a test server.

#include "PlayerDbFixture.h"
#include "players/PlayerLogModel.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace zentravo;
using namespace zentravo::test;

namespace {

// Every row as "ID name group", the group as the list shows it.
QStringList rows(const PlayerLogModel& model)
{
    QStringList out;
    for (int row = 0; row < model.rowCount(); ++row) {
        out << QStringLiteral("%1 %2 %3")
                   .arg(model.cell(row, PlayerLogModel::Id), model.cell(row, PlayerLogModel::Username),
                        model.cell(row, PlayerLogModel::Group));
    }
    return out;
}

// What the model told its views, in order: "removed 1-1", "inserted 4-4",
// "changed 1-1" (whole rows), "reset".
struct ChangeLog {
    QStringList events;
    explicit ChangeLog(PlayerLogModel& model)
    {
        QObject::connect(&model, &QAbstractItemModel::rowsRemoved, [this](const QModelIndex&, int a, int b) {
            events << QStringLiteral("removed %1-%2").arg(a).arg(b);
        });
        QObject::connect(&model, &QAbstractItemModel::rowsInserted, [this](const QModelIndex&, int a, int b) {
            events << QStringLiteral("inserted %1-%2").arg(a).arg(b);
        });
        QObject::connect(&model, &QAbstractItemModel::dataChanged,
                         [this](const QModelIndex& a, const QModelIndex& b, const QList<int>& roles) {
                             events << QStringLiteral("changed %1-%2 columns %3-%4%5")
                                           .arg(a.row())
                                           .arg(b.row())
                                           .arg(a.column())
                                           .arg(b.column())
                                           .arg(roles.isEmpty() ? QString() : QStringLiteral(" marks"));
                         });
        QObject::connect(&model, &QAbstractItemModel::modelReset, [this] { events << QStringLiteral("reset"); });
    }
};

} // namespace

class TestPlayerLogModel : public QObject {
    Q_OBJECT
    std::unique_ptr<EngineFixture> f;
    std::unique_ptr<PlayerLogModel> model;

    int add(const QString& name, const QString& guid, const QString& group = QStringLiteral("D"))
    {
        f->clock.advance(1000); // each record seen a second after the one before
        f->db.addPlayer(name, guid, group);
        return f->db.findPlayerId(guid);
    }
    // Names whose order is the same under every engine's text order.
    void addSmallTable()
    {
        add(QStringLiteral("viper"), QStringLiteral("1001"));
        add(QStringLiteral("alpha"), QStringLiteral("2002"), QStringLiteral("0"));
        add(QStringLiteral("zed"), QStringLiteral("3003"), QStringLiteral("Banned"));
        add(QStringLiteral("bravo"), QStringLiteral("4004"), QStringLiteral("Member"));
        add(QStringLiteral("viper"), QStringLiteral("5005"));
        add(QString(), QStringLiteral("6006"));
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
        model = std::make_unique<PlayerLogModel>(f->db, [](const QString& stored) {
            return stored == u"D" ? QStringLiteral("Player") : QStringLiteral("<%1>").arg(stored);
        });
    }

    void cleanup()
    {
        model.reset();
        f.reset();
    }

    // Only a first block is read; each fetch reads the next, to the end, and
    // a sort with ties pages through them without repeating or skipping a row.
    void readsBlockByBlock()
    {
        constexpr int Records = 2 * PlayerLogModel::BlockSize + 50;
        QStringList expected;
        for (int i = 1; i <= Records; ++i) {
            f->db.addPlayer(QStringLiteral("same"), QString::number(100000 + i), QStringLiteral("D"));
            expected.prepend(QStringLiteral("%1 same Player").arg(i)); // descending by name, ties by ID
        }
        model->sort(PlayerLogModel::Username, Qt::DescendingOrder);
        QCOMPARE(model->rowCount(), PlayerLogModel::BlockSize);
        QCOMPARE(model->totalCount(), Records);
        QVERIFY(model->canFetchMore({}));
        model->fetchMore({});
        QCOMPARE(model->rowCount(), 2 * PlayerLogModel::BlockSize);
        model->fetchMore({});
        QVERIFY(!model->canFetchMore({}));
        QCOMPARE(rows(*model), expected);
    }

    void sortsAndSearchesInTheDatabase_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("order");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("expected");
        const auto asc = int(Qt::AscendingOrder);
        const auto desc = int(Qt::DescendingOrder);
        QTest::newRow("database order") << int(PlayerLogModel::Id) << asc << QString()
                                        << QStringList{"1 viper Player", "2 alpha <0>", "3 zed <Banned>",
                                                       "4 bravo <Member>", "5 viper Player", "6  Player"};
        QTest::newRow("name, ties by ID") << int(PlayerLogModel::Username) << asc << QString()
                                          << QStringList{"6  Player", "2 alpha <0>", "4 bravo <Member>",
                                                         "1 viper Player", "5 viper Player", "3 zed <Banned>"};
        QTest::newRow("stored group, descending")
            << int(PlayerLogModel::Group) << desc << QString()
            << QStringList{"4 bravo <Member>", "6  Player", "5 viper Player", "1 viper Player", "3 zed <Banned>",
                           "2 alpha <0>"};
        QTest::newRow("last seen, descending")
            << int(PlayerLogModel::LastSeen) << desc << QString()
            << QStringList{"6  Player", "5 viper Player", "4 bravo <Member>", "3 zed <Banned>", "2 alpha <0>",
                           "1 viper Player"};
        QTest::newRow("name piece, any case") << int(PlayerLogModel::Id) << asc << QStringLiteral("VIP")
                                              << QStringList{"1 viper Player", "5 viper Player"};
        QTest::newRow("GUID piece") << int(PlayerLogModel::Username) << desc << QStringLiteral("00")
                                    << QStringList{"3 zed <Banned>", "5 viper Player", "1 viper Player",
                                                   "4 bravo <Member>", "2 alpha <0>", "6  Player"};
        QTest::newRow("piece in one GUID only") << int(PlayerLogModel::Id) << asc << QStringLiteral("3003")
                                                << QStringList{"3 zed <Banned>"};
        QTest::newRow("wildcards taken literally") << int(PlayerLogModel::Id) << asc << QStringLiteral("v_p%")
                                                   << QStringList{};
    }
    void sortsAndSearchesInTheDatabase()
    {
        QFETCH(int, column);
        QFETCH(int, order);
        QFETCH(QString, search);
        QFETCH(QStringList, expected);
        addSmallTable();
        model->setSearch(search);
        model->sort(column, Qt::SortOrder(order));
        QCOMPARE(rows(*model), expected);
        QCOMPARE(model->totalCount(), expected.size());
    }

    // Letters beyond ASCII match in either case, in the rows and in the count.
    void searchIgnoresCaseBeyondAscii()
    {
        add(QStringLiteral("Ábel"), QStringLiteral("1001"));
        add(QStringLiteral("abel"), QStringLiteral("2002"));
        add(QStringLiteral("ébel"), QStringLiteral("3003"));
        model->setSearch(QStringLiteral("áB"));
        QCOMPARE(rows(*model), QStringList{"1 Ábel Player"});
        QCOMPARE(model->totalCount(), 1);
    }

    // The first click on any column sorts descending; every further click,
    // on that column or another, reverses; the status mark does not sort.
    void headerClicksShareOneDirection()
    {
        addSmallTable();
        model->reload();
        QCOMPARE(model->headerClicked(PlayerLogModel::Username), Qt::DescendingOrder);
        QCOMPARE(rows(*model).first(), QStringLiteral("3 zed <Banned>"));
        QCOMPARE(model->headerClicked(PlayerLogModel::Username), Qt::AscendingOrder);
        QCOMPARE(rows(*model).first(), QStringLiteral("6  Player"));
        QCOMPARE(model->headerClicked(PlayerLogModel::Guid), Qt::DescendingOrder);
        QCOMPARE(rows(*model).first(), QStringLiteral("6  Player"));
        QCOMPARE(model->headerClicked(PlayerLogModel::Status), std::nullopt);
        QCOMPARE(model->sortColumn(), int(PlayerLogModel::Guid));
        // A refresh keeps the order the click gave.
        QVERIFY(model->refresh());
        QCOMPARE(rows(*model).first(), QStringLiteral("6  Player"));
    }

    // Online marks: only the rows whose mark flips are redrawn; a record
    // without a name has no mark.
    void onlineMarks()
    {
        addSmallTable();
        model->reload();
        ChangeLog log(*model);
        model->setOnlineIds({2, 6});
        model->setOnlineIds({2, 5, 99});
        QStringList marks;
        for (int row = 0; row < model->rowCount(); ++row) {
            const QVariant mark = model->index(row, PlayerLogModel::Status).data(PlayerLogModel::OnlineRole);
            marks << (!mark.isValid() ? QStringLiteral("-") : mark.toBool() ? QStringLiteral("on") : QStringLiteral("off"));
        }
        QCOMPARE(marks, (QStringList{"off", "on", "off", "off", "on", "-"}));
        QCOMPARE(log.events, QStringList{"changed 1-1 columns 1-1 marks"} << "changed 4-4 columns 1-1 marks");
    }

    // A refresh tells the list only what changed: a vanished record's row
    // removed, a new one inserted where the order puts it, a renamed one
    // changed; nothing at all when nothing changed.
    void refreshAnnouncesOnlyChanges()
    {
        addSmallTable();
        model->reload();
        ChangeLog log(*model);
        QVERIFY(model->refresh());
        QCOMPARE(log.events, QStringList());

        f->db.deleteRecord(2);
        f->db.recordVisit(4, QStringLiteral("charlie"));
        add(QStringLiteral("yankee"), QStringLiteral("7007"));
        QVERIFY(model->refresh());
        QCOMPARE(log.events, (QStringList{"removed 1-1", "inserted 5-5", "changed 2-2 columns 0-7"}));
        QCOMPARE(rows(*model), (QStringList{"1 viper Player", "3 zed <Banned>", "4 charlie <Member>",
                                            "5 viper Player", "6  Player", "7 yankee Player"}));
        QCOMPARE(model->totalCount(), 6);
    }

    // A record whose sort value changed moves: the list is read afresh in the new order.
    void refreshFollowsAMovedRecord()
    {
        addSmallTable();
        model->sort(PlayerLogModel::LastSeen, Qt::DescendingOrder);
        ChangeLog log(*model);
        f->clock.advance(5000);
        f->db.recordVisit(1, QStringLiteral("viper"));
        QVERIFY(model->refresh());
        QCOMPARE(log.events, QStringList{"reset"});
        QCOMPARE(rows(*model).first(), QStringLiteral("1 viper Player"));
    }

    void deleteRemovesRecordAndRow()
    {
        addSmallTable();
        model->reload();
        ChangeLog log(*model);
        QVERIFY(model->deleteRow(2));
        QCOMPARE(log.events, QStringList{"removed 2-2"});
        QVERIFY(!f->db.record(3));
        QCOMPARE(rows(*model), (QStringList{"1 viper Player", "2 alpha <0>", "4 bravo <Member>", "5 viper Player",
                                            "6  Player"}));
        QCOMPARE(model->totalCount(), 5);
        QCOMPARE(model->rowOfRecord(5), 3);
        QVERIFY(!model->deleteRow(17));
    }

    // A database that fails answers false and leaves no half list.
    void failingDatabase()
    {
        addSmallTable();
        model->reload();
        f->db.close();
        QVERIFY(!model->refresh());
        QCOMPARE(model->rowCount(), 6);
        QVERIFY(!model->reload());
        QCOMPARE(model->rowCount(), 0);
        QVERIFY(!model->canFetchMore({}));
    }
};

QTEST_GUILESS_MAIN(TestPlayerLogModel)
#include "tst_playerlogmodel.moc"
