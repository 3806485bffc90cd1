// The Chat tab's "Language Filter" page on a started engine: what the
// operator types reaches the [Chat] section of Settings.txt and the running
// filter, on the virtual clock.

#include "core/Config.h"
#include "core/SettingsFile.h"
#include "enforcement/LanguageFilter.h"
#include "enforcement/LanguageFilterEditor.h"
#include "engine/Engine.h"
#include "engine/EngineParts.h"
#include "permissions/GroupAssignment.h"
#include "ui/LanguageFilterPage.h"

#include "EngineHome.h"
#include "SettingsSection.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

using namespace zentravo;
using namespace zentravo::test;

namespace {

QByteArray chatSection(const QByteArray& filter, const QByteArray& warns, const QByteArray& list)
{
    return "[Chat]\r\nLang Filter = " + filter + "\r\nLang Warn = " + warns + "\r\nLang List = " + list + "\r\n";
}

struct Fixture : EngineHome {
    std::unique_ptr<LanguageFilterEditor> editor;
    std::unique_ptr<LanguageFilterPage> page;

    Fixture()
    {
        startUp();
        EngineParts& parts = engine.parts();
        editor = std::make_unique<LanguageFilterEditor>(parts.config, parts.settings, parts.log, clock, parts.state);
        editor->setAppliedHandler([&parts] { parts.registry.settingsApplied(); });
        page = std::make_unique<LanguageFilterPage>(*editor, engine.config());
        page->show();
    }

    QByteArray chat() const { return sectionOf(home.settings(), "[Chat]"); }
    std::vector<BadWordList::Entry> running() { return engine.parts().registry.find<LanguageFilter>()->words().entries(); }
};

void typeLines(QPlainTextEdit* box, const QStringList& lines)
{
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0)
            QTest::keyClick(box, Qt::Key_Return);
        QTest::keyClicks(box, lines[i]);
    }
}

void leave(QWidget* widget)
{
    QFocusEvent left(QEvent::FocusOut);
    QCoreApplication::sendEvent(widget, &left);
}

using E = BadWordList::Entry;
using A = BadWordList::Action;

} // namespace

class TestLanguageFilterPage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void showsTheStoredSettings()
    {
        Fixture f;
        QCOMPARE(f.page->filterSwitch()->text(), QStringLiteral("Enable Language Filter"));
        QCOMPARE(f.page->filterSwitch()->isChecked(), false);
        QCOMPARE(f.page->warnsBox()->text(), QStringLiteral("2"));
        QCOMPARE(f.page->warnsBox()->maxLength(), 1);
        QCOMPARE(f.page->listBox()->toPlainText(), QString());
        QCOMPARE(f.page->findChild<QLabel*>(QStringLiteral("languageFilterHelp"))->text(),
                 QStringLiteral("Seperate each bad word by line to warn before kick. Type k|badword for autokick without warn"));

        // Opening the page again shows what the file holds now.
        f.page->hide();
        f.home.setLine("Lang List", "Lang List = idiot%k|moron%%fool");
        f.page->show();
        QCOMPARE(f.page->listBox()->toPlainText(), QStringLiteral("idiot\nk|moron\n\nfool"));
    }

    // The list is written 3 s after the last change, "%" left out of the
    // entries, and the running filter uses it at once.
    void listIsSavedAfterTheSettleTime()
    {
        Fixture f;
        const QByteArray before = f.chat();
        typeLines(f.page->listBox(), {"idiot", "k|moron 100%", "t|noob"});
        f.clock.advance(LanguageFilterEditor::SettleMs - 1);
        QCOMPARE(f.chat(), before);
        QCOMPARE(f.running(), std::vector<E>{});
        QTest::keyClicks(f.page->listBox(), QStringLiteral("s")); // another change starts the wait again
        f.clock.advance(LanguageFilterEditor::SettleMs - 1);
        QCOMPARE(f.chat(), before);
        f.clock.advance(1);
        QCOMPARE(f.chat(), chatSection("0", "2", "idiot%k|moron 100%t|noobs"));
        QCOMPARE(f.running(), (std::vector<E>{{A::Warn, "idiot"}, {A::Kick, "moron 100"}, {A::TempBan, "noobs"}}));
        QCOMPARE(f.engine.config().LangList, (QStringList{"idiot", "k|moron 100", "t|noobs"}));
    }

    // Leaving the list, or the "Warns:" box, writes the list at once.
    void leavingSavesTheList()
    {
        Fixture f;
        typeLines(f.page->listBox(), {"idiot"});
        leave(f.page->listBox());
        QCOMPARE(f.chat(), chatSection("0", "2", "idiot"));
        typeLines(f.page->listBox(), {"fool", "", "b|cheat"});
        leave(f.page->warnsBox());
        QCOMPARE(f.chat(), chatSection("0", "2", "fool%%b|cheat"));
        QCOMPARE(f.running(), (std::vector<E>{{A::Warn, "fool"}}));
        f.clock.advance(10 * LanguageFilterEditor::SettleMs);
        QCOMPARE(f.chat(), chatSection("0", "2", "fool%%b|cheat"));

        // Leaving the page and coming back within the settle time keeps what was typed.
        typeLines(f.page->listBox(), {"moron"});
        f.page->hide();
        f.page->show();
        QCOMPARE(f.page->listBox()->toPlainText(), QStringLiteral("moron"));
        QCOMPARE(f.chat(), chatSection("0", "2", "moron"));
    }

    // The switch is written on every click; the limit whenever the box holds
    // a number, and a box emptied on the way to a new digit changes nothing.
    void switchAndLimit()
    {
        Fixture f;
        f.page->filterSwitch()->click();
        QCOMPARE(f.chat(), chatSection("1", "2", ""));
        QVERIFY(f.engine.config().LangFilter);

        QLineEdit* warns = f.page->warnsBox();
        warns->selectAll();
        QTest::keyClick(warns, Qt::Key_Backspace);
        QCOMPARE(f.chat(), chatSection("1", "2", ""));
        QTest::keyClicks(warns, QStringLiteral("x"));
        QCOMPARE(f.chat(), chatSection("1", "2", ""));
        leave(warns);
        QCOMPARE(warns->text(), QStringLiteral("2")); // the limit in force
        QCOMPARE(f.engine.config().LangWarn, 2);

        warns->selectAll();
        QTest::keyClicks(warns, QStringLiteral("5"));
        QCOMPARE(f.chat(), chatSection("1", "5", ""));
        QCOMPARE(f.engine.config().LangWarn, 5);

        f.page->filterSwitch()->click();
        QCOMPARE(f.chat(), chatSection("0", "5", ""));
        QVERIFY(!f.engine.config().LangFilter);
    }
};

QTEST_MAIN(TestLanguageFilterPage)
#include "tst_languagefilterpage.moc"
