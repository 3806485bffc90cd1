// The log parser on its own: which lines become which events, with every
// field, in order, and what it keeps in the run state.

#include "core/Config.h"
#include "core/LogListener.h"
#include "core/RunState.h"
#include "VirtualClock.h"
#include "logfeed/LogParser.h"
#include "logs/ActivityLog.h"

#include "TestSupport.h"

#include <QTest>

using namespace zentravo;
using namespace zentravo::test;

namespace {

// Put before a chat message's text in the test lines. The chat events below show the message
// without it, the rebuilt fields keep it, and the command rows check how it affects isCommand.
const QString Mark = QString(QChar(0x15));

// Joins every field with '|' and keeps empty ones in place, so one string comparison checks all
// fields and their order: line, guid, slot, shown name, then the name as written.
QString fieldsOf(const PresenceChange& c)
{
    return QStringList{c.line, c.guid, c.slotText, c.name, c.writtenName}.join(u'|');
}

QString fieldsOf(const Combatant& c)
{
    return QStringList{c.guid.toString(), c.slotText.toString(), c.team.toString(), c.name.toString()}.join(u'|');
}

// Gives the victim before the attacker, each as guid|slot|team|name. An empty hit location still
// ends the string with '|', as the damage expectation shows.
QString fieldsOf(const CombatEvent& e)
{
    return QStringList{e.line,
                       fieldsOf(e.victim),
                       fieldsOf(e.attacker),
                       e.weapon.toString(),
                       e.damage.toString(),
                       e.meansOfDeath.toString(),
                       e.hitLocation.toString()}
        .join(u'|');
}

// Writes down every event it hears, each with all its fields.
class Recorder final : public LogListener {
public:
    // Holds a reference to the list, which must outlive the recorder. Several recorders may share
    // one list, and a non-empty tag prefixes each entry so their interleaving can be read.
    explicit Recorder(QStringList& events, QString tag = {}) : events_(events), tag_(std::move(tag)) {}

    void batchStarted() override { add(QStringLiteral("batch started")); }
    void chatReceived(const ChatMessage& c) override
    {
        // Records line, stamp, display time, guid, slot, name, message, team or all, and then the
        // parsed fields joined by ';', so a change to any of them shows in a comparison.
        add(QStringLiteral("chat ") + QStringList{c.line, c.stamp, c.time, c.guid, c.slotText, c.name, c.message,
                                                  c.teamOnly ? "team" : "all", c.fields.join(u';')}
                                          .join(u'|'));
    }
    void playerJoined(const PresenceChange& c) override { add(QStringLiteral("joined ") + fieldsOf(c)); }
    void playerLeft(const PresenceChange& c) override { add(QStringLiteral("left ") + fieldsOf(c)); }
    void killReported(const CombatEvent& e) override { add(QStringLiteral("kill ") + fieldsOf(e)); }
    void damageReported(const CombatEvent& e) override { add(QStringLiteral("damage ") + fieldsOf(e)); }
    void mapEnded() override { add(QStringLiteral("map ended")); }
    void mapStarted(const MapStart& m) override
    {
        add(QStringLiteral("map started %1|%2|%3").arg(m.line).arg(m.playlist).arg(m.mapName));
    }
    void gameShutDown() override { add(QStringLiteral("game shut down")); }
    void batchFinished(bool wasHistory) override
    {
        // History batches end with a different text, which lets batch() tell them from live ones.
        add(wasHistory ? QStringLiteral("batch finished (history)") : QStringLiteral("batch finished"));
    }

private:
    void add(const QString& event) { events_ << (tag_.isEmpty() ? event : tag_ + u' ' + event); }

    QStringList& events_;
    QString tag_;
};

// Members are built in declaration order. The clock, config and state must come before the log,
// the log before the parser that takes it, and events before the recorder that writes to it.
struct Fixture {
    TestHome home;
    VirtualClock clock;
    Config config;
    RunState state;
    ActivityLog log{clock, config, state, home.logsPath()};
    LogParser parser{config, state, log};
    QStringList events;
    Recorder recorder{events};

    Fixture()
    {
        // A fixed zone index and pattern make the chat times in the expectations depend on the
        // stamp alone; for example, 1765432109 shows as 05:48:29.
        config.GmtIndex = 12;
        config.ChatFormat = QStringLiteral("HH:mm:ss");
        parser.addListener(&recorder);
    }
    // The history batch, and a clean record after it.
    void live()
    {
        // An empty batch is enough to end the history phase. The events it produced are dropped so
        // each test starts from a clean record.
        parser.handleBatch({});
        events.clear();
    }
    // The live batch's events between its start and its end.
    QStringList batch(const QStringList& lines)
    {
        events.clear();
        parser.handleBatch(lines);
        // Anything other than 'batch started' first and 'batch finished' last, such as a history
        // batch, returns the whole record under a heading, so a failing comparison prints
        // everything that was heard.
        if (events.size() < 2 || events.first() != u"batch started" || events.last() != u"batch finished")
            return QStringList{QStringLiteral("not one whole live batch:")} + events;
        return events.mid(1, events.size() - 2);
    }
    // Counts server log lines whose text follows '] ' and ends with CR LF; two identical reports
    // count 2.
    int reports(const QByteArray& text) const { return int(home.serverLog().count("] " + text + "\r\n")); }
};

// A map start is reported only with g_logTimeStampInSeconds set to 1; the row without it expects
// just 'map ended'.
const QString Init12 =
    "200 InitGame: \\g_gametype\\tdm\\g_logTimeStampInSeconds\\1\\mapname\\mp_nuked\\playlist\\12\\protocol\\2117";
const QString Init5 = "200 InitGame: \\g_logTimeStampInSeconds\\1\\mapname\\mp_cracked\\playlist\\5\\protocol\\2117";
const QString Exit = QStringLiteral("199 ExitLevel: executed");

} // namespace

class TestLogParser : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The first batch is history: read, but no line reaches a listener.
    void historyBatchReachesNoListener()
    {
        Fixture f;
        // A command, a shutdown, a join, an exit followed by InitGame, and a kill are all here to
        // show that none of them reaches a listener during history.
        f.parser.handleBatch({"1765432109 say;8326146;1;Rook;" + Mark + "!kick 2", "1765432110 ShutdownGame:",
                              "1765432111 J;1;1;A", Exit, Init12, "1765432112 K;1;1;axis;A;2;2;allies;B;famas_mp;30;x;y"});
        QCOMPARE(f.events, (QStringList{"batch started", "batch finished (history)"}));
        // The batch held a shutdown, yet the game counts as running, and the playlist from
        // InitGame is not taken.
        QVERIFY(f.state.GameRunning);
        QVERIFY(f.state.LogLive);
        QCOMPARE(f.state.CurrentPlaylist, 0);
        QCOMPARE(f.reports("You can now send commands"), 1);
        QCOMPARE(f.batch({}), QStringList());
        // A following empty live batch must not repeat the readiness report.
        QCOMPARE(f.reports("You can now send commands"), 1); // said once
    }

    void eachLineBecomesOneEvent()
    {
        Fixture f;
        f.live();
        const QString say = "1765432109 say;8326146;1;[AB]Rook;" + Mark + "hello all";
        const QString team = "1765432112 sayteam;56089378;2;big bad wolf;" + Mark + "cover me; going B";
        // Without a mark, the message keeps its leading blank, and the rebuilt fields show one
        // blank more before it.
        const QString blank = "1765432114 say;69406003;3;Joe; !rules";
        const QString join = "1765432115 J;8326146;1;[AB]Rook";
        const QString kill = "1765432116 K;56089378;2;axis;big bad wolf;8326146;1;allies;[AB]Rook;ak47_mp;100;"
                             "MOD_RIFLE_BULLET;head";
        const QString damage = "1765432117 D;69406003;3;axis;Joe;;-1;world;;none;30;MOD_FALLING"; // no hit location
        const QString quit = "1765432118 Q;8326146;1;[AB]Rook";
        // A 20-digit stamp is still read; the 21-digit one in the batch is dropped.
        const QString at20 = "12345678901234567890 J;2;2;Twenty";
        // The empty line, the say with too few fields, the 21-digit stamp, the unknown event and
        // the bare text give no event. Each other line gives exactly one event, in batch order.
        const QStringList batch = {say, team, blank, "", "1765432119 say;1;2;cut short", join, kill, damage, quit,
                                   "123456789012345678901 J;1;1;Past21", at20, "1765432120 Unknown;event", "nothing"};
        // The bracketed prefix is taken off the shown name, and chat fields are rebuilt with that
        // shown name.
        QCOMPARE(f.batch(batch),
                 (QStringList{
                     "chat " + say + "|1765432109|05:48:29|8326146|1|Rook|hello all|all|1765432109 say;8326146;1;Rook;" +
                         Mark + "hello all",
                     "chat " + team + "|1765432112|05:48:32|56089378|2|big bad wolf|cover me; going B|team|1765432112 sayteam;"
                                      "56089378;2;big bad wolf;" + Mark + "cover me; going B",
                     "chat " + blank + "|1765432114|05:48:34|69406003|3|Joe| !rules|all|1765432114 say;69406003;3;Joe;  !rules",
                     "joined " + join + "|8326146|1|Rook|[AB]Rook",
                     "kill " + kill + "|56089378|2|axis|big bad wolf|8326146|1|allies|[AB]Rook|ak47_mp|100|MOD_RIFLE_BULLET|head",
                     "damage " + damage + "|69406003|3|axis|Joe||-1|world||none|30|MOD_FALLING|",
                     "left " + quit + "|8326146|1|Rook|[AB]Rook",
                     "joined " + at20 + "|2|2|Twenty|Twenty",
                 }));
        QVERIFY(f.state.GameRunning);
        // No InitGame came, so the playlist stays as it was.
        QCOMPARE(f.state.CurrentPlaylist, 0);
    }

    void commandsAreChatWithAMark_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("command");
        QTest::newRow("command and a name") << Mark + "!kick Joe" << true;
        QTest::newRow("one word") << Mark + "!rules" << true;
        // A blank before the '!' means no command, with or without the mark; a leading '!' counts
        // even without the mark.
        QTest::newRow("blank before the !") << Mark + " !kick Joe" << false;
        QTest::newRow("no mark, blank before the !") << QStringLiteral(" !kick Joe") << false;
        QTest::newRow("no mark") << QStringLiteral("!kick Joe") << true;
    }
    void commandsAreChatWithAMark()
    {
        QFETCH(QString, text);
        QFETCH(bool, command);
        Fixture f;
        f.live();
        // A listener added after the recorder collects isCommand for each chat, so each row
        // expects exactly one value.
        struct : LogListener {
            QList<bool> commands;
            void chatReceived(const ChatMessage& chat) override { commands << chat.isCommand(); }
        } chats;
        f.parser.addListener(&chats);
        f.parser.handleBatch({"100 say;1;1;A;" + text});
        QCOMPARE(chats.commands, QList<bool>{command});
    }

    // A repeated line is acted on once, in one batch or the next; another
    // line in between makes it new again for the parser (the chat view
    // decides then, see tst_chatarchive).
    void chatLineTwiceInARowIsOneEvent()
    {
        Fixture f;
        f.live();
        const QString line = "1765432109 say;8326146;1;Rook;" + Mark + "hello";
        const QString other = "1765432110 say;8326146;1;Rook;" + Mark + "again";
        // Two identical lines in one batch give one event. The same line alone in the next batch
        // gives none, and with a different line before it, it is new again.
        QCOMPARE(f.batch({line, line}).size(), 1);
        QCOMPARE(f.batch({line}), QStringList());
        QCOMPARE(f.batch({other, line}).size(), 2);
    }

    void gameShutDownHoldsUntilTheNextBatch()
    {
        Fixture f;
        f.live();
        // The shutdown clears GameRunning at once.
        QCOMPARE(f.batch({"100 ShutdownGame:"}), QStringList{"game shut down"});
        QVERIFY(!f.state.GameRunning);
        // Any next batch, even an empty one, sets it again.
        f.batch({});
        QVERIFY(f.state.GameRunning);
        f.batch({"100 ShutdownGame:", "101 J;1;1;A"}); // a join means the map runs again
        QVERIFY(f.state.GameRunning);
    }

    void mapStartFollowsAnExit_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<int>("playlist"); // CurrentPlaylist afterwards; it was 7
        const QString noPlaylist = "200 InitGame: \\g_logTimeStampInSeconds\\1\\mapname\\mp_a_very_long_map_name_x";
        const QString noStamp = "200 InitGame: \\mapname\\mp_nuked\\playlist\\12";
        QTest::newRow("after an exit, 12") << QStringList{Exit, Init12}
                                           << QStringList{"map ended", "map started " + Init12 + "|12|mp_nuked"} << 12;
        QTest::newRow("after an exit, 5") << QStringList{Exit, Init5}
                                          << QStringList{"map ended", "map started " + Init5 + "|5|mp_cracked"} << 5;
        // An InitGame without a preceding ExitLevel reports nothing and leaves the playlist at 7.
        QTest::newRow("without an exit") << QStringList{Init12} << QStringList{} << 7;
        // Only the first InitGame after an exit counts; the second is ignored.
        QTest::newRow("one start per exit") << QStringList{Exit, Init5, Init12}
                                            << QStringList{"map ended", "map started " + Init5 + "|5|mp_cracked"} << 5;
        QTest::newRow("no time stamp setting") << QStringList{Exit, noStamp} << QStringList{"map ended"} << 7;
        // Without a playlist, the start reports 0 and the state keeps 7. The map name is cut to
        // its first 16 characters.
        QTest::newRow("no playlist named, long map name")
            << QStringList{Exit, noPlaylist} << QStringList{"map ended", "map started " + noPlaylist + "|0|mp_a_very_long_m"}
            << 7;
    }
    void mapStartFollowsAnExit()
    {
        QFETCH(QStringList, lines);
        QFETCH(QStringList, events);
        QFETCH(int, playlist);
        Fixture f;
        f.live();
        // Set after live() so the history batch cannot change it; 7 marks the rows that leave the
        // playlist untouched.
        f.state.CurrentPlaylist = 7;
        QCOMPARE(f.batch(lines), events);
        QCOMPARE(f.state.CurrentPlaylist, playlist);
    }

    void listenersHearInTheOrderAdded()
    {
        Fixture f;
        // Shares the fixture's list under a '2:' tag, so the record shows each event reaching
        // every listener, in the order added, before the next event.
        Recorder second(f.events, QStringLiteral("2:"));
        f.parser.addListener(&second);
        f.live();
        f.parser.handleBatch({"100 J;1;1;A"});
        QCOMPARE(f.events, (QStringList{"batch started", "2: batch started", "joined 100 J;1;1;A|1|1|A|A",
                                        "2: joined 100 J;1;1;A|1|1|A|A", "batch finished", "2: batch finished"}));
        // After removal, only the second recorder hears anything, batch start and finish included.
        f.parser.removeListener(&f.recorder);
        f.events.clear();
        f.parser.handleBatch({"101 Q;1;1;A"});
        QCOMPARE(f.events, (QStringList{"2: batch started", "2: left 101 Q;1;1;A|1|1|A|A", "2: batch finished"}));
    }
};

// Runs the tests without creating a GUI application.
QTEST_GUILESS_MAIN(TestLogParser)
#include "tst_logparser.moc"
