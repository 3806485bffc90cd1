// The online player list's right-click menu and the reason dialog, driven
// as the operator drives them: a right-click on a row, a choice in the menu
// (or its "Group" sub-menu), then the dialog's list and buttons.

#include "engine/Engine.h"
#include "link/CommandQueue.h"
#include "players/OnlineList.h"
#include "players/PlayerDatabase.h"
#include "players/SlotTable.h"
#include "ui/MainWindow.h"
#include "ui/OnlinePage.h"
#include "ui/ReasonDialog.h"
#include "ui/WidgetPrompts.h"

#include "EngineHome.h"
#include "TableMenus.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace zentravo;
using namespace zentravo::test;

namespace {

using Answer = std::optional<QString>;

// The main window runs over the started engine, so each test works through the real players page.
struct Fixture : EngineHome {
    MainWindow window{engine};
    QStringList startup; // what the start-up queued before the test acts

    Fixture()
    {
        startUp(); // settings, database, the list's rows
        // Viper is put in the database and seated in slot 4 with group Member, so his row has a
        // menu.
        engine.database().addPlayer(QStringLiteral("Viper"), QStringLiteral("44"), QStringLiteral("D"));
        seat(4, QStringLiteral("44"), QStringLiteral("Viper"), QStringLiteral("Member"));
        // The players page is made current so the online table is on screen and can be clicked.
        window.pages()->setCurrentIndex(MainWindow::PlayersPage);
        window.onlinePage()->showEmpty()->setChecked(true); // free slots have rows to click
        window.show();
        // A snapshot taken once start-up is done, used later to tell apart the lines a test adds.
        startup = queued();
    }
    // Right-clicks the row of a slot; `inMenu` gets the open menu (nullptr when none).
    void rightClick(int slot, const std::function<void(QMenu*)>& inMenu)
    {
        QTableView* table = window.onlineTable();
        // Slots and table rows can differ, so the row is looked up from the slot.
        const int row = engine.onlineList().rowOfSlot(slot);
        test::rightClick(table, table->model()->index(row, OnlineList::Username), inMenu);
    }
    // The whole queue, "text -> slot/guid" for a bound line.
    QStringList queued()
    {
        QStringList out;
        for (const QueuedCommand& command : engine.queue().commands()) {
            QString text = command.text;
            // A line bound to a player gets " -> slot/guid"; e.g. slot 4 and guid 44 give " ->
            // 4/44".
            if (command.target)
                text += QStringLiteral(" -> %1/%2").arg(command.target->slot).arg(command.target->guid);
            out << text;
        }
        return out;
    }
};

void click(QMenu* menu, const QString& text)
{
    // When the entry is missing, QVERIFY2 fails the test and returns before any click.
    QAction* action = entry(menu, text);
    QVERIFY2(action, qPrintable(text));
    // The click lands on the centre of the action's area, as a mouse click by the operator would.
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
}

// Opens the "Group" sub-menu from the keyboard, as the operator may.
QMenu* openGroups(QMenu* menu)
{
    // Making "Group" the active entry and pressing Right opens its sub-menu, which then becomes
    // the active popup.
    menu->setActiveAction(entry(menu, QStringLiteral("Group")));
    QTest::keyClick(menu, Qt::Key_Right);
    // Gives nullptr when the active popup is not a menu.
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

// Runs the reason dialog through the window's prompts; `operate` works the
// open dialog.
Answer askThroughDialog(const ReasonRequest& request, const std::function<void(ReasonDialog*)>& operate)
{
    // Uses real widget prompts, not the fixture's canned ones, so the dialog itself is built and
    // shown.
    WidgetPrompts prompts;
    // askReason blocks in the dialog's modal loop, so the work on the dialog is queued to run once
    // that loop is turning.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<ReasonDialog*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        operate(dialog);
        if (dialog->isVisible()) // a failed step above: do not hang
            dialog->reject();
    });
    // Returns whatever the dialog answered after the queued steps have closed it.
    return prompts.askReason(request);
}

// Same title and question that the kick path asks about Viper, with two ready reasons.
const ReasonRequest KickQuestion{QStringLiteral("Kick Player: Viper"),
                                 QStringLiteral("Select or enter an optional reason for kicking player: Viper"),
                                 {QStringLiteral("Camping"), QStringLiteral("Spawn killing")},
                                 true};
const ReasonRequest BanQuestion{QStringLiteral("Ban Player: Viper"), QStringLiteral("Are you sure you want to ban this player?"),
                                {}, false};

} // namespace

class TestOnlineMenu : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void menuAsShown()
    {
        Fixture f;
        QStringList shown;
        QStringList groups;
        f.rightClick(4, [&](QMenu* menu) {
            QVERIFY(menu);
            // Reads the top entries and the Group sub-menu's entries while the menu is open, then
            // closes it without choosing anything.
            shown = entries(menu);
            groups = entries(entry(menu, QStringLiteral("Group"))->menu());
            menu->close();
        });
        QCOMPARE(shown, (QStringList{"Group", "Warn", "Kick", "Tempban", "Ban"}));
        // Viper's current group, Member, is the one shown with "(x)".
        QCOMPARE(groups, (QStringList{"Owner", "Admin", "Moderator", "(x) Member", "-", "Banned"}));
        // Opening and closing the menu asks nothing and queues nothing.
        QCOMPARE(f.prompts.reasonsAsked.size(), 0);
        QCOMPARE(f.queued(), f.startup);
    }

    // A free row, or a player whose group is not known yet: no menu.
    void noMenu_data()
    {
        QTest::addColumn<int>("slot");
        // Slot 9 has no player; slot 6 is seated below with an empty group.
        QTest::newRow("free slot") << 9;
        QTest::newRow("group not resolved yet") << 6;
    }
    void noMenu()
    {
        QFETCH(int, slot);
        Fixture f;
        f.seat(6, QStringLiteral("66"), QStringLiteral("Ghost"), QString());
        // Starts true so the test also fails if the callback never runs.
        bool opened = true;
        f.rightClick(slot, [&](QMenu* menu) {
            opened = menu != nullptr;
            if (menu)
                menu->close();
        });
        QVERIFY(!opened);
    }

    void kickWithReason()
    {
        Fixture f;
        // The canned answer the fixture's prompts give when the reason is asked.
        f.prompts.reasonAnswers = {QStringLiteral("Camping")};
        f.rightClick(4, [](QMenu* menu) {
            QVERIFY(menu);
            click(menu, QStringLiteral("Kick"));
        });
        QCOMPARE(f.prompts.reasonsAsked.size(), 1);
        QCOMPARE(f.prompts.reasonsAsked.first().title, QStringLiteral("Kick Player: Viper"));
        // The kick is bound to Viper's slot and guid, 4/44.
        QCOMPARE(f.queued(), QStringList{"clientkick 4 Camping\" -> 4/44"} + f.startup); // removals go first
    }

    // He leaves and Griefer takes slot 4 while the menu is open: the kick the
    // operator confirms is for Viper, and Griefer stays.
    void slotChangesHandsWhileMenuOpen()
    {
        Fixture f;
        f.prompts.reasonAnswers = {QStringLiteral("Camping")};
        f.rightClick(4, [&f](QMenu* menu) {
            QVERIFY(menu);
            // Slot 4 is re-seated while the menu is still open, before Kick is clicked.
            f.seat(4, QStringLiteral("99"), QStringLiteral("Griefer"), QStringLiteral("Member"));
            click(menu, QStringLiteral("Kick"));
        });
        // The question still names Viper, the player the menu was opened for.
        QCOMPARE(f.prompts.reasonsAsked.first().title, QStringLiteral("Kick Player: Viper"));
        // Nothing new is queued, so Griefer is not kicked.
        QCOMPARE(f.queued(), f.startup);
    }

    void groupFromTheSubMenu()
    {
        Fixture f;
        f.rightClick(4, [](QMenu* menu) {
            QVERIFY(menu);
            // Opened from the keyboard, not by clicking.
            QMenu* groups = openGroups(menu);
            QVERIFY(groups);
            click(groups, QStringLiteral("Admin"));
        });
        PlayerDatabase& db = f.engine.database();
        // The change is stored in the database, and the table's Group column shows it.
        QCOMPARE(db.groupOf(db.findPlayerId(QStringLiteral("44"))), std::optional<QString>(QStringLiteral("Admin")));
        const QAbstractItemModel* list = f.window.onlineTable()->model();
        QCOMPARE(list->index(f.engine.onlineList().rowOfSlot(4), OnlineList::Group).data().toString(), QStringLiteral("Admin"));
        // A group change asks nothing and sends nothing to the server.
        QCOMPARE(f.prompts.reasonsAsked.size(), 0);
        QCOMPARE(f.queued(), f.startup);
    }

    void bannedFromTheSubMenuAsksFirst()
    {
        Fixture f;
        f.prompts.reasonAnswers = {QString()}; // Yes
        f.rightClick(4, [](QMenu* menu) {
            QVERIFY(menu);
            click(openGroups(menu), QStringLiteral("Banned"));
        });
        QCOMPARE(f.prompts.reasonsAsked.size(), 1);
        QCOMPARE(f.prompts.reasonsAsked.first().title, QStringLiteral("Ban Player: Viper"));
        // The ban line is bound to Viper's slot and guid, placed ahead of the start-up lines, and
        // his group becomes Banned.
        QCOMPARE(f.queued(), QStringList{"banclient 4 -> 4/44"} + f.startup);
        PlayerDatabase& db = f.engine.database();
        QCOMPARE(db.groupOf(db.findPlayerId(QStringLiteral("44"))), std::optional<QString>(QStringLiteral("Banned")));
    }

    // The dialog: how each way of closing it answers.
    void dialogAnswers_data()
    {
        QTest::addColumn<bool>("ban");
        QTest::addColumn<QString>("typed"); // typed into the list ("" = nothing)
        QTest::addColumn<int>("picked");    // list entry picked, -1 none
        QTest::addColumn<QString>("button"); // "" = Enter in the list
        QTest::addColumn<Answer>("expected");
        // Typed text is trimmed; No Reason discards what was typed; Cancel and No give no answer
        // at all, unlike the empty string of a reply with no reason.
        QTest::newRow("typed, Enter") << false << "Team killing" << -1 << "" << Answer(QStringLiteral("Team killing"));
        QTest::newRow("picked, OK") << false << "" << 1 << "OK" << Answer(QStringLiteral("Spawn killing"));
        QTest::newRow("typed with blanks around, OK") << false << "  afk  " << -1 << "OK" << Answer(QStringLiteral("afk"));
        QTest::newRow("empty OK: no reason") << false << "" << -1 << "OK" << Answer(QString());
        QTest::newRow("No Reason, whatever is typed") << false << "afk" << -1 << "No Reason" << Answer(QString());
        QTest::newRow("Cancel") << false << "afk" << -1 << "Cancel" << Answer();
        QTest::newRow("ban: Yes") << true << "" << -1 << "Yes" << Answer(QString());
        QTest::newRow("ban: No") << true << "" << -1 << "No" << Answer();
    }
    void dialogAnswers()
    {
        QFETCH(bool, ban);
        QFETCH(QString, typed);
        QFETCH(int, picked);
        QFETCH(QString, button);
        QFETCH(Answer, expected);
        const Answer answer = askThroughDialog(ban ? BanQuestion : KickQuestion, [&](ReasonDialog* dialog) {
            QLineEdit* edit = dialog->reasonBox()->lineEdit();
            // Picking a list entry happens before any typing.
            if (picked >= 0)
                dialog->reasonBox()->setCurrentIndex(picked);
            if (!typed.isEmpty())
                QTest::keyClicks(edit, typed);
            // With no button named, Return is pressed in the list's edit field.
            if (button.isEmpty()) {
                QTest::keyClick(edit, Qt::Key_Return);
                return;
            }
            // Only the visible button whose text matches is clicked; the ban dialog's Yes and No
            // are labels on these same buttons.
            for (QPushButton* b : {dialog->okButton(), dialog->noReasonButton(), dialog->cancelButton()}) {
                if (b->isVisible() && b->text() == button)
                    QTest::mouseClick(b, Qt::LeftButton);
            }
        });
        // An empty optional means the dialog was turned down; an empty string means it was
        // accepted with no reason.
        QCOMPARE(answer, expected);
    }

    // What the operator sees: the title, the question, the reasons and the
    // buttons, with the list ready for typing.
    void dialogAsShown_data()
    {
        QTest::addColumn<bool>("ban");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("kick") << false
                              << QStringList{"Kick Player: Viper",
                                             "Select or enter an optional reason for kicking player: Viper",
                                             "list: Camping, Spawn killing", "OK", "No Reason", "Cancel", "focus: list"};
        QTest::newRow("ban") << true
                             << QStringList{"Ban Player: Viper", "Are you sure you want to ban this player?", "Yes", "No",
                                            "focus: Yes"};
    }
    void dialogAsShown()
    {
        QFETCH(bool, ban);
        QFETCH(QStringList, shown);
        QStringList seen;
        askThroughDialog(ban ? BanQuestion : KickQuestion, [&](ReasonDialog* dialog) {
            seen << dialog->windowTitle();
            // Label texts are read in the order findChildren gives.
            for (const QLabel* label : dialog->findChildren<QLabel*>())
                seen << label->text();
            QComboBox* list = dialog->reasonBox();
            // The reason list is recorded only when it is visible, as it is for the kick question.
            if (list->isVisible()) {
                QStringList items;
                for (int i = 0; i < list->count(); ++i)
                    items << list->itemText(i);
                seen << QStringLiteral("list: ") + items.join(QStringLiteral(", "));
            }
            for (const QPushButton* b : {dialog->okButton(), dialog->noReasonButton(), dialog->cancelButton()}) {
                if (b->isVisible())
                    seen << b->text();
            }
            const QWidget* focus = dialog->focusWidget();
            const auto* button = qobject_cast<const QPushButton*>(focus);
            // Focus on the combo box or on its line edit both count as the list.
            seen << (focus && (focus == list || focus == list->lineEdit()) ? QStringLiteral("focus: list")
                     : button                                              ? QStringLiteral("focus: ") + button->text()
                                                                           : QStringLiteral("focus: elsewhere"));
            // Rejecting closes the dialog so askReason returns.
            dialog->reject();
        });
        QCOMPARE(seen, shown);
    }
};

QTEST_MAIN(TestOnlineMenu)
#include "tst_onlinemenu.moc"
