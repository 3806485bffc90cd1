#include "QueueFixture.h"

#include <QTest>

using namespace zentravo;
using namespace zentravo::test;

class TestCommandQueue : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void oneLinePerTickInOrder()
    {
        QueueFixture f;
        f.queue.append(QStringLiteral("say one"));
        f.queue.append(QStringLiteral("say two"));
        f.queue.prepend(QStringLiteral("first"));
        f.queue.prepend(QStringLiteral("very first"));
        f.queue.setInterval(525);
        f.queue.start();
        f.clock.advance(524);
        QVERIFY(f.sent.isEmpty());
        f.clock.advance(1);
        QCOMPARE(f.sent, QStringList{"very first"});
        f.clock.advance(525 * 3);
        QCOMPARE(f.sent, (QStringList{"very first", "first", "say one", "say two"}));
    }

    void identicalLineIsDroppedUntilStatusCycleClearsIt()
    {
        QueueFixture f;
        for (int i = 0; i < 3; ++i)
            f.queue.append(QStringLiteral("say hello"));
        QCOMPARE(f.tick(2), QStringList{"say hello"});
        QCOMPARE(f.queue.lines().size(), 1); // removed all the same
        f.transport.clearLastCommand();
        QCOMPARE(f.tick(), QStringList{"say hello"});
    }

    void pumpHolds_data()
    {
        QTest::addColumn<int>("hold");
        QTest::newRow("critical error") << 0;
        QTest::newRow("game not running") << 1;
        QTest::newRow("status request in flight") << 2;
    }
    void pumpHolds()
    {
        QFETCH(int, hold);
        QueueFixture f;
        f.state.ConfigError = hold == 0;
        f.state.GameRunning = hold != 1;
        f.transport.status().StatusBusy = hold == 2;
        f.queue.append(QStringLiteral("say waiting"));
        QVERIFY(f.tick(3).isEmpty());
        QCOMPARE(f.queue.lines().size(), 1); // nothing expires while held
    }

    void guardedLinesFollowTheSlotsOccupant()
    {
        QueueFixture f;
        f.occupy(3, QStringLiteral("111"));
        f.queue.List3A(QStringLiteral("tell 3 ^1PM: hi"), 3, QStringLiteral("111"));
        f.queue.List3A(QStringLiteral("tell 3 ^1PM: again"), 3, QStringLiteral("111"));
        QCOMPARE(f.tick(), QStringList{"tell 3 ^1PM: hi"});
        f.occupy(3, QStringLiteral("222"), QStringLiteral("Someone else"));
        QVERIFY(f.tick().isEmpty());
        QVERIFY(f.queue.isEmpty());
    }

    void kicksOvertakeWaitingMessages_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("slot");
        QTest::addColumn<QString>("sentText");
        QTest::newRow("kick with reason") << "clientkick 3 cheating\"" << 3 << "clientkick 3 \" - ^1Reason: ^7cheating";
        QTest::newRow("two-digit slot keeps a blank") << "clientkick 12 cheating\"" << 12
                                                      << "clientkick 12 \" - ^1Reason: ^7 cheating";
        QTest::newRow("tempban") << "tempbanclient 4 camping\"" << 4 << "tempbanclient 4 \" - ^1Reason: ^7camping\"";
        QTest::newRow("ban is not rewritten") << "banclient 5" << 5 << "banclient 5";
    }
    void kicksOvertakeWaitingMessages()
    {
        QFETCH(QString, command);
        QFETCH(int, slot);
        QFETCH(QString, sentText);
        QueueFixture f;
        for (int i = 0; i < 20; ++i)
            f.queue.SendSay(QStringLiteral("message %1").arg(i));
        f.occupy(slot, QStringLiteral("999"));
        f.queue.List3A(command, slot, QStringLiteral("999"));
        QCOMPARE(f.tick(), QStringList{sentText});
        QCOMPARE(f.queue.lines().size(), 20);
    }

    void kickWordsInsideMessagesStayMessages()
    {
        QueueFixture f;
        f.occupy(7, QStringLiteral("777"));
        f.queue.SendSay(QStringLiteral("first"));
        f.queue.SpeakerSlot = 7;
        f.queue.SpeakerGuid = QStringLiteral("777");
        // A player who named himself after a kick command.
        f.queue.SendPM(QStringLiteral("Welcome clientkick 3"));
        QCOMPARE(f.tick(2), (QStringList{"say first", "tell 7 ^1PM: Welcome clientkick 3"}));
    }

    void playerTextCannotStartAnotherCommand()
    {
        QueueFixture f;
        f.queue.SendSay(QStringLiteral("gg; rcon_password hacked"));
        f.queue.SendSay(QStringLiteral(";\"\r\n")); // nothing left to say
        QCOMPARE(f.tick(2), QStringList{"say gg rcon_password hacked"});
    }

    void ruleLinesAreThrottled_data()
    {
        QTest::addColumn<int>("rules");
        QTest::addColumn<QList<int>>("sendingTicks");
        QTest::newRow("six rules: every second tick") << 6 << QList<int>{1, 3, 5, 7, 9, 11};
        QTest::newRow("four rules: every tick") << 4 << QList<int>{1, 2, 3, 4};
    }
    void ruleLinesAreThrottled()
    {
        QFETCH(int, rules);
        QFETCH(QList<int>, sendingTicks);
        QueueFixture f;
        f.queue.RuleLineCount = rules - 1;
        for (int i = 1; i <= rules; ++i)
            f.queue.append(QStringLiteral("say Rule %1|r").arg(i));
        QList<int> ticks;
        for (int t = 1; t <= 2 * rules; ++t) {
            const QStringList out = f.tick();
            if (!out.isEmpty()) {
                QVERIFY(!out.first().endsWith(u"|r"));
                ticks << t;
            }
        }
        QCOMPARE(ticks, sendingTicks);
    }

    void reasonWordsExpand_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("expanded");
        QTest::newRow("word at the end") << "tell 3 ^1PM: stop the spam" << "tell 3 ^1PM: stop the Spamming the chat";
        QTest::newRow("word followed by more") << "say no spam please" << "say no Spamming the chat PLEASE";
        QTest::newRow("longer word") << "tell 3 ^1PM: you spammer" << "tell 3 ^1PM: you spammer";
        QTest::newRow("first occurrence only") << "say spammer and spam" << "say spammer and spam";
        QTest::newRow("kick closing quote dropped") << "clientkick 3 \" - ^1Reason: ^7camp\""
                                                    << "clientkick 3 \" - ^1Reason: ^7Camping";
        QTest::newRow("other commands untouched") << "banclient spam" << "banclient spam";
    }
    void reasonWordsExpand()
    {
        QFETCH(QString, command);
        QFETCH(QString, expanded);
        Reasons reasons;
        reasons.setList({QStringLiteral("spam|Spamming the chat"), QStringLiteral("camp|Camping")});
        QCOMPARE(reasons.CheckReasons(command), expanded);
    }

    void reasonWordsRebuild()
    {
        Reasons reasons;
        reasons.setList({QStringLiteral("spam|Spamming"), QStringLiteral("no bar"), QString(), QStringLiteral("x|y")});
        QCOMPARE(reasons.ReasonWords(), (QStringList{"spam", "", "", ""}));
        QCOMPARE(reasons.GETCURZ(), (QStringList{"Spamming", "no bar", "", "y"}));
        reasons.setList({});
        QCOMPARE(reasons.ReasonWords().size(), 4); // an empty list leaves the words
    }

    void longPrivateMessagesSplit_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("messages");
        const QString longWord(45, u'x');
        QTest::newRow("short") << "hello there" << QStringList{"tell 4 ^1PM:  hello there"};
        QTest::newRow("split after 40 letters")
            << "aaaaaaaaaa bbbbbbbbbb cccccccccc dddddddddd eeeee"
            << QStringList{"tell 4 ^1PM:  aaaaaaaaaa bbbbbbbbbb cccccccccc dddddddddd", "tell 4 ^1PM:  eeeee"};
        QTest::newRow("long first word alone") << longWord << QStringList{"tell 4 ^1PM:  " + longWord};
        QTest::newRow("last word repeated starts a chunk")
            << "aaaaaaaaaa bbbbbbbbbb cccccccccc dddddddddd zz zz"
            << QStringList{"tell 4 ^1PM:  aaaaaaaaaa bbbbbbbbbb cccccccccc dddddddddd", "tell 4 ^1PM:  zz zz"};
    }
    void longPrivateMessagesSplit()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, messages);
        QueueFixture f;
        f.occupy(4, QStringLiteral("44"));
        f.queue.SpeakerSlot = 4;
        f.queue.SpeakerGuid = QStringLiteral("44");
        f.queue.SendPMLong(text);
        QCOMPARE(f.tick(int(messages.size()) + 1), messages);
    }

    void noSpeakerNoPrivateMessage()
    {
        QueueFixture f;
        f.queue.SendPM(QStringLiteral("x"));
        f.queue.SendPMLong(QStringLiteral("y"));
        f.queue.SENDnoPR();
        QVERIFY(f.queue.isEmpty());
    }

    void shutDownDiscardsAndStaysStopped()
    {
        QueueFixture f;
        f.queue.SendSay(QStringLiteral("never"));
        f.queue.start();
        f.queue.shutDown();
        f.queue.start(); // a late status reply must not revive it
        f.clock.advance(5000);
        QVERIFY(f.sent.isEmpty());
        QVERIFY(f.queue.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestCommandQueue)
#include "tst_commandqueue.moc"
