// The ping/name settings page, the welcome message page and the chat time
// settings page, driven through
// their widgets over an engine's parts: every edit reaches Settings.txt and
// the running values.

#include "core/Config.h"
#include "enforcement/PingNameEditor.h"
#include "engine/Engine.h"
#include "engine/EngineParts.h"
#include "engine/SubsystemRegistry.h"
#include "messages/WelcomeEditor.h"
#include "messages/WelcomeMessage.h"
#include "ui/ChatSettingsPage.h"
#include "ui/PingNamePage.h"
#include "logfeed/ChatTimeEditor.h"
#include "ui/WelcomePage.h"

#include "EngineHome.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace zentravo;
using namespace zentravo::test;

namespace {

struct Fixture : EngineHome {
    // Bound during member initialisation, before the constructor body runs startUp(); the editors
    // the tests build share these config, settings, log and state objects with the engine, so one
    // edit shows in both places.
    EngineParts& parts = engine.parts();
    QByteArray original;

    Fixture()
    {
        startUp();
        // The snapshot is taken after startUp(), so whatever start-up itself writes into the file
        // belongs to the baseline and never shows as a difference.
        original = home.settings();
    }
    // The file as it started, with these whole lines replaced.
    QByteArray settingsWith(const QList<std::pair<QByteArray, QByteArray>>& lines) const
    {
        QByteArray expected = original;
        for (const auto& [from, to] : lines) {
            // Searching with "\r\n" on both sides matches whole lines only, so "MaxPing = 0"
            // cannot match inside "MaxPingWarns = 3". A line with no CRLF before or after it
            // cannot be found, and qFatal then stops the run.
            const qsizetype at = expected.indexOf("\r\n" + from + "\r\n");
            if (at < 0)
                qFatal("no such line");
            // Skipping the two bytes of the leading "\r\n" and replacing exactly from.size() bytes
            // keeps both line ends. For example, "MaxPing = 0" (11 bytes) becomes "MaxPing = 250".
            // Each pair edits the already edited copy.
            expected.replace(at + 2, from.size(), to);
        }
        return expected;
    }
    WelcomeMessage& welcome()
    {
        // Dereferences without a check, so the welcome message part must be registered by
        // start-up.
        return *parts.registry.find<WelcomeMessage>();
    }
};

void leave(QLineEdit* box)
{
    QTest::keyClick(box, Qt::Key_Return); // finishes editing as leaving the box does
}

} // namespace

class TestEnforcementPages : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void pingAndNameSettings()
    {
        Fixture f;
        PingNameEditor editor(f.parts.config, f.parts.settings, f.parts.log, f.parts.state);
        PingNamePage page(editor, f.parts.config);
        page.show();
        // At start-up MaxPing is 0, so the box reads "0" and the kicker is unticked.
        QCOMPARE(page.maxPingBox()->text(), "0");
        QVERIFY(!page.usePingKicker()->isChecked());

        page.maxPingBox()->clear();
        QTest::keyClicks(page.maxPingBox(), "2x");
        // After the box is cleared and "2x" is typed, it reads "0" again and the tick stays off.
        QCOMPARE(page.maxPingBox()->text(), "0"); // not a whole number
        QVERIFY(!page.usePingKicker()->isChecked());
        page.maxPingBox()->selectAll();
        QTest::keyClicks(page.maxPingBox(), "250");
        // The tick follows the box: a nonzero limit turns it on without any click on it.
        QVERIFY(page.usePingKicker()->isChecked());
        leave(page.maxPingBox());
        QCOMPARE(f.parts.config.MaxPing, 250);

        page.maxWarnsBox()->selectAll();
        QTest::keyClicks(page.maxWarnsBox(), "w");
        // Replacing the whole box with a non-digit leaves "1", not the stored 3 and not an empty
        // box.
        QCOMPARE(page.maxWarnsBox()->text(), "1");
        page.maxWarnsBox()->selectAll();
        QTest::keyClicks(page.maxWarnsBox(), "5");
        leave(page.maxWarnsBox());
        QCOMPARE(f.parts.config.MaxPingWarns, 5);

        QTest::mouseClick(page.autokickUnknown(), Qt::LeftButton);
        QTest::mouseClick(page.autokickXbox(), Qt::LeftButton);
        // Each check box is written on its click; nothing has to be left for that.
        QVERIFY(f.parts.config.AutokickUnknown && f.parts.config.AutokickXbox);
        // The file differs from the snapshot in exactly these four lines and in nothing else.
        QCOMPARE(f.home.settings(), f.settingsWith({{"MaxPing = 0", "MaxPing = 250"},
                                                    {"MaxPingWarns = 3", "MaxPingWarns = 5"},
                                                    {"Autokick Unknown = 0", "Autokick Unknown = 1"},
                                                    {"Autokick Xbox = 0", "Autokick Xbox = 1"}}));

        // Unticking switches the kicker off at once.
        QTest::mouseClick(page.usePingKicker(), Qt::LeftButton);
        QCOMPARE(page.maxPingBox()->text(), "0");
        QCOMPARE(f.parts.config.MaxPing, 0);
        // MaxPing is written back as 0, which is its original line, so only the other three lines
        // still differ.
        QCOMPARE(f.home.settings(), f.settingsWith({{"MaxPingWarns = 3", "MaxPingWarns = 5"},
                                                    {"Autokick Unknown = 0", "Autokick Unknown = 1"},
                                                    {"Autokick Xbox = 0", "Autokick Xbox = 1"}}));
    }

    void welcomeMessage()
    {
        Fixture f;
        // The editor also takes the virtual clock, which times the delayed write, and the running
        // welcome message part.
        WelcomeEditor editor(f.parts.config, f.parts.settings, f.parts.log, f.clock, f.parts.state, f.welcome());
        WelcomePage page(editor, f.parts.config);
        page.show();
        QCOMPARE(page.templateBox()->text(), "^2Welcome <group> ^1<player> ^2to <server>");
        // The shipped file has the template above with the message switched on.
        QVERIFY(page.welcomeSwitch()->isChecked());

        page.templateBox()->clear();
        QTest::keyClicks(page.templateBox(), "Hi <player>");
        QCOMPARE(f.parts.config.WelcomeMessage, "Hi <player>"); // used at once
        QCOMPARE(f.home.settings(), f.original);                // written when typing settles or on leaving
        leave(page.templateBox());
        QCOMPARE(f.home.settings(), f.settingsWith({{"WM = ^2Welcome <group> ^1<player> ^2to <server>", "WM = Hi <player>"}}));

        // The default button fills in a template that differs from the shipped one.
        QTest::mouseClick(page.defaultButton(), Qt::LeftButton);
        QCOMPARE(page.templateBox()->text(), "^2Welcome <return> ^1<group> ^7<player> ^2to <server>");
        // Advancing by SettleMs lets the default template's pending write finish; the expected
        // file below holds that template.
        f.clock.advance(WelcomeEditor::SettleMs);
        QTest::mouseClick(page.welcomeSwitch(), Qt::LeftButton);
        QVERIFY(!f.parts.config.WelcomeM);
        // The switch is written at its click, so both the template line and "Welcome M" differ
        // from the snapshot.
        QCOMPARE(f.home.settings(),
                 f.settingsWith({{"WM = ^2Welcome <group> ^1<player> ^2to <server>",
                                  "WM = ^2Welcome <return> ^1<group> ^7<player> ^2to <server>"},
                                 {"Welcome M = 1", "Welcome M = 0"}}));
    }

    // The time zone is written when chosen, the format when the box is left
    // (an empty box keeps the stored one); the chat view's times follow.
    void chatTimeSettings()
    {
        Fixture f;
        ChatSettingsPage page(f.engine.chatTimeEditor(), f.engine.config());
        page.show();
        auto* zone = page.findChild<QComboBox*>(QStringLiteral("timeZone"));
        auto* format = page.findChild<QLineEdit*>(QStringLiteral("timeFormat"));
        auto* example = page.findChild<QLabel*>(QStringLiteral("timeExample"));
        // The 27 entries run from GMT -12:00 to GMT +14:00. The stored "GMT = 12" selects entry
        // 12, which is plain "GMT".
        QCOMPARE(zone->count(), 27);
        QCOMPARE(zone->itemText(0), QStringLiteral("GMT -12:00"));
        QCOMPARE(zone->currentText(), QStringLiteral("GMT"));
        QCOMPARE(zone->itemText(26), QStringLiteral("GMT +14:00"));
        QCOMPARE(format->text(), QStringLiteral("HH:mm:ss"));

        zone->setCurrentIndex(14);
        // setCurrentIndex does not emit activated, which Qt sends only for user choices, so the
        // test emits it by hand. Entry 14 is the one the example below reads as two hours ahead.
        Q_EMIT zone->activated(14);
        format->setFocus();
        format->selectAll();
        QTest::keyClicks(format, "'at' h AP");
        // The example label is updated while typing, before Return. The quoted 'at' in the Qt date
        // format is literal text.
        QCOMPARE(example->text().startsWith(QStringLiteral("at ")), true);
        QTest::keyClick(format, Qt::Key_Return);
        // Return writes the format; the zone line was already written when it was chosen.
        QCOMPARE(f.home.settings(), f.settingsWith({{"GMT = 12", "GMT = 14"}, {"Chat Format = HH:mm:ss", "Chat Format = 'at' h AP"}}));
        QCOMPARE(f.engine.config().GmtIndex, 14);
        // 1765432100 is 05:48:20 UTC: two hours on.
        QCOMPARE(ChatTimeEditor::example(QStringLiteral("1765432100"), f.engine.config().GmtIndex,
                                         f.engine.config().ChatFormat),
                 QStringLiteral("at 7 AM"));

        format->selectAll();
        QTest::keyClick(format, Qt::Key_Delete);
        QTest::keyClick(format, Qt::Key_Return);
        // The file is unchanged from the state after the previous Return.
        QCOMPARE(f.home.settings(), f.settingsWith({{"GMT = 12", "GMT = 14"}, {"Chat Format = HH:mm:ss", "Chat Format = 'at' h AP"}}));
    }
};

QTEST_MAIN(TestEnforcementPages)
#include "tst_enforcementpages.moc"
