// The Game Settings "Restrictions" page through its widgets: what it shows
// from Settings.txt, and every edit reaching the file and the running rule.

#include "core/Config.h"
#include "engine/Engine.h"
#include "engine/EngineParts.h"
#include "engine/SubsystemRegistry.h"
#include "enforcement/RestrictedItems.h"
#include "enforcement/RestrictionsEditor.h"
#include "ui/RestrictionsPage.h"
#include "SettingsSection.h"
#include "VirtualClock.h"

#include "TestSupport.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>

using namespace zentravo;
using namespace zentravo::test;

namespace {

// "1" for every item listed, "0" for the rest, all 87.
QByteArray flagsWith(std::initializer_list<int> forbidden)
{
    // Builds the semicolon-joined value of the Weapons line with ItemCount fields, so the result
    // always has all of them: flagsWith({2}) gives "0;0;1;0;…", and flagsWith({}) gives all zeros.
    QList<QByteArray> flags(restricted::ItemCount, "0");
    for (int i : forbidden)
        flags[i] = "1";
    return flags.join(';');
}

QByteArray gameSettings(const QByteArray& weapons, const QByteArray& warns)
{
    // The exact bytes the tests expect of the section, so any change on the writing side to key
    // order, spacing around "=" or CRLF line ends makes the comparisons fail.
    return "[Game Settings]\r\nWeapons = " + weapons + "\r\nWeapon Warns = " + warns + "\r\n";
}

// Builds a started Engine, a RestrictionsEditor on the engine's config, settings, log and state,
// and a shown page on that editor, so a click on the page can be checked both in Settings.txt and
// in engine->config().
struct Fixture {
    TestHome home;
    VirtualClock clock;
    ScriptedPrompts prompts;
    std::unique_ptr<Engine> engine;
    std::unique_ptr<RestrictionsEditor> editor;
    std::unique_ptr<RestrictionsPage> page;

    // The two lines are written into the home before the Engine is built, because they only count
    // if they are there when start-up loads the settings.
    explicit Fixture(const QByteArray& weapons = flagsWith({}), const QByteArray& warns = "2")
    {
        home.setLine("Weapons", "Weapons = " + weapons);
        home.setLine("Weapon Warns", "Weapon Warns = " + warns);
        engine = std::make_unique<Engine>(clock, prompts, home.path());
        engine->start();
        clock.advance(1); // the start-up sequence loads the settings
        // The editor is built only after the clock step, once the engine's settings have been
        // loaded.
        editor = std::make_unique<RestrictionsEditor>(engine->parts().config, engine->settings(), engine->log(),
                                                      engine->state());
        // Without this handler an edit would reach the file but not engine->config(), and the
        // checks on WeaponFlags and WeaponWarns would fail.
        editor->setAppliedHandler([this] { engine->subsystems().settingsApplied(); });
        page = std::make_unique<RestrictionsPage>(*editor);
        // A large window leaves room for the lists; clickItem still scrolls each row into view
        // before it reads the row's rectangle.
        page->resize(1400, 900);
        page->show();
    }

    // The [Game Settings] section of the file, header to blank line.
    QByteArray section() const { return sectionOf(home.settings(), "[Game Settings]"); }

    // What the page shows: per list its option ("[x]" set) and its selected captions.
    QStringList shown() const
    {
        // One line per category, in the form "<option caption> [x]: capA,capB". "[ ]" means the
        // option is unset, and nothing follows the colon when no row is selected.
        QStringList out;
        for (int c = 0; c < restricted::CategoryCount; ++c) {
            QStringList selected;
            for (int row = 0; row < page->list(c)->count(); ++row) {
                if (page->list(c)->item(row)->isSelected())
                    selected << page->list(c)->item(row)->text();
            }
            out << QStringLiteral("%1 %2: %3")
                       .arg(page->categoryOption(c)->text(), page->categoryOption(c)->isChecked() ? "[x]" : "[ ]",
                            selected.join(u','));
        }
        return out;
    }

    // Sends a real mouse click to the list's viewport, so the list's own selection handling and
    // the page's reaction to it run as they do for a user.
    void clickItem(int category, int row)
    {
        QListWidget* list = page->list(category);
        // A row outside the visible part of the list would give a rectangle outside the viewport,
        // so the list is scrolled to it first.
        list->scrollToItem(list->item(row));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
    }
};

// Builds the expected output of shown() from the category captions. A trailing "!" marks the
// option as set and is removed from the text: {2, "Olympia,HS10!"} gives "<caption> [x]:
// Olympia,HS10". Categories that are not listed get "[ ]" with nothing selected, and if a category
// is listed twice the later pair wins.
QStringList showing(std::initializer_list<std::pair<int, const char*>> lists)
{
    QStringList out;
    for (int c = 0; c < restricted::CategoryCount; ++c) {
        QString selected;
        bool all = false;
        for (const auto& [category, text] : lists) {
            if (category == c) {
                selected = QString::fromLatin1(text);
                all = selected.endsWith(u'!');
                selected.remove(u'!');
            }
        }
        out << QStringLiteral("%1 %2: %3").arg(QLatin1String(restricted::category(c).caption), all ? "[x]" : "[ ]", selected);
    }
    return out;
}

} // namespace

class TestRestrictionsPage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void showsTheStoredChoices()
    {
        // A short value (an older file) allows the items it does not reach.
        Fixture f("1;0;1;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;1;1;1;1;0;0;0;0;0;0", "3");
        QCOMPARE(f.shown(), showing({{0, "MPK,MAC11"}, {2, "Olympia,Stakeout,Spas-12,HS10!"}}));
        QCOMPARE(f.page->warnsBox()->text(), "3");
    }

    void itemClicksReachTheFileWhole()
    {
        // "1;0;1" forbids items 0 and 2 (MPK and MAC11). The file gets rewritten with all
        // ItemCount fields, although only three fields were stored.
        Fixture f("1;0;1");
        f.clickItem(2, 0);
        f.clickItem(2, 1);
        f.clickItem(2, 2);
        f.clickItem(2, 3); // the whole list: its option shows set
        f.clickItem(0, 0); // MPK allowed again
        QCOMPARE(f.shown(), showing({{0, "MAC11"}, {2, "Olympia,Stakeout,Spas-12,HS10!"}}));
        // Item 0 is cleared by the click on MPK, and items 19 to 22 are the four rows of list 2,
        // so {2, 19, 20, 21, 22} is both what the file holds and what the running config holds.
        QCOMPARE(f.section(), gameSettings(flagsWith({2, 19, 20, 21, 22}), "2"));
        QCOMPARE(f.engine->config().WeaponFlags.join(u';').toLatin1(), flagsWith({2, 19, 20, 21, 22}));
        // A second click on HS10 clears only item 22, and the list's option drops back to "[ ]".
        f.clickItem(2, 3);
        QCOMPARE(f.shown(), showing({{0, "MAC11"}, {2, "Olympia,Stakeout,Spas-12"}}));
        QCOMPARE(f.section(), gameSettings(flagsWith({2, 19, 20, 21}), "2"));
    }

    void categoryOptionSelectsOrClearsItsList()
    {
        // Item 76 is forbidden from the start. Checking option 9 sets all twelve items 75 to 86,
        // and unchecking it clears every one of them, including 76.
        Fixture f(flagsWith({76}));
        QCheckBox* option = f.page->categoryOption(9);
        QTest::mouseClick(option, Qt::LeftButton);
        QCOMPARE(f.section(), gameSettings(flagsWith({75, 76, 77, 78, 79, 80, 81, 82, 83, 84, 85, 86}), "2"));
        QCOMPARE(f.shown(), showing({{9, "Second Chance,Knife,Nade,Semtex,Tomahawk,Smoke,Flash,Concussion,Nova Gas,"
                                         "Decoy,Claymore,C4!"}}));
        QTest::mouseClick(option, Qt::LeftButton);
        QCOMPARE(f.section(), gameSettings(flagsWith({}), "2"));
        QCOMPARE(f.shown(), showing({}));
    }

    void maxWarningsSavesOnlyNumbers()
    {
        Fixture f;
        QLineEdit* box = f.page->warnsBox();
        // The box is given focus so that the Return at the end ends editing, as leaving the box
        // would.
        box->setFocus();
        box->selectAll();
        // "x" replaces the selected "2". Because it is not a number, the file keeps "2".
        QTest::keyClicks(box, "x");
        QCOMPARE(f.section(), gameSettings(flagsWith({}), "2"));
        box->selectAll();
        // A valid number is written at once and applied, without waiting for editing to end.
        QTest::keyClicks(box, "4");
        QCOMPARE(f.section(), gameSettings(flagsWith({}), "4"));
        QCOMPARE(f.engine->config().WeaponWarns, 4);
        QTest::keyClicks(box, "-"); // "4-" is no number: nothing written
        QCOMPARE(f.section(), gameSettings(flagsWith({}), "4"));
        // Leaving the box with no number in it: "0" shown, taken and written.
        QTest::keyClick(box, Qt::Key_Return);
        QCOMPARE(box->text(), "0");
        QCOMPARE(f.section(), gameSettings(flagsWith({}), "0"));
        QCOMPARE(f.engine->config().WeaponWarns, 0);
    }
};

QTEST_MAIN(TestRestrictionsPage)
#include "tst_restrictionspage.moc"
