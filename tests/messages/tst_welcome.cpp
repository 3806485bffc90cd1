// The welcome message on the wired parts: greetings composed for players a
// status reply shows arriving, held while they connect, sent by a later
// reply; every queued line with its binding.

#include "PollFixture.h"

#include "messages/WelcomeEditor.h"

#include <QTest>

using namespace zentravo;
using namespace zentravo::test;

namespace {

using Settings = QList<std::pair<QByteArray, QByteArray>>;

const QString FirstRun = QStringLiteral("^2Welcome <return> ^1<group> ^7<player> ^2to <server>");

Settings greeting(const QByteArray& mode = "0", const QByteArray& on = "1")
{
    return {{"WM", "WM = " + FirstRun.toLatin1()},
            {"Server Host Name", "Server Host Name = Alpha"},
            {"PM Settings", "PM Settings = " + mode + ";0;0;0;0;0;0;0;0;0;0;0"},
            {"Welcome M", "Welcome M = " + on}};
}

struct Greeted : PollFixture {
    explicit Greeted(const Settings& settings = greeting()) : PollFixture(settings)
    {
        poll({}); // the baseline: whoever it lists was there before the tool
    }
    WelcomeMessage& welcome() { return rule<WelcomeMessage>(); }
};

QString said(const QString& text, int slot, const QString& guid)
{
    return QStringLiteral("msg say %1 -> %2/%3").arg(text, QString::number(slot), guid);
}

} // namespace

class TestWelcome : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void compose_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("group");
        QTest::addColumn<bool>("isNew");
        QTest::addColumn<QString>("greeting");
        QTest::newRow("known, default group") << FirstRun << "Member" << false << "^2Welcome back ^1^7Jo ^2to Alpha";
        QTest::newRow("new, default group") << FirstRun << "Member" << true << "^2Welcome ^1^7Jo ^2to Alpha";
        QTest::newRow("admin") << FirstRun << "Admin" << false << "^2Welcome ^1Admin ^7Jo ^2to Alpha";
        QTest::newRow("only place-holders") << "<return> <group> <player>" << "Member" << true << "Jo";
        QTest::newRow("none") << "^3Have fun" << "Admin" << true << "^3Have fun";
        QTest::newRow("every occurrence") << "<player> <player><group>" << "Member" << false << "Jo Jo";
    }
    void compose()
    {
        QFETCH(QString, text);
        QFETCH(QString, group);
        QFETCH(bool, isNew);
        QFETCH(QString, greeting);
        QCOMPARE(WelcomeMessage::compose(text, "Jo", group, "Member", "Alpha", isNew), greeting);
    }

    // Held while he connects, said once his ping is real, bound to him; the
    // name cleaned of what would end the server command.
    void greetingWaitsForARealPing()
    {
        Greeted f;
        f.parts.database.addPlayer("Jo", "700", "D");
        f.poll({statusLine(7, "700", "J;o\"", "CNCT"), statusLine(2, "200", "Newbie", "CNCT")});
        QCOMPARE(f.queued(), QStringList());
        QCOMPARE(f.welcome().held(7), "^2Welcome back ^1^7Jo ^2to Alpha");
        f.poll({statusLine(7, "700", "J;o\"", "40"), statusLine(2, "200", "Newbie", "CNCT")});
        f.poll({statusLine(7, "700", "J;o\"", "40"), statusLine(2, "200", "Newbie", "60")});
        f.poll({statusLine(7, "700", "J;o\"", "40"), statusLine(2, "200", "Newbie", "60")});
        QCOMPARE(f.queued(), (QStringList{said("^2Welcome back ^1^7Jo ^2to Alpha", 7, "700"),
                                          said("^2Welcome ^1^7Newbie ^2to Alpha", 2, "200")}));
    }

    void privateGreeting()
    {
        Greeted f(greeting("1"));
        f.poll({statusLine(7, "700", "Jo")});
        QCOMPARE(f.queued(), QStringList{"msg tell 7 ^2Welcome ^1^7Jo ^2to Alpha -> 7/700"});
    }

    // A greeting belongs to the player it was composed for: a slot not
    // listed, or listed with someone else, drops it.
    void greetingOfAnotherPlayerIsDropped()
    {
        Greeted f;
        f.poll({statusLine(7, "700", "Jo", "CNCT"), statusLine(8, "800", "Al", "CNCT")});
        f.poll({statusLine(7, "777", "Taker", "CNCT")}); // slot 8 not listed, slot 7 someone else
        QCOMPARE(f.welcome().held(8), QString());
        f.poll({statusLine(7, "777", "Taker", "50"), statusLine(8, "800", "Al", "50")});
        QCOMPARE(f.queued(), QStringList{said("^2Welcome ^1^7Taker ^2to Alpha", 7, "777")});
    }

    // Without the server's democlient nobody is greeted, not even later.
    void noGreetingWithoutTheDemoclient()
    {
        Greeted f;
        f.poll({statusLine(7, "700", "Jo", "CNCT")}, false);
        QCOMPARE(f.welcome().held(7), QString());
        f.poll({statusLine(7, "700", "Jo", "50")});
        QCOMPARE(f.queued(), QStringList());
    }

    // Composed while the switch is off: held, and sent once it is on.
    // Switching off drops what waits.
    void theSwitch()
    {
        Greeted f(greeting("0", "0"));
        WelcomeEditor editor(f.parts.config, f.parts.settings, f.parts.log, f.clock, f.parts.state, f.welcome());
        f.poll({statusLine(7, "700", "Jo")});
        f.poll({statusLine(7, "700", "Jo")});
        QCOMPARE(f.queued(), QStringList());
        QVERIFY(editor.setWelcomeOn(true));
        f.poll({statusLine(7, "700", "Jo"), statusLine(8, "800", "Al", "CNCT")});
        QCOMPARE(f.queued(), QStringList{said("^2Welcome ^1^7Jo ^2to Alpha", 7, "700")});
        QVERIFY(editor.setWelcomeOn(false));
        QVERIFY(f.home.settings().contains("\r\nWelcome M = 0\r\n"));
        QVERIFY(editor.setWelcomeOn(true));
        f.poll({statusLine(7, "700", "Jo"), statusLine(8, "800", "Al")});
        QCOMPARE(f.queued(), QStringList{said("^2Welcome ^1^7Jo ^2to Alpha", 7, "700")});
    }

    // The template is used at once and written two seconds after the last key.
    void templateIsSavedWhenTypingSettles()
    {
        Greeted f;
        WelcomeEditor editor(f.parts.config, f.parts.settings, f.parts.log, f.clock, f.parts.state, f.welcome());
        const QByteArray before = f.home.settings();
        editor.templateEdited("Hi <player>");
        f.poll({statusLine(7, "700", "Jo")});
        QCOMPARE(f.queued(), QStringList{said("Hi Jo", 7, "700")});
        f.clock.advance(WelcomeEditor::SettleMs - 1);
        QCOMPARE(f.home.settings(), before);
        f.clock.advance(1);
        QByteArray expected = before;
        expected.replace("WM = " + FirstRun.toLatin1() + "\r\n", "WM = Hi <player>\r\n");
        QCOMPARE(f.home.settings(), expected);
    }

    void preview()
    {
        Greeted f;
        WelcomeEditor editor(f.parts.config, f.parts.settings, f.parts.log, f.clock, f.parts.state, f.welcome());
        editor.preview(FirstRun);
        QCOMPARE(f.prompts.asked.size(), 1);
        QCOMPARE(f.prompts.asked[0].text, "Please enter the server to preview the results!");
        QCOMPARE(f.prompts.asked[0].icon, PromptIcon::Error);
        QCOMPARE(f.queued(), QStringList());
        f.poll({statusLine(3, "300", "Jo")});
        f.poll({statusLine(3, "300", "Jo")}); // his greeting is gone
        const qsizetype from = f.queued().size();
        editor.preview(FirstRun);
        QCOMPARE(f.queued().mid(from), QStringList{"msg say ^2Welcome  ^1Member ^7Jo ^2to Alpha"});
    }
};

QTEST_GUILESS_MAIN(TestWelcome)
#include "tst_welcome.moc"
