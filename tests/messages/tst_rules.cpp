#include "core/SettingsLoader.h"
#include "engine/EngineParts.h"
#include "core/AnnounceModes.h"
#include "messages/Rules.h"

#include "../link/RecordingSink.h"
#include "WiredParts.h"
#include "VirtualClock.h"

#include <QTest>

using namespace zentravo;
using namespace zentravo::test;

namespace {

using Kind = QueuedCommand::Kind;

// The program's parts on virtual time, loaded from a program folder whose
// rules and announce modes each test chooses.
struct RulesFixture : WiredParts {

    void set(const QByteArray& rules, const QByteArray& modes)
    {
        home.setLine("Rules List", "Rules List = " + rules);
        home.setLine("PM Settings", "PM Settings = " + modes);
    }
    bool load() { return loadSettings(); }
    // The rules as the engine registered them.
    Rules& rules()
    {
        Rules* found = parts.registry.find<Rules>();
        if (!found)
            qFatal("no rules subsystem registered");
        return *found;
    }
};

QueuedCommand ruleLine(const QString& text, const std::optional<PlayerRef>& to, const Requester& by)
{
    return {Kind::RuleLine, text, to, by};
}

const PlayerRef Asker{4, QStringLiteral("44")};
const QByteArray Public = "0;0;0;0;0;0;0;0;0;0;0;0";
const QByteArray Private = "0;1;0;0;0;0;0;0;0;0;0;0";

// One letter per kind in storage order: P public, T told privately, S silent.
QString announcements(const AnnounceModes& modes)
{
    QString out;
    for (int i = 0; i < AnnounceModes::Count; ++i) {
        switch (modes.of(static_cast<AnnounceKind>(i))) {
        case Announcement::Public: out += u'P'; break;
        case Announcement::Private: out += u'T'; break;
        case Announcement::Silent: out += u'S'; break;
        }
    }
    return out;
}

} // namespace

class TestRules : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void announceModes_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QString>("announced");
        QTest::addColumn<QString>("written");

        QTest::newRow("all global") << Public << "PPPPPPPPPPPP" << "0;0;0;0;0;0;0;0;0;0;0;0";
        QTest::newRow("all second option: the three kicks are hidden")
            << QByteArray("1;1;1;1;1;1;1;1;1;1;1;1") << "TTTSTSTTSTTT" << "1;1;1;1;1;1;1;1;1;1;1;1";
        QTest::newRow("alternating from global")
            << QByteArray("0;1;0;1;0;1;0;1;0;1;0;1") << "PTPSPSPTPTPT" << "0;1;0;1;0;1;0;1;0;1;0;1";
        QTest::newRow("short: the missing ones are global")
            << QByteArray("1;1;1") << "TTTPPPPPPPPP" << "1;1;1;0;0;0;0;0;0;0;0;0";
        QTest::newRow("empty: all global") << QByteArray("") << "PPPPPPPPPPPP" << "0;0;0;0;0;0;0;0;0;0;0;0";
        QTest::newRow("a blank value is global")
            << QByteArray("1;;1;;1") << "TPTPTPPPPPPP" << "1;0;1;0;1;0;0;0;0;0;0;0";
        QTest::newRow("anything but 0 is the second option")
            << QByteArray("2;x;00;0;0;1") << "TTTPPSPPPPPP" << "1;1;1;0;0;1;0;0;0;0;0;0";
        QTest::newRow("long: the extra values are dropped")
            << QByteArray("0;0;0;0;0;0;0;0;0;0;0;1;1;1") << "PPPPPPPPPPPT" << "0;0;0;0;0;0;0;0;0;0;0;1";
    }
    void announceModes()
    {
        QFETCH(QByteArray, stored);
        QFETCH(QString, announced);
        QFETCH(QString, written);
        RulesFixture f;
        f.set("A", stored);
        QVERIFY(f.load());
        const AnnounceModes modes = AnnounceModes::fromValues(f.parts.config.PMSettings);
        QCOMPARE(announcements(modes), announced);
        QCOMPARE(modes.valueText(), written);
    }

    // A short stored value goes back to the file with all twelve.
    void changedModesAreSavedWithTwelveValues()
    {
        RulesFixture f;
        f.set("A", "1;0");
        QVERIFY(f.load());
        AnnounceModes modes = AnnounceModes::fromValues(f.parts.config.PMSettings);
        modes.setSecondOption(AnnounceKind::Rank, true);
        modes.setSecondOption(AnnounceKind::Welcome, false);
        QVERIFY(f.parts.settings.saveValue(AnnounceModes::settingsKey(), modes.valueText()));
        QVERIFY(f.home.settings().contains("\r\nPM Settings = 0;0;0;0;0;0;0;0;0;0;1;0\r\n"));
        QVERIFY(f.load());
        QCOMPARE(AnnounceModes::fromValues(f.parts.config.PMSettings), modes);
    }

    void rulesAreQueued_data()
    {
        QTest::addColumn<QByteArray>("rules");
        QTest::addColumn<QByteArray>("modes");
        QTest::addColumn<PlayerRef>("asker");
        QTest::addColumn<QList<QueuedCommand>>("queued");

        const Requester player = Requester::of(Asker);
        QTest::newRow("global: said to everybody")
            << QByteArray("^1Rule 1: ^7No cheating%Rule 2") << Public << Asker
            << QList<QueuedCommand>{ruleLine("say ^1Rule 1: ^7No cheating", {}, player),
                                    ruleLine("say Rule 2", {}, player)};
        QTest::newRow("private: told to the player who asked")
            << QByteArray("^1Rule 1: ^7No cheating%Rule 2") << Private << Asker
            << QList<QueuedCommand>{ruleLine("tell 4 ^1PM: ^7^1Rule 1: ^7No cheating", Asker, player),
                                    ruleLine("tell 4 ^1PM: ^7Rule 2", Asker, player)};
        QTest::newRow("private but nobody asked in game: said")
            << QByteArray("A%B") << Private << PlayerRef{}
            << QList<QueuedCommand>{ruleLine("say A", {}, Requester::program()),
                                    ruleLine("say B", {}, Requester::program())};
        QTest::newRow("only the rules' own mode counts: others private")
            << QByteArray("A") << QByteArray("1;0;1;1;1;1;1;1;1;1;1;1") << Asker
            << QList<QueuedCommand>{ruleLine("say A", {}, player)};
        QTest::newRow("a short mode list reads the rules as global")
            << QByteArray("A") << QByteArray("1") << Asker << QList<QueuedCommand>{ruleLine("say A", {}, player)};
        QTest::newRow("an empty line ends the rules")
            << QByteArray("A%B%%D") << Private << Asker
            << QList<QueuedCommand>{ruleLine("tell 4 ^1PM: ^7A", Asker, player),
                                    ruleLine("tell 4 ^1PM: ^7B", Asker, player)};
        QTest::newRow("no rules, nothing sent") << QByteArray("") << Public << Asker << QList<QueuedCommand>{};
        QTest::newRow("what would end the command is left out")
            << QByteArray("No \"camping\"; quit") << Private << Asker
            << QList<QueuedCommand>{ruleLine("tell 4 ^1PM: ^7No camping quit", Asker, player)};
    }
    void rulesAreQueued()
    {
        QFETCH(QByteArray, rules);
        QFETCH(QByteArray, modes);
        QFETCH(PlayerRef, asker);
        QFETCH(QList<QueuedCommand>, queued);
        RulesFixture f;
        f.set(rules, modes);
        QVERIFY(f.load());
        f.rules().sendRules(asker);
        QCOMPARE(f.parts.queue.commands(), queued);
    }

    void throttle_data()
    {
        QTest::addColumn<QByteArray>("rules");
        QTest::addColumn<QByteArray>("modes");
        QTest::addColumn<QStringList>("sent");

        QTest::newRow("six rules: every second tick")
            << QByteArray("A%B%C%D%E%F") << Public
            << QStringList{"1 say A", "3 say B", "5 say C", "7 say D", "9 say E", "11 say F", "12 say after"};
        QTest::newRow("six rules told privately: every second tick")
            << QByteArray("A%B%C%D%E%F") << Private
            << QStringList{"1 tell 4 ^1PM: ^7A", "3 tell 4 ^1PM: ^7B", "5 tell 4 ^1PM: ^7C",
                           "7 tell 4 ^1PM: ^7D", "9 tell 4 ^1PM: ^7E", "11 tell 4 ^1PM: ^7F", "12 say after"};
        QTest::newRow("five rules: every second tick")
            << QByteArray("A%B%C%D%E") << Public
            << QStringList{"1 say A", "3 say B", "5 say C", "7 say D", "9 say E", "10 say after"};
        QTest::newRow("four rules: every tick")
            << QByteArray("A%B%C%D") << Public
            << QStringList{"1 say A", "2 say B", "3 say C", "4 say D", "5 say after"};
        QTest::newRow("six lines held, two before the empty one: still paced")
            << QByteArray("A%B%%D%E%F") << Public << QStringList{"1 say A", "3 say B", "4 say after"};
    }
    // Every line that leaves the queue, in order, with the tick it left on;
    // a line queued after the rules follows the last one at once.
    void throttle()
    {
        QFETCH(QByteArray, rules);
        QFETCH(QByteArray, modes);
        QFETCH(QStringList, sent);
        RulesFixture f;
        f.set(rules, modes);
        QVERIFY(f.load());
        f.parts.state.GameRunning = true;
        f.parts.slots[Asker.slot].Guid = Asker.guid;
        // The same rules on a queue whose lines are recorded instead of sent.
        RecordingSink sink;
        CommandQueue queue(f.clock, f.parts.state, f.parts.transport.status(), sink, f.parts.slots, f.parts.reasons,
                           f.parts.log);
        SubsystemContext context = f.parts.context;
        SubsystemContext recorded{context.clock, context.config, context.state, context.log, context.prompts, queue,
                                  context.slots, context.online, context.database, context.groups,
                                  context.commands};
        Rules rulesOnRecord(recorded);
        rulesOnRecord.settingsApplied();
        rulesOnRecord.sendRules(Asker);
        queue.sendPublic(QStringLiteral("after"));

        // Each pump is one tick. Clearing sink.sent first tags every line with the tick it left
        // on; the clock is never advanced here, only pump() is called.
        QStringList ticks;
        for (int t = 1; t <= 14; ++t) {
            sink.sent.clear();
            queue.pump();
            for (const QString& line : sink.sent)
                ticks << QStringLiteral("%1 %2").arg(t).arg(line);
        }
        QCOMPARE(ticks, sent);
    }
};

QTEST_GUILESS_MAIN(TestRules)
#include "tst_rules.moc"
