#include "messages/MessageEditor.h"

#include "SettingsSection.h"
#include "WiredParts.h"

#include <QTest>

using namespace zentravo;
using namespace zentravo::test;

using Kind = MessageEditor::Kind;
Q_DECLARE_METATYPE(MessageEditor::Kind)

namespace {

// The shipped [Messages] values.
const QByteArray Pm = "0;0;0;0;0;0;0;0;0;0;0;0";
const QByteArray Timed = "^2Welcome to the server, have fun!%^3Type ^1!rules ^3to read the server rules%"
                         "^3Type ^1!cmd ^3to see the commands you can use";
const QByteArray RulesText = "^1Rule 1: ^7No cheating or glitching%^1Rule 2: ^7No spawn killing%"
                             "^1Rule 3: ^7Respect other players";
const QByteArray ReasonsText = "camp|Camping%spawn|Spawn killing%lang|Bad language%hack|Cheating";

struct Values {
    QByteArray pm = Pm;
    QByteArray timeIn = "60";
    QByteArray timeList = Timed;
    QByteArray timeEn = "0";
    QByteArray rules = RulesText;
    QByteArray reasons = ReasonsText;
};

// The whole [Messages] section as the file holds it.
QByteArray section(const Values& v)
{
    return "[Messages]\r\nPM Settings = " + v.pm + "\r\nTime In = " + v.timeIn + "\r\nTime List = " + v.timeList
        + "\r\nTime EN = " + v.timeEn + "\r\nWelcome M = 1\r\nWM = ^2Welcome <group> ^1<player> ^2to <server>\r\n"
        + "Rules List = " + v.rules + "\r\nReasons List = " + v.reasons + "\r\n";
}

QStringList split(const QByteArray& list, char separator = '%')
{
    return QString::fromLatin1(list).split(QLatin1Char(separator));
}

// The program's parts on virtual time with the editor as the engine wires it.
struct Fixture : WiredParts {
    MessageEditor editor{parts.config, parts.settings, parts.log, clock, parts.state, parts.queue, parts.reasons};
    QStringList reports;

    Fixture()
    {
        QObject::connect(&parts.log, &ActivityLog::reported, [this](const QString& line, Severity severity) {
            if (severity != Severity::Info)
                reports << line.mid(line.indexOf(u"] ") + 2); // without the time stamp
        });
        editor.setAppliedHandler([this] { parts.registry.settingsApplied(); });
        loadSettings();
        parts.reasons.setList(parts.config.ReasonsList); // as the engine does after a load
    }

    QByteArray messages() const { return sectionOf(home.settings(), "[Messages]"); }
    // Every line the queue holds, in order.
    QStringList queued() const
    {
        QStringList texts;
        for (const QueuedCommand& command : parts.queue.commands())
            texts << command.text;
        return texts;
    }
    // The running lists as one value each, for whole comparisons.
    QStringList lists() const
    {
        const Config& c = parts.config;
        return {c.TimeList.join(u'%'), c.RulesList.join(u'%'), c.ReasonsList.join(u'%'),
                parts.reasons.entries().join(u'%'), parts.reasons.words().join(u';')};
    }
};

QStringList lists(const Values& v, const QByteArray& words = "camp;spawn;lang;hack")
{
    return {QString::fromLatin1(v.timeList), QString::fromLatin1(v.rules), QString::fromLatin1(v.reasons),
            QString::fromLatin1(v.reasons), QString::fromLatin1(words)};
}

} // namespace

class TestMessageEditor : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each list opens as its stored lines and is written, after the settle
    // time, under its own key; the running lists follow what was written.
    void savesAfterSettle_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("opened");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QByteArray>("stored");

        QTest::newRow("timed messages") << Kind::TimedMessages << QString::fromLatin1(Timed).replace(u'%', u'\n')
                                        << "First\nSecond" << QByteArray("First%Second");
        QTest::newRow("rules") << Kind::Rules << QString::fromLatin1(RulesText).replace(u'%', u'\n')
                               << "No camping\n\nLast" << QByteArray("No camping%%Last");
        QTest::newRow("reasons") << Kind::Reasons << QString::fromLatin1(ReasonsText).replace(u'%', u'\n')
                                 << "afk|Away\r\ntk|Team killing" << QByteArray("afk|Away%tk|Team killing");
        QTest::newRow("a % inside a line is dropped") << Kind::Rules << QString::fromLatin1(RulesText).replace(u'%', u'\n')
                                                       << "100% fair\n%" << QByteArray("100 fair%");
    }
    void savesAfterSettle()
    {
        QFETCH(Kind, kind);
        QFETCH(QString, opened);
        QFETCH(QString, typed);
        QFETCH(QByteArray, stored);
        Fixture f;
        const QByteArray before = f.messages();
        QCOMPARE(f.editor.open(kind), opened);
        f.editor.textEdited(QStringLiteral("draft"));
        f.clock.advance(1500);
        f.editor.textEdited(typed); // restarts the settle time
        f.clock.advance(MessageEditor::SettleMs - 1);
        QCOMPARE(f.messages(), before);
        f.clock.advance(1);

        Values v;
        QByteArray words = "camp;spawn;lang;hack";
        if (kind == Kind::TimedMessages)
            v.timeList = stored;
        else if (kind == Kind::Rules)
            v.rules = stored;
        else {
            v.reasons = stored;
            words = "afk;tk";
        }
        QCOMPARE(f.messages(), section(v));
        QCOMPARE(f.lists(), lists(v, words));
        QVERIFY(!f.editor.saveQueued());
        QCOMPARE(f.reports, QStringList());
    }

    // A page switch saves the list it leaves under that list's key only;
    // a list opened and left unchanged, or text with no list opened, writes nothing.
    void switchingKeepsEachListUnderItsKey()
    {
        Fixture f;
        const QByteArray shipped = f.home.settings();
        f.editor.textEdited(QStringLiteral("typed before any list was opened"));
        QCOMPARE(f.editor.save(), false);
        f.clock.advance(10 * MessageEditor::SettleMs);
        QCOMPARE(f.editor.open(Kind::None), QString());
        QCOMPARE(f.home.settings(), shipped);

        f.editor.open(Kind::Rules);
        f.editor.textEdited(QStringLiteral("Rule A\nRule B"));
        QCOMPARE(f.editor.open(Kind::Reasons), QString::fromLatin1(ReasonsText).replace(u'%', u'\n'));
        Values v;
        v.rules = "Rule A%Rule B";
        QCOMPARE(f.messages(), section(v));
        f.clock.advance(10 * MessageEditor::SettleMs); // the rules' settle time was stopped
        QCOMPARE(f.editor.open(Kind::TimedMessages), QString::fromLatin1(Timed).replace(u'%', u'\n'));
        QCOMPARE(f.editor.open(Kind::Rules), QStringLiteral("Rule A\nRule B"));
        QCOMPARE(f.messages(), section(v));
        QCOMPARE(f.lists(), lists(v));
    }

    // A key the file lacks: reported, the file and the running lists stay,
    // and the text is kept for the next save.
    void missingKeyChangesNothing()
    {
        Fixture f;
        QByteArray bytes = f.home.settings();
        bytes.replace("Reasons List = " + ReasonsText + "\r\n", "");
        f.home.setSettings(bytes);
        QCOMPARE(f.editor.open(Kind::Reasons), QString());
        f.editor.textEdited(QStringLiteral("afk|Away"));
        QCOMPARE(f.editor.save(), false);
        QCOMPARE(f.home.settings(), bytes);
        QCOMPARE(f.lists(), lists(Values()));
        QCOMPARE(f.reports, (QStringList{"Error Saving Setting!", "The settings file has no line for Reasons List"}));
        // Mended file: the kept text goes out on the next save.
        f.home.setSettings(test::shippedSettings());
        QCOMPARE(f.editor.save(), true);
        Values v;
        v.reasons = "afk|Away";
        QCOMPARE(f.messages(), section(v));
        QCOMPARE(f.lists(), lists(v, "afk"));
    }

    // What the file cannot hold as typed runs as the file holds it.
    void runningListIsWhatWasWritten()
    {
        Fixture f;
        f.editor.open(Kind::Rules);
        f.editor.textEdited(QStringLiteral("Score = kills\nBe nice"));
        QVERIFY(f.editor.save());
        Values v;
        v.rules = "Score = kills%Be nice";
        QCOMPARE(f.messages(), section(v));
        QCOMPARE(f.parts.config.RulesList, QStringList{"Score"}); // as the next start reads it
        QCOMPARE(f.reports.size(), 1);
        QVERIFY(f.reports.first().startsWith(u"Rules List was not stored as typed"));
    }

    void nothingWrittenWhileSettingsAreInError()
    {
        Fixture f;
        const QByteArray shipped = f.home.settings();
        f.parts.state.ConfigError = true;
        f.editor.open(Kind::TimedMessages);
        f.editor.textEdited(QStringLiteral("X"));
        QVERIFY(!f.editor.save());
        QVERIFY(!f.editor.setTimedMessagesOn(true));
        QVERIFY(!f.editor.setAnnounceModes(split("1;1;1;1;1;1;1;1;1;1;1;1", ';')));
        QCOMPARE(f.home.settings(), shipped);
        QCOMPARE(f.lists(), lists(Values()));
    }

    // The rotation runs on what the editor saved: a new list starts from its
    // first entry, switching on starts from the first entry.
    void rotationFollowsTheEditor()
    {
        Fixture f;
        f.clock.advance(500); // edits fall between the rotation's one-second ticks
        f.editor.open(Kind::TimedMessages);
        f.editor.textEdited(QStringLiteral("A\nB\nC"));
        f.editor.delayLeft(QStringLiteral("5"));
        QVERIFY(f.editor.setTimedMessagesOn(true));
        f.clock.advance(MessageEditor::SettleMs); // saved: the count starts again
        f.clock.advance(5000);                     // A
        f.editor.textEdited(QStringLiteral("X\nY"));
        f.clock.advance(MessageEditor::SettleMs); // a new list: from its first entry
        f.clock.advance(5000);                     // X
        QVERIFY(f.editor.setTimedMessagesOn(false));
        f.clock.advance(20000);
        QVERIFY(f.editor.setTimedMessagesOn(true));
        f.clock.advance(5000); // from the first entry again
        QCOMPARE(f.queued(), (QStringList{"say A", "say X", "say X"}));
        Values v;
        v.timeIn = "5";
        v.timeList = "X%Y";
        v.timeEn = "1";
        QCOMPARE(f.messages(), section(v));
    }

    void delayBox_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shownWhileTyping");
        QTest::addColumn<int>("delayWhileTyping");
        QTest::addColumn<QString>("shownAfterLeaving");
        QTest::addColumn<QByteArray>("stored");

        QTest::newRow("number") << "45" << "45" << 45 << "45" << QByteArray("45");
        QTest::newRow("text") << "ab" << "60" << 60 << "60" << QByteArray("60");
        QTest::newRow("empty") << "" << "60" << 60 << "60" << QByteArray("60");
        QTest::newRow("zero") << "0" << "0" << 0 << "60" << QByteArray("60");
        QTest::newRow("zeros") << "00" << "00" << 0 << "60" << QByteArray("60");
        QTest::newRow("negative") << "-5" << "-5" << -5 << "60" << QByteArray("60");
        QTest::newRow("blanks") << " 7" << " 7" << 7 << "7" << QByteArray("7");
    }
    void delayBox()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shownWhileTyping);
        QFETCH(int, delayWhileTyping);
        QFETCH(QString, shownAfterLeaving);
        QFETCH(QByteArray, stored);
        Fixture f;
        const QByteArray before = f.messages();
        QCOMPARE(f.editor.delayTyped(typed), shownWhileTyping);
        QCOMPARE(f.parts.config.TimeIn, delayWhileTyping);
        QCOMPARE(f.messages(), before); // saved only on leaving
        QCOMPARE(f.editor.delayLeft(typed), shownAfterLeaving);
        QCOMPARE(f.parts.config.TimeIn, stored.toInt());
        Values v;
        v.timeIn = stored;
        QCOMPARE(f.messages(), section(v));
    }

    void announceModes_data()
    {
        QTest::addColumn<QStringList>("clicked");
        QTest::addColumn<QByteArray>("stored");
        QTest::newRow("alternating") << split("0;1;0;1;0;1;0;1;0;1;0;1", ';') << QByteArray("0;1;0;1;0;1;0;1;0;1;0;1");
        QTest::newRow("short list is completed") << split("1;1", ';') << QByteArray("1;1;0;0;0;0;0;0;0;0;0;0");
        QTest::newRow("any other value is the second option")
            << split("2;0;x;0;0;0;0;0;0;0;0;1", ';') << QByteArray("1;0;1;0;0;0;0;0;0;0;0;1");
    }
    void announceModes()
    {
        QFETCH(QStringList, clicked);
        QFETCH(QByteArray, stored);
        Fixture f;
        QVERIFY(f.editor.setAnnounceModes(clicked));
        Values v;
        v.pm = stored;
        QCOMPARE(f.messages(), section(v));
        QCOMPARE(f.parts.config.PMSettings, split(stored, ';'));
    }
};

QTEST_GUILESS_MAIN(TestMessageEditor)
#include "tst_messageeditor.moc"
