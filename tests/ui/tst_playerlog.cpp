// The Player Log page as the operator uses it: the list with its marks and
// count, the header, the search box, the options, Delete and the right-click
// menu, each checked by the records, the queue and the questions asked.

#include "engine/Engine.h"
#include "engine/EngineParts.h"
#include "link/CommandQueue.h"
#include "logs/ActivityLog.h"
#include "players/OnlineList.h"
#include "players/PlayerDatabase.h"
#include "players/PlayerLogModel.h"
#include "players/SlotTable.h"
#include "ui/PlayerLogPage.h"

#include "EngineHome.h"
#include "QueuedLines.h"
#include "TableMenus.h"

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <functional>

using namespace zentravo;
using namespace zentravo::test;

namespace {

// Builds on EngineHome with three database records: Viper, Ghost and ^1Red. Only Viper is seated
// (in slot 4), so he alone is online. Then the page is shown and the refresh run, and the queue as
// it stands is kept as the baseline.
struct Fixture : EngineHome {
    PlayerLogPage* page = nullptr;
    // Holds the page; as a member of the derived struct it is destroyed before the EngineHome base
    // it was built on.
    std::unique_ptr<PlayerLogPage> owned;
    // Queued lines after the first refresh; tests add to or compare with this to see what their
    // own action queued.
    QStringList startup;
    // Database ids of the three records, as findPlayerId returned them.
    int viper = 0, ghost = 0, red = 0;

    Fixture()
    {
        startUp();
        PlayerDatabase& db = engine.database();
        viper = add(QStringLiteral("Viper"), QStringLiteral("44"), QStringLiteral("D"));
        ghost = add(QStringLiteral("Ghost"), QStringLiteral("55"), QStringLiteral("Banned"));
        red = add(QStringLiteral("^1Red"), QStringLiteral("66"), QStringLiteral("Admin"));
        (void)db;
        // Slot 4 holds Viper's guid and record id, which makes his row's mark "on".
        seat(4, QStringLiteral("44"), QStringLiteral("Viper"), QStringLiteral("Member"), viper);
        owned = std::make_unique<PlayerLogPage>(engine);
        page = owned.get();
        page->resize(900, 400);
        page->show();
        engine.statusRefresh(); // the window's one-second refresh
        startup = queuedLines(engine.queue());
    }
    // Looks the new record up by guid, so each added player needs a distinct guid.
    int add(const QString& name, const QString& guid, const QString& group)
    {
        engine.database().addPlayer(name, guid, group);
        return engine.database().findPlayerId(guid);
    }
    // "ID name group mark" per row; mark: on, off or -.
    QStringList rows() const
    {
        QStringList out;
        const QAbstractItemModel* m = page->table()->model();
        for (int row = 0; row < m->rowCount(); ++row) {
            // OnlineRole of the Status column gives the mark; an invalid value becomes "-", true
            // "on", false "off", e.g. "1 Viper Member on". The Id column is read from the model
            // even though the view hides it.
            const QVariant mark = m->index(row, PlayerLogModel::Status).data(PlayerLogModel::OnlineRole);
            out << QStringLiteral("%1 %2 %3 %4")
                       .arg(m->index(row, PlayerLogModel::Id).data().toString(),
                            m->index(row, PlayerLogModel::Username).data().toString(),
                            m->index(row, PlayerLogModel::Group).data().toString(),
                            !mark.isValid() ? QStringLiteral("-") : mark.toBool() ? QStringLiteral("on") : QStringLiteral("off"));
        }
        return out;
    }
    // Row of a record in the model as it is now; it moves with sorting and filtering, so it is
    // looked up at each use.
    int rowOf(int record) const { return page->model().rowOfRecord(record); }
    // Right-clicks a record's row; `inMenu` gets the open menu (nullptr when none).
    void rightClick(int record, const std::function<void(QMenu*)>& inMenu)
    {
        QTableView* table = page->table();
        // The click lands on the record's Username cell.
        test::rightClick(table, table->model()->index(rowOf(record), PlayerLogModel::Username), inMenu);
    }
    std::optional<QString> groupOf(int record) { return engine.database().groupOf(record); }
};

// Chooses "text" or "Group/text" in an open menu.
void choose(QMenu* menu, const QString& path)
{
    QVERIFY(menu);
    QStringList steps = path.split(u'/');
    // For "Group/Admin" the Group entry is made active and Right opens its submenu, which then
    // becomes the menu searched; a one-part path is clicked in the top menu.
    if (steps.size() == 2) {
        menu->setActiveAction(entry(menu, steps.first()));
        QTest::keyClick(menu, Qt::Key_Right);
        menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY(menu);
    }
    QAction* action = entry(menu, steps.last());
    QVERIFY2(action, qPrintable(path));
    // The action is clicked at the centre of its geometry, the way a mouse would pick it.
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
}

} // namespace

class TestPlayerLog : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Shown: every record with its group's name and mark, the count, and
    // with Auto Scroll the last row selected.
    void pageAsShown()
    {
        Fixture f;
        // Ghost sits in slot 0, yet his row stays "off", so slot 0 does not count as online.
        f.seat(0, QStringLiteral("55"), QStringLiteral("Ghost"), QStringLiteral("Banned"), f.ghost); // slot 0 is no player's
        f.engine.statusRefresh();
        QCOMPARE(f.rows(), (QStringList{"1 Viper Member on", "2 Ghost Banned off", "3 ^1Red Admin off"}));
        QCOMPARE(f.page->countLabel()->text(), QStringLiteral("Total Players: 3"));
        // Auto Scroll selects the last of the three rows, index 2.
        QCOMPARE(f.page->table()->selectionModel()->selectedRows().value(0).row(), 2);
        QVERIFY(f.page->table()->isColumnHidden(PlayerLogModel::Id));
        // With no widths stored, the dates show whole.
        QTableView* table = f.page->table();
        // Both date columns must be wider than their first row's text, measured with the table's
        // font.
        for (int column : {int(PlayerLogModel::FirstSeen), int(PlayerLogModel::LastSeen)}) {
            const QString date = table->model()->index(0, column).data().toString();
            QVERIFY2(table->columnWidth(column) > table->fontMetrics().horizontalAdvance(date), qPrintable(date));
        }
    }

    void menuAsShown_data()
    {
        QTest::addColumn<QString>("who");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("groups");
        // An online player gets the moderation entries after a separator. A player who is away
        // gets only Group and Delete. The group submenu marks the current group with "(x)" and
        // lists Banned after a separator.
        QTest::newRow("online") << QStringLiteral("viper")
                                << QStringList{"Group", "Delete", "-", "Warn", "Kick", "Tempban", "Ban"}
                                << QStringList{"Owner", "Admin", "Moderator", "(x) Member", "-", "Banned"};
        QTest::newRow("away and banned") << QStringLiteral("ghost") << QStringList{"Group", "Delete"}
                                         << QStringList{"Owner", "Admin", "Moderator", "Member", "-", "(x) Banned"};
    }
    void menuAsShown()
    {
        QFETCH(QString, who);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, groups);
        Fixture f;
        QStringList seen, seenGroups;
        f.rightClick(who == u"viper" ? f.viper : f.ghost, [&](QMenu* menu) {
            QVERIFY(menu);
            seen = entries(menu);
            seenGroups = entries(entry(menu, QStringLiteral("Group"))->menu());
            menu->close();
        });
        QCOMPARE(seen, shown);
        QCOMPARE(seenGroups, groups);
        // Opening and closing the menu queues nothing beyond the start-up lines.
        QCOMPARE(queuedLines(f.engine.queue()), f.startup);
    }

    // Each choice: what the operator is asked, what the server is sent and
    // what the record holds afterwards; the row shows the record as it now is.
    void menuActs_data()
    {
        QTest::addColumn<QString>("who");
        QTest::addColumn<QString>("choice");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QStringList>("asked");
        QTest::addColumn<QStringList>("sent");
        QTest::addColumn<QString>("group");
        // Away players: a plain group change asks nothing, a move to Banned asks first, and a No
        // keeps the old group. Moving a banned player out asks to unban and queues one unban line
        // only after a Yes. An online player's group change asks nothing and sends nothing.
        QTest::newRow("away: a group, silently") << QStringLiteral("red") << QStringLiteral("Group/Moderator") << true
                                                 << QStringList{} << QStringList{} << QStringLiteral("Moderator");
        QTest::newRow("away: banned after asking") << QStringLiteral("red") << QStringLiteral("Group/Banned") << true
                                                   << QStringList{"Ban Player: ^1Red"} << QStringList{}
                                                   << QStringLiteral("Banned");
        QTest::newRow("away: ban declined") << QStringLiteral("red") << QStringLiteral("Group/Banned") << false
                                            << QStringList{"Ban Player: ^1Red"} << QStringList{} << QStringLiteral("Admin");
        QTest::newRow("banned: unbanned into a group") << QStringLiteral("ghost") << QStringLiteral("Group/Admin") << true
                                                       << QStringList{"Unban Player: Ghost"}
                                                       << QStringList{"other unbanuser \"Ghost\" (not the program's)"}
                                                       << QStringLiteral("Admin");
        QTest::newRow("banned: unban declined") << QStringLiteral("ghost") << QStringLiteral("Group/Admin") << false
                                                << QStringList{"Unban Player: Ghost"} << QStringList{}
                                                << QStringLiteral("Banned");
        QTest::newRow("online: a group") << QStringLiteral("viper") << QStringLiteral("Group/Admin") << true
                                         << QStringList{} << QStringList{} << QStringLiteral("Admin");
    }
    void menuActs()
    {
        QFETCH(QString, who);
        QFETCH(QString, choice);
        QFETCH(bool, yes);
        QFETCH(QStringList, asked);
        QFETCH(QStringList, sent);
        QFETCH(QString, group);
        Fixture f;
        // One scripted answer serves the single question, if any; rows that expect no question
        // leave it unused.
        f.prompts.answers = {yes ? PromptAnswer::Yes : PromptAnswer::No};
        const int record = who == u"red" ? f.red : who == u"ghost" ? f.ghost : f.viper;
        f.rightClick(record, [&](QMenu* menu) { choose(menu, choice); });
        QCOMPARE(f.prompts.titles(), asked);
        QCOMPARE(queuedLines(f.engine.queue()), f.startup + sent);
        QCOMPARE(f.groupOf(record), std::optional<QString>(group));
        // The row must show the record's group as it is after the choice, not as it was when the
        // menu opened.
        QCOMPARE(f.page->table()->model()->index(f.rowOf(record), PlayerLogModel::Group).data().toString(), group);
    }

    // The moderation entries act on the player in the slot, after the reason question.
    void onlinePlayerKicked()
    {
        Fixture f;
        // The reason box is answered separately from message boxes, through reasonAnswers.
        f.prompts.reasonAnswers = {QStringLiteral("Camping")};
        f.rightClick(f.viper, [](QMenu* menu) { choose(menu, QStringLiteral("Kick")); });
        QCOMPARE(f.prompts.reasonsAsked.size(), 1);
        QCOMPARE(f.prompts.reasonsAsked.first().title, QStringLiteral("Kick Player: Viper"));
        // The kick line is expected ahead of the start-up lines; it names slot 4 and the reason
        // given.
        QCOMPARE(queuedLines(f.engine.queue()), QStringList{"kick clientkick 4 Camping\" -> 4/44 (not the program's)"} + f.startup);
    }

    void deleteAsks_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("yes");
        QTest::newRow("button, yes") << QStringLiteral("button") << true;
        QTest::newRow("menu, yes") << QStringLiteral("menu") << true;
        QTest::newRow("Delete key, yes") << QStringLiteral("key") << true;
        QTest::newRow("button, no") << QStringLiteral("button") << false;
    }
    // After asking: the record and its row go, the row at the same place is
    // selected and a player-list poll is asked for (he gets a new record if online).
    void deleteAsks()
    {
        QFETCH(QString, how);
        QFETCH(bool, yes);
        Fixture f;
        f.prompts.answers = {yes ? PromptAnswer::Yes : PromptAnswer::No};
        // Row 0 is Viper's before any sort, so the button, the menu and the key all act on the
        // same record.
        f.page->table()->selectRow(0);
        if (how == u"menu") {
            f.rightClick(f.viper, [](QMenu* menu) { choose(menu, QStringLiteral("Delete")); });
        } else if (how == u"key") {
            QTest::keyClick(f.page->table(), Qt::Key_Delete);
        } else {
            QTest::mouseClick(f.page->deleteButton(), Qt::LeftButton);
        }
        // All three routes ask the same single question; after a No the rows and the record stay.
        QCOMPARE(f.prompts.titles(), QStringList{"Delete Player"});
        if (!yes) {
            QCOMPARE(f.rows().size(), 3);
            QVERIFY(f.engine.database().record(f.viper));
            return;
        }
        QCOMPARE(f.rows(), (QStringList{"2 Ghost Banned off", "3 ^1Red Admin off"}));
        QVERIFY(!f.engine.database().record(f.viper));
        // After deletion the selection stays at row 0, which is now Ghost's.
        QCOMPARE(f.page->table()->selectionModel()->selectedRows().value(0).row(), 0);
        QCOMPARE(f.page->countLabel()->text(), QStringLiteral("Total Players: 2"));
        // Five seconds lets the lines queued ahead of the poll leave first, so "teamstatus"
        // reaches the console log.
        f.clock.advance(5000); // the lines ahead of the poll leave first
        const QList<LogLine>& console = f.engine.log().consoleView().lines();
        QVERIFY(std::any_of(console.cbegin(), console.cend(),
                            [](const LogLine& l) { return l.text().endsWith(QStringLiteral("]teamstatus")); }));
    }

    // Header clicks: the first descending, every further one reverses; the arrow follows.
    void headerSorts()
    {
        Fixture f;
        QHeaderView* header = f.page->table()->horizontalHeader();
        // Each click lands 5 pixels into the column's header section, halfway down.
        const auto clickHeader = [&](int column) {
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                              QPoint(header->sectionViewportPosition(column) + 5, header->height() / 2));
        };
        clickHeader(PlayerLogModel::Username);
        // Descending by name puts "^1Red" first, since '^' sorts after the capital letters, then
        // Viper, then Ghost.
        QCOMPARE(f.rows(), (QStringList{"3 ^1Red Admin off", "1 Viper Member on", "2 Ghost Banned off"}));
        QCOMPARE(header->sortIndicatorSection(), int(PlayerLogModel::Username));
        QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
        // The order alternates with every click whatever the column: this second click, on a new
        // column, sorts ascending, and the third, back on Username, descending again.
        clickHeader(PlayerLogModel::Guid);
        QCOMPARE(f.rows(), (QStringList{"1 Viper Member on", "2 Ghost Banned off", "3 ^1Red Admin off"}));
        QCOMPARE(header->sortIndicatorSection(), int(PlayerLogModel::Guid));
        QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);
        clickHeader(PlayerLogModel::Username);
        QCOMPARE(f.rows(), (QStringList{"3 ^1Red Admin off", "1 Viper Member on", "2 Ghost Banned off"}));
        QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
    }

    void searchBox()
    {
        Fixture f;
        // Mixed case "gHo" still finds Ghost, so matching ignores case; clearing the box brings
        // all three rows back without Return.
        QTest::keyClicks(f.page->searchBox(), QStringLiteral("gHo"));
        QTest::keyClick(f.page->searchBox(), Qt::Key_Return);
        QCOMPARE(f.rows(), QStringList{"2 Ghost Banned off"});
        QCOMPARE(f.page->countLabel()->text(), QStringLiteral("Total Players: 1"));
        f.page->searchBox()->clear();
        QCOMPARE(f.rows().size(), 3);
    }

    // Auto Update: the rows follow the database after a player-list poll, not
    // before one; switched off they stay. The switch is saved at once.
    void autoUpdate()
    {
        Fixture f;
        // Renaming the record and refreshing leaves the row unchanged, since no new poll reply has
        // been counted.
        f.engine.database().recordVisit(f.ghost, QStringLiteral("Ghost2"));
        f.engine.statusRefresh();
        QCOMPARE(f.rows().value(1), QStringLiteral("2 Ghost Banned off"));
        // Counting one more parsed reply and seating Ghost2 in slot 5 stands for a completed poll;
        // the next refresh shows the new name and the "on" mark.
        ++f.engine.slots().RepliesParsed;
        f.seat(5, QStringLiteral("55"), QStringLiteral("Ghost2"), QStringLiteral("Banned"), f.ghost);
        f.engine.statusRefresh();
        QCOMPARE(f.rows().value(1), QStringLiteral("2 Ghost2 Banned on"));

        // Unticking Auto Update writes "PL Auto Update = 0" straight away; after that, a further
        // rename and poll leave the row as it was.
        f.page->autoUpdateBox()->click();
        QVERIFY(f.home.settings().contains("PL Auto Update = 0\r\n"));
        f.engine.database().recordVisit(f.ghost, QStringLiteral("Ghost3"));
        ++f.engine.slots().RepliesParsed;
        f.engine.statusRefresh();
        QCOMPARE(f.rows().value(1), QStringLiteral("2 Ghost2 Banned on"));
    }
};

QTEST_MAIN(TestPlayerLog)
#include "tst_playerlog.moc"
