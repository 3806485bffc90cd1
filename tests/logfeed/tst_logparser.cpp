#include "core/Config.h"
#include "core/RunState.h"
#include "VirtualClock.h"
#include "logfeed/LogParser.h"
#include "logs/ActivityLog.h"
#include "permissions/GroupTable.h"
#include "players/OnlineList.h"
#include "players/PlayerDatabase.h"
#include "players/SlotTable.h"

#include "TestSupport.h"

#include <QTest>

using namespace zentravo;
using namespace zentravo::test;

namespace {

const QString Mark = QString(QChar(0x15));

struct Fixture {
    TestHome home;
    VirtualClock clock;
    Config config;
    RunState state;
    SlotTable slots{18};
    OnlineList online;
    GroupTable groups;
    PlayerDatabase db{clock};
    ActivityLog log{clock, config, state, home.logsPath()};
    LogParser parser{config, state, slots, online, groups, db, log};
    int polls = 0;
    int saves = 0;
    QList<QStringList> commands;

    Fixture()
    {
        config.GmtIndex = 12;
        config.ChatFormat = QStringLiteral("HH:mm:ss");
        groups.load({"Admin;Member", ";BAN", ";RULES", "", "", "", "", "", "", "", "", "2", "BAN;RULES"});
        db.open(QStringLiteral("Data\\playerdb.sqlite"), home.path());
        online.SetOnlineView(18);
        parser.hooks().statusPollRequested = [this] { ++polls; };
        parser.hooks().AdminCheck = [this](const QStringList& parts) { commands << parts; };
        parser.hooks().saveChat = [this] { ++saves; };
    }
    void live() { parser.ParseChat({}); } // the history batch
    QStringList chat() const
    {
        QStringList texts;
        for (const LogLine& line : const_cast<ActivityLog&>(log).chatView().lines())
            texts << line.text();
        return texts;
    }
};

} // namespace

class TestLogParser : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void historyBatchActsOnNothing()
    {
        Fixture f;
        f.parser.ParseChat({"1765432109 say;8326146;1;Rook;" + Mark + "!kick 2", "1765432110 ShutdownGame:",
                            "1765432111 J;1;1;A"});
        QVERIFY(f.chat().isEmpty());
        QVERIFY(f.commands.isEmpty());
        QVERIFY(f.state.GameRunning);
        QVERIFY(f.state.LogLive);
        QCOMPARE(f.polls, 1);
        QVERIFY(f.home.serverLog().endsWith("] You can now send commands\r\n"));
        f.parser.ParseChat({});
        QCOMPARE(f.polls, 1); // said once
    }

    void chatIsShownFilteredAndDispatched_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("command");
        QTest::newRow("say") << "1765432109 say;8326146;1;Rook;" + Mark + "hello all" << "05:48:29: Rook: hello all" << false;
        QTest::newRow("team chat, cut at ;") << "1765432112 sayteam;56089378;2;big bad wolf;" + Mark + "cover me; going B"
                                             << "05:48:32: big bad wolf: cover me" << false;
        QTest::newRow("command") << "1765432114 say;69406003;3;[TAG]Marauder;" + Mark + "!rules now"
                                 << "05:48:34: Marauder: !rules now" << true;
        QTest::newRow("blank before the mark") << "1765432114 say;69406003;3;Joe; !rules" << "05:48:34: Joe:  !rules"
                                               << false;
    }
    void chatIsShownFilteredAndDispatched()
    {
        QFETCH(QString, line);
        QFETCH(QString, shown);
        QFETCH(bool, command);
        Fixture f;
        f.live();
        f.parser.ParseChat({line, line}); // delivered twice
        f.parser.ParseChat({line});
        QCOMPARE(f.chat(), QStringList{shown});
        QCOMPARE(f.commands.size(), command ? 1 : 0);
        QVERIFY(readAll(f.home.logsPath() + QStringLiteral("/ChatArchive.txt")).endsWith(
            shown.mid(10).toLatin1() + "\r\n"));
        QCOMPARE(f.saves, 1); // saved when the view gained the line, not for the repeats
    }

    void chatColours()
    {
        Fixture f;
        f.live();
        f.slots[1].Guid = QStringLiteral("111");
        f.slots[1].Group = QStringLiteral("Admin");
        f.parser.ParseChat({"100 say;111;1;Boss;" + Mark + "!kick Joe now", "101 say;222;2;Joe;" + Mark + "hi <b>"});
        const auto& lines = f.log.chatView().lines();
        QCOMPARE(lines[0].segments.size(), 4);
        QVERIFY(lines[0].segments[0].bold);
        QCOMPARE(lines[0].segments[1].colour, colour::Blue); // an admin's name
        QCOMPARE(lines[0].segments[2].text, QStringLiteral("!kick"));
        QCOMPARE(lines[0].segments[2].colour, colour::Red);
        QCOMPARE(lines[0].segments[3].text, QStringLiteral(" Joe now"));
        QCOMPARE(lines[1].segments[1].colour, colour::Black);
        QCOMPARE(lines[1].segments[2].text, QStringLiteral("hi <b>")); // literal text
    }

    void shutdownHoldsTheQueueUntilTheNextBatch()
    {
        Fixture f;
        f.live();
        f.parser.ParseChat({"100 ShutdownGame:"});
        QVERIFY(!f.state.GameRunning);
        f.parser.ParseChat({});
        QVERIFY(f.state.GameRunning);
    }

    void mapStartSetsThePlaylist_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<int>("playlist");
        const QString init12 = "200 InitGame: \\g_gametype\\tdm\\g_logTimeStampInSeconds\\1\\mapname\\mp_nuked\\playlist\\12\\protocol\\2117";
        const QString init5 = "200 InitGame: \\g_logTimeStampInSeconds\\1\\mapname\\mp_cracked\\playlist\\5\\protocol\\2117";
        QTest::newRow("after an exit, 12") << QStringList{"199 ExitLevel: executed", init12} << 12;
        QTest::newRow("after an exit, 5") << QStringList{"199 ExitLevel: executed", init5} << 5;
        QTest::newRow("without an exit") << QStringList{init12} << 0;
    }
    void mapStartSetsThePlaylist()
    {
        QFETCH(QStringList, lines);
        QFETCH(int, playlist);
        Fixture f;
        f.live();
        f.slots[3].LastKillText = QStringLiteral("x");
        const int pollsBefore = f.polls;
        f.parser.ParseChat(lines);
        QCOMPARE(f.state.CurrentPlaylist, playlist);
        QCOMPARE(f.polls - pollsBefore, playlist ? 1 : 0);
        QCOMPARE(f.slots[3].LastKillText.isEmpty(), playlist != 0);
    }

    void quitLines()
    {
        Fixture f;
        f.live();
        QVERIFY(f.db.AddPlayer(QStringLiteral("Rook"), QStringLiteral("8326146"), QStringLiteral("D")));
        const int id = f.db.FindGUIDDatabase(QStringLiteral("8326146"));
        const QDateTime before = f.db.record(id)->lastSeen;
        f.slots[1].Guid = QStringLiteral("8326146");
        f.slots[1].Name = QStringLiteral("Rook");
        f.online.setCell(1, OnlineList::Username, QStringLiteral("Rook"));
        f.slots[4].Guid = QStringLiteral("0");
        f.slots[4].Name = QStringLiteral("Bot");
        f.clock.advance(60000);
        f.parser.ParseChat({"300 Q;8326146;1;Rook", "301 Q;0;4;Bot"});
        QCOMPARE(f.slots[1].Name, QString());
        QCOMPARE(f.online.cell(1, OnlineList::Username), QString());
        QCOMPARE(f.db.record(id)->lastSeen, before.addSecs(60));
        QCOMPARE(f.slots[4].Name, QStringLiteral("Bot")); // GUID 0 never vacates
        QCOMPARE(f.state.GameRunning, true);
    }
};

QTEST_GUILESS_MAIN(TestLogParser)
#include "tst_logparser.moc"
