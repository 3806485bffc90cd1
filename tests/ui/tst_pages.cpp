/*
 * Drives the main window's Permissions, Messages and PM Settings pages with clicks, key presses
 * and scripted prompts. It then checks the settings file's sections and the engine's config
 * against expected text built from the shipped settings. Each test builds a Fixture, which starts
 * the engine on a virtual clock, moves that clock one step and shows the window. Page helpers
 * switch the window to the right tab before handing back the page. Edits that save after a delay
 * are checked on both sides of that delay by advancing the virtual clock, so no test waits on real
 * time.
 */
#include "engine/Engine.h"
#include "core/Config.h"
#include "core/SettingsFile.h"
#include "messages/MessageEditor.h"
#include "permissions/PermissionEditor.h"
#include "ui/MainWindow.h"
#include "ui/MessagesPages.h"
#include "ui/PermissionsPage.h"
#include "ui/PmSettingsPage.h"
#include "SettingsSection.h"
#include "VirtualClock.h"

#include "TestSupport.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>

using namespace zentravo;
using namespace zentravo::test;

namespace {

// Message boxes answered from a script, input boxes from a list of texts.
class PagePrompts final : public Prompts {
public:
    QStringList asked; // "title|text" of every box, input boxes included
    // Used front first, one per message box; once empty, ask falls back to safeAnswer for the
    // box's buttons, so a test scripts only the answers it cares about.
    QList<PromptAnswer> answers;
    // One per input box, front first; when the list is empty, askText returns nullopt instead of a
    // name.
    QStringList texts;

    PromptAnswer ask(const Prompt& prompt) override
    {
        asked << prompt.title + u'|' + prompt.text;
        return answers.isEmpty() ? safeAnswer(prompt.buttons) : answers.takeFirst();
    }
    std::optional<QString> askText(const QString& title, const QString& label, const QString&) override
    {
        asked << title + u'|' + label;
        if (texts.isEmpty())
            return std::nullopt;
        return texts.takeFirst();
    }
};

// Members are built in declaration order, so the clock, the prompts and the home must stay above
// the engine that takes them, and the engine above the window.
struct Fixture {
    TestHome home;
    VirtualClock clock;
    PagePrompts prompts;
    Engine engine{clock, prompts, home.path()};
    MainWindow window{engine};

    Fixture()
    {
        engine.start();
        // The one-step advance lets anything the start left due on the virtual clock run before a
        // test acts, so the first expected file contents are those after start-up.
        clock.advance(1);
        window.show();
    }

    QByteArray section(const QByteArray& header) const { return sectionOf(home.settings(), header); }

    // Reaches the page as the operator does: the Players page, then its third tab (index 2);
    // qobject_cast gives null if that tab is not a PermissionsPage, which the first test checks.
    PermissionsPage* permissions()
    {
        window.pages()->setCurrentIndex(MainWindow::PlayersPage);
        auto* players = qobject_cast<QTabWidget*>(window.pages()->currentWidget());
        players->setCurrentIndex(2);
        return qobject_cast<PermissionsPage*>(players->currentWidget());
    }
    MessagesPages* messages(int subPage)
    {
        window.pages()->setCurrentIndex(MainWindow::MessagesPage);
        auto* pages = qobject_cast<MessagesPages*>(window.pages()->currentWidget());
        pages->setCurrentIndex(subPage);
        return pages;
    }
    void click(const QWidget* page, const char* name)
    {
        // Buttons are found by objectName; QVERIFY2 fails the test with that name, but returns
        // only from this helper, so the calling test goes on after a failed lookup.
        auto* button = page->findChild<QAbstractButton*>(QLatin1String(name));
        QVERIFY2(button, name);
        button->click();
    }
};

// The operator replaces the editor's whole text by typing.
void typeLines(QPlainTextEdit* editor, const QStringList& lines)
{
    // Ctrl+A selects the old text so the first typed keys replace it; Return goes between lines
    // only, so {"One", "Two 50%"} becomes "One\nTwo 50%" with no trailing newline.
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0)
            QTest::keyClick(editor, Qt::Key_Return);
        QTest::keyClicks(editor, lines[i]);
    }
}

// Level1 to Level3 command lists as the shipped settings hold them; the leading ';' is part of the
// stored value, and words() drops it when a list is compared item by item.
const QByteArray L1 = ";BAN;KICK;WARN;ADMINCHECK;RULES;WHOAMI;NEXTMAP;RESETMAPS;SETGROUP;MAP;SAY;RESERVE;CMD;PLAYERS;TBAN;"
                      "GROUPS;LASTKILL;RANK;TOP;STATS;PM;PLAYLIST;VERSION";
const QByteArray L2 = ";KICK;WARN;ADMINCHECK;RULES;WHOAMI;NEXTMAP;CMD;PLAYERS;TBAN;GROUPS;LASTKILL;RANK;TOP;STATS;PM;VERSION";
const QByteArray L3 = ";RULES;WHOAMI;NEXTMAP;CMD;GROUPS;LASTKILL;RANK;TOP;STATS;VERSION";

// Builds the expected [Permissions] section with CRLF endings; levels.value(k - 1) is empty past
// the list's end, so all ten Level lines are written, unset ones as "LevelN = ".
QByteArray permissions(const QByteArray& groups, const QList<QByteArray>& levels, int defaultGroup)
{
    QByteArray text = "[Permissions]\r\nGroups = " + groups + "\r\n";
    for (int k = 1; k <= 10; ++k)
        text += "Level" + QByteArray::number(k) + " = " + levels.value(k - 1) + "\r\n";
    // The Master Commands line is fixed; it holds 26 names, which matches the master list's size
    // checked in the first test.
    return text + "Default Group = " + QByteArray::number(defaultGroup)
        + "\r\nMaster Commands = BAN;KICK;WARN;ADMINCHECK;RULES;WHOAMI;NEXTMAP;RESETMAPS;SETGROUP;MAP;SHUTDOWN;SAY;"
          "RCON;UNBOUND;RESERVE;CMD;PLAYERS;TBAN;GROUPS;LASTKILL;RANK;TOP;STATS;PM;PLAYLIST;VERSION\r\n";
}

// One "a|b|c" string per row; an empty cell leaves an empty field, so the default mark shows as
// "3|Member|Yes" and a non-default row as "1|Admin|".
QStringList rows(const QTableWidget* table)
{
    QStringList all;
    for (int row = 0; row < table->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < table->columnCount(); ++column)
            cells << table->item(row, column)->text();
        all << cells.join(u'|');
    }
    return all;
}

QStringList items(const QListWidget* list)
{
    QStringList all;
    for (int row = 0; row < list->count(); ++row)
        all << list->item(row)->text();
    return all;
}

QStringList words(const QByteArray& list)
{
    // SkipEmptyParts drops the empty part before the leading ';', so ";A;B" gives {"A", "B"}.
    return QString::fromLatin1(list).split(u';', Qt::SkipEmptyParts);
}

// The shipped [Messages] section with some of its values replaced.
QByteArray messagesWith(const QList<std::pair<QByteArray, QByteArray>>& values)
{
    QByteArray section = sectionOf(shippedSettings(), "[Messages]");
    for (const auto& [key, value] : values) {
        // The key is searched with its preceding CRLF so a key that ends another key's name can't
        // match; the +2 then moves start past that CRLF onto the key itself, and the whole "Key =
        // value" line up to the next CRLF is replaced.
        const qsizetype start = section.indexOf("\r\n" + key + " = ") + 2;
        const qsizetype end = section.indexOf("\r\n", start);
        section.replace(start, end - start, key + " = " + value);
    }
    return section;
}

} // namespace

class TestPages : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void permissionGroupsReachTheSettings()
    {
        Fixture f;
        PermissionsPage* page = f.permissions();
        QVERIFY(page);
        // The third column marks the default group with "Yes"; the shipped default is Member,
        // number 3.
        QCOMPARE(rows(page->groupList()), (QStringList{"1|Admin|", "2|Moderator|", "3|Member|Yes"}));
        QCOMPARE(items(page->masterList()).size(), 26);

        // The new group "Clan" takes number 4, then moves above Member. Member keeps the default
        // mark and so becomes default group 4. Clan's empty command list sits at Level3 and L3
        // moves to Level4.
        f.prompts.texts = {QStringLiteral("Clan")};
        f.click(page, "newGroup");
        QCOMPARE(page->selectedGroup(), 4);
        f.click(page, "moveUp"); // the default mark stays with Member
        QCOMPARE(page->selectedGroup(), 3);
        QCOMPARE(f.section("[Permissions]"), permissions("Admin;Moderator;Clan;Member", {L1, L2, "", L3}, 4));

        // Deleting the default only shows a refusal box, and the No answer keeps Admin, so both
        // leave the groups as they were.
        page->selectGroup(4);
        f.click(page, "deleteGroup"); // the default cannot go
        page->selectGroup(1);
        f.prompts.answers = {PromptAnswer::No};
        f.click(page, "deleteGroup");
        page->selectGroup(3);
        // The padded name is stored as "Clan Mates", so the rename trims surrounding spaces; the
        // Yes answer then makes group 3 the default.
        f.prompts.texts = {QStringLiteral("  Clan Mates ")};
        f.click(page, "renameGroup");
        f.prompts.answers = {PromptAnswer::Yes};
        f.click(page, "setDefaultGroup");

        QCOMPARE(f.section("[Permissions]"), permissions("Admin;Moderator;Clan Mates;Member", {L1, L2, "", L3}, 3));
        QCOMPARE(rows(page->groupList()), (QStringList{"1|Admin|", "2|Moderator|", "3|Clan Mates|Yes", "4|Member|"}));
        // Every box is logged in order, input boxes and the refusal included; the rename label
        // ends with the group's old name.
        QCOMPARE(f.prompts.asked,
                 (QStringList{"New Group|Enter new group name", "Delete Group|Sorry you cannot delete the default group!",
                              "Delete Group|Are you sure you want to delete this group?",
                              "Rename Group|Enter the new name for the group: Clan",
                              "Change Default Group to Clan Mates|Are you sure you want to change the default group? All "
                              "players who join the server will be able to execute commnads in this group!"}));
    }

    void permissionCommandListsSettle()
    {
        Fixture f;
        PermissionsPage* page = f.permissions();
        page->selectGroup(3);
        // BAN goes to the end of Member's list; deleting RULES with the Delete key moves the
        // current item to the next one, WHOAMI.
        page->masterList()->setCurrentRow(0); // BAN
        f.click(page, "addCommand");
        page->commandList()->setCurrentRow(0); // RULES
        QTest::keyClick(page->commandList(), Qt::Key_Delete);
        QCOMPARE(page->commandList()->currentItem()->text(), QStringLiteral("WHOAMI"));
        // Member's list is copied, then Moderator's is cleared after a Yes and replaced by the
        // copy, so both groups end up holding the same edited list.
        f.click(page, "copyList");
        page->selectGroup(2);
        f.prompts.answers = {PromptAnswer::Yes};
        f.click(page, "clearList");
        f.click(page, "pasteList");
        const QByteArray edited = ";WHOAMI;NEXTMAP;CMD;GROUPS;LASTKILL;RANK;TOP;STATS;VERSION;BAN";
        QCOMPARE(items(page->commandList()), words(edited));
        // Before the settle delay the file still holds the shipped lists; one advance of SettleMs
        // writes both groups' edits together.
        QCOMPARE(f.section("[Permissions]"), permissions("Admin;Moderator;Member", {L1, L2, L3}, 3));
        f.clock.advance(PermissionEditor::SettleMs);
        QCOMPARE(f.section("[Permissions]"), permissions("Admin;Moderator;Member", {L1, edited, edited}, 3));

        // The whole file read again while an edit settles: the edit is kept.
        page->masterList()->setCurrentRow(1); // KICK
        // KICK is added to Moderator, and the whole file is read again with no clock advance in
        // between; the page and the file must both still hold the edit.
        f.click(page, "addCommand");
        f.engine.updateConfig();
        page->selectGroup(2);
        QCOMPARE(items(page->commandList()), words(edited + ";KICK"));
        QCOMPARE(f.section("[Permissions]"), permissions("Admin;Moderator;Member", {L1, edited + ";KICK", edited}, 3));
    }

    // Each list page shows its stored lines and saves what is typed under its key.
    void listPages_data()
    {
        QTest::addColumn<int>("subPage");
        QTest::addColumn<QByteArray>("key");
        // Whether the timed-messages switch is visible on this sub-page.
        QTest::addColumn<bool>("timedControls");
        // Whether the "reasonsHelp" label is visible on this sub-page.
        QTest::addColumn<bool>("reasonsHelp");
        QTest::newRow("timed messages") << int(MessagesPages::TimedMessagesPage) << QByteArray("Time List") << true << false;
        QTest::newRow("rules") << int(MessagesPages::RulesPage) << QByteArray("Rules List") << false << false;
        QTest::newRow("reasons") << int(MessagesPages::ReasonsPage) << QByteArray("Reasons List") << false << true;
    }
    void listPages()
    {
        QFETCH(int, subPage);
        QFETCH(QByteArray, key);
        QFETCH(bool, timedControls);
        QFETCH(bool, reasonsHelp);
        Fixture f;
        MessagesPages* pages = f.messages(subPage);
        QPlainTextEdit* editor = pages->textEditor();
        QVERIFY(editor->isVisible());
        QCOMPARE(pages->timedMessagesSwitch()->isVisible(), timedControls);
        auto* help = pages->findChild<QLabel*>(QStringLiteral("reasonsHelp"));
        QCOMPARE(help->isVisible(), reasonsHelp);
        // The expected editor text comes from the shipped file: the value of "Key = value" on its
        // own line, with each '%' shown as a line break.
        const QByteArray shipped = shippedSettings();
        const qsizetype line = shipped.indexOf("\r\n" + key + " = ") + 2;
        const QString stored = SettingsFile::valueOf(QString::fromLatin1(shipped.mid(line, shipped.indexOf("\r\n", line) - line)));
        QCOMPARE(editor->toPlainText(), QString(stored).replace(u'%', u'\n'));

        // The saved value "One%Two 50" shows that line breaks are stored as '%' and a typed '%' is
        // dropped. The virtual clock stands still while typing, so the delay counts from the last
        // key: SettleMs - 1 still leaves the file unchanged, and one more millisecond writes it.
        typeLines(editor, {QStringLiteral("One"), QStringLiteral("Two 50%")});
        f.clock.advance(MessageEditor::SettleMs - 1);
        QCOMPARE(f.section("[Messages]"), sectionOf(shippedSettings(), "[Messages]"));
        f.clock.advance(1);
        QCOMPARE(f.section("[Messages]"), messagesWith({{key, "One%Two 50"}}));
    }

    // Leaving the Rules page for the Reasons page writes the rules under
    // their key only; leaving the editor saves at once.
    void switchingListsKeepsEachUnderItsKey()
    {
        Fixture f;
        MessagesPages* pages = f.messages(MessagesPages::RulesPage);
        // Switching to Reasons saves the rules at once, with no clock advance. Ten further settle
        // periods change nothing, so the switch left no pending save that could write the rules
        // text under the Reasons key.
        typeLines(pages->textEditor(), {QStringLiteral("Rule A"), QStringLiteral("Rule B")});
        pages->setCurrentIndex(MessagesPages::ReasonsPage);
        const QByteArray rules = messagesWith({{"Rules List", "Rule A%Rule B"}});
        QCOMPARE(f.section("[Messages]"), rules);
        QCOMPARE(pages->textEditor()->toPlainText(), QStringLiteral("camp|Camping\nspawn|Spawn killing\nlang|Bad language\nhack|Cheating"));
        f.clock.advance(10 * MessageEditor::SettleMs);
        QCOMPARE(f.section("[Messages]"), rules);

        typeLines(pages->textEditor(), {QStringLiteral("afk|Away")});
        // A FocusOut event sent straight to the editor saves without any clock advance; the
        // engine's config then holds the '%'-separated values split back into lines.
        QFocusEvent left(QEvent::FocusOut);
        QCoreApplication::sendEvent(pages->textEditor(), &left);
        QCOMPARE(f.section("[Messages]"), messagesWith({{"Rules List", "Rule A%Rule B"}, {"Reasons List", "afk|Away"}}));
        QCOMPARE(f.engine.config().RulesList, (QStringList{"Rule A", "Rule B"}));
        QCOMPARE(f.engine.config().ReasonsList, QStringList{"afk|Away"});
    }

    void timedMessageControls()
    {
        Fixture f;
        MessagesPages* pages = f.messages(MessagesPages::TimedMessagesPage);
        QCOMPARE(pages->timedMessagesSwitch()->text(), QStringLiteral("Use Timed Messages"));
        // The delay box takes at most three characters, which is why 605 still fits.
        QCOMPARE(pages->delayBox()->maxLength(), 3);
        QStringList labels;
        for (const QLabel* label : pages->widget(MessagesPages::TimedMessagesPage)->findChildren<QLabel*>())
            labels << label->text();
        QCOMPARE(labels, QStringList{"Delay (s):"});
        QCOMPARE(pages->delayBox()->text(), QStringLiteral("60"));

        pages->timedMessagesSwitch()->click();
        // After clearing and typing a letter the box shows "60" again, with the text selected, as
        // the next comment notes.
        pages->delayBox()->clear();
        QTest::keyClicks(pages->delayBox(), QStringLiteral("x"));
        QCOMPARE(pages->delayBox()->text(), QStringLiteral("60"));
        QTest::keyClicks(pages->delayBox(), QStringLiteral("0")); // over the selected "60"
        // The config already holds 0 before Return; on Return a delay of 0 is put back to 60, and
        // the file gets Time In 60 alongside the switch's Time EN 1.
        QCOMPARE(f.engine.config().TimeIn, 0);
        QTest::keyClick(pages->delayBox(), Qt::Key_Return);
        QCOMPARE(pages->delayBox()->text(), QStringLiteral("60"));
        QCOMPARE(f.section("[Messages]"), messagesWith({{"Time EN", "1"}, {"Time In", "60"}}));
        // "5" is added after "60", giving 605; switching off afterwards stores Time EN 0 and keeps
        // 605.
        QTest::keyClicks(pages->delayBox(), QStringLiteral("5"));
        QTest::keyClick(pages->delayBox(), Qt::Key_Return);
        pages->timedMessagesSwitch()->click();
        QCOMPARE(f.section("[Messages]"), messagesWith({{"Time EN", "0"}, {"Time In", "605"}}));
        QCOMPARE(f.engine.config().TimeIn, 605);
    }

    void pmSettingsRowsAndClicks()
    {
        Fixture f;
        // The PM Settings line is replaced in the home's file and read again, so the page starts
        // from twelve alternating values rather than the shipped ones.
        f.home.setLine("PM Settings", "PM Settings = 0;1;0;1;0;1;0;1;0;1;0;1");
        f.engine.loadSettings();
        MessagesPages* pages = f.messages(MessagesPages::PmSettingsSubPage);
        auto* page = qobject_cast<PmSettingsPage*>(pages->currentWidget());
        QVERIFY(page);
        QStringList shown;
        for (const QLabel* label : page->findChildren<QLabel*>())
            shown << label->text();
        QCOMPARE(shown, (QStringList{"Set how the messages should be announced on the server: Global or Private PM. "
                                     "You can also hide some kick announcements",
                                     "Welcome Message:", "Language Warn:", "Language Kick:", "Weapon Warn:", "Weapon Kick:",
                                     "Admincheck:", "2nd Chance Warn:", "2nd Chance Kick:", "Setgroup:", "Rules:", "Rank:",
                                     "Top Players:"}));
        QStringList choices; // checked option of each kind, in kind order
        for (int kind = 0; kind < PmSettingsPage::Rows; ++kind) {
            auto* global = page->findChild<QRadioButton*>(QStringLiteral("pm%1Global").arg(kind));
            auto* second = page->findChild<QRadioButton*>(QStringLiteral("pm%1Second").arg(kind));
            // A 0 checks the Global button and a 1 the second one. The second button reads "Hide"
            // for kinds 3 and 5 and "Private PM" for the other odd kinds here.
            choices << (global->isChecked() ? global->text() : second->text());
        }
        QCOMPARE(choices, (QStringList{"Global", "Private PM", "Global", "Hide", "Global", "Hide", "Global", "Private PM",
                                       "Global", "Private PM", "Global", "Private PM"}));

        // Kind 0 moves to its second option (1) and kind 1 to Global (0), so the first two values
        // swap to "1;0"; both are saved with no clock advance.
        f.click(page, "pm0Second");
        f.click(page, "pm1Global");
        QCOMPARE(f.section("[Messages]"), messagesWith({{"PM Settings", "1;0;0;1;0;1;0;1;0;1;0;1"}}));
        QCOMPARE(f.engine.config().PMSettings.join(u';'), QStringLiteral("1;0;0;1;0;1;0;1;0;1;0;1"));
    }

    // Closing the window right after typing: the text is saved on the way out.
    void typedTextSurvivesShutdown()
    {
        Fixture f;
        MessagesPages* pages = f.messages(MessagesPages::RulesPage);
        typeLines(pages->textEditor(), {QStringLiteral("Last words")});
        // The window closes before any clock advance, yet the file must hold the typed rules
        // afterwards.
        f.window.close();
        f.clock.advance(1000);
        QVERIFY(!f.window.isVisible());
        QCOMPARE(f.section("[Messages]"), messagesWith({{"Rules List", "Last words"}}));
    }
};

QTEST_MAIN(TestPages)
#include "tst_pages.moc"
