/*
 * Checks the command queue against a QueueFixture, where queued lines leave through the fixture's
 * pump ticks into a RecordingSink instead of a server. Tests either drive the virtual clock after
 * setInterval and start, or call tick directly, then compare three things: the lines sent, the
 * queue's remaining QueuedCommand values, and the reports in the activity log's server view. Cases
 * cover front and back ordering, the holds that stop pumping, guards that tie a line to a slot's
 * occupant, and the removed-player rule reset by playerListRead. Also covered are kick rewriting,
 * scrubbing of player text, throttling of rule lines, Reasons expansion, splitting of long private
 * messages, and shutdown.
 */
#include "QueueFixture.h"

#include "link/RconText.h"

#include <QTest>

#include <functional>

using namespace zentravo;
using namespace zentravo::test;

namespace {

using Kind = QueuedCommand::Kind;

// Builds the expected value for comparisons in the field order kind, text, target, requester;
// leaving target and requester at their defaults gives a line bound to no player.
QueuedCommand queued(Kind kind, const QString& text, std::optional<PlayerRef> target = std::nullopt,
                     Requester requester = {})
{
    return {kind, text, std::move(target), std::move(requester)};
}

// What the server log says, without the times.
QStringList reports(ActivityLog& log)
{
    // Keeps only the text after the first "] ", so timestamps do not enter the comparison.
    QStringList texts;
    for (const LogLine& line : log.serverView().lines())
        texts << line.text().mid(line.text().indexOf(u"] ") + 2);
    return texts;
}

} // namespace

class TestCommandQueue : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // With an interval of 525 ms, the first line leaves one full interval after start and each
    // later line one interval after the one before.
    void oneLinePerTickInOrder()
    {
        QueueFixture f;
        f.queue.append(QueuedCommand::plain(QStringLiteral("say one")));
        f.queue.append(QueuedCommand::plain(QStringLiteral("say two")));
        // Each prepend goes to the very front, so the line prepended last is sent first; a
        // variable with a value is sent as "name value".
        f.queue.prepend(QueuedCommand::serverVariable(QStringLiteral("first")));
        f.queue.prepend(QueuedCommand::serverVariable(QStringLiteral("very first"), QStringLiteral("1")));
        f.queue.setInterval(525);
        f.queue.start();
        // One millisecond short of the interval nothing has gone out, so start does not send at
        // once.
        f.clock.advance(524);
        QVERIFY(f.sink.sent.isEmpty());
        f.clock.advance(1);
        QCOMPARE(f.sink.sent, QStringList{"very first 1"});
        f.clock.advance(525 * 3);
        QCOMPARE(f.sink.sent, (QStringList{"very first 1", "first", "say one", "say two"}));
    }

    // The helpers queue values that say what each line is, for whom and on
    // whose behalf; nothing is encoded into the text.
    void helpersQueueValues_data()
    {
        // Each row carries a callable that queues through the helpers, and the expected queue
        // contents to compare with commands().
        QTest::addColumn<std::function<void(CommandQueue&)>>("queue");
        QTest::addColumn<QList<QueuedCommand>>("queued");
        const PlayerRef rook{3, "8326146"};
        QTest::newRow("public message") << std::function([](CommandQueue& q) { q.sendPublic("hello all"); })
                                        << QList<QueuedCommand>{queued(Kind::Message, "say hello all")};
        // A private reply is queued as "tell <slot> ^1PM: <text>", with the player as both target
        // and requester.
        QTest::newRow("private reply") << std::function([=](CommandQueue& q) { q.sendPrivate(rook, "done"); })
                                       << QList<QueuedCommand>{queued(Kind::Message, "tell 3 ^1PM: done", rook,
                                                                      Requester::of(rook))};
        QTest::newRow("unknown command")
            << std::function([=](CommandQueue& q) { q.sendUnknownCommandReply(rook); })
            << QList<QueuedCommand>{queued(Kind::Message,
                                           "tell 3 ^1PM: ^2That command does not exist or cannot be found", rook,
                                           Requester::of(rook))};
        QTest::newRow("replies to two speakers")
            << std::function([=](CommandQueue& q) {
                   q.sendPrivate(rook, "a");
                   q.sendPrivate({12, "77"}, "b");
               })
            << QList<QueuedCommand>{queued(Kind::Message, "tell 3 ^1PM: a", rook, Requester::of(rook)),
                                    queued(Kind::Message, "tell 12 ^1PM: b", PlayerRef{12, "77"},
                                           Requester::of({12, "77"}))};
        // A guarded kick is queued as a Removal ahead of a waiting message, and it keeps its
        // trailing quote: the reason rewrite shown in kicksOvertakeWaitingMessages happens only as
        // it is sent.
        QTest::newRow("guarded kick goes first")
            << std::function([=](CommandQueue& q) {
                   q.sendPublic("waiting");
                   q.enqueueGuarded("clientkick 3 camping\"", rook);
               })
            << QList<QueuedCommand>{queued(Kind::Removal, "clientkick 3 camping\"", rook),
                                    queued(Kind::Message, "say waiting")};
        // A guarded line that is not a removal is queued at the back, bound to the player but with
        // the default requester.
        QTest::newRow("guarded message goes last")
            << std::function([=](CommandQueue& q) {
                   q.sendPublic("waiting");
                   q.enqueueGuarded("tell 3 you", rook);
               })
            << QList<QueuedCommand>{queued(Kind::Message, "say waiting"), queued(Kind::Message, "tell 3 you", rook)};
        // For slot 0 the guarded command carries no target and is queued at the back, even though
        // it is a ban.
        QTest::newRow("slot 0 is not guarded, not even a kick")
            << std::function([=](CommandQueue& q) {
                   q.sendPublic("waiting");
                   q.enqueueGuarded("banclient 0", {0, "1"});
               })
            << QList<QueuedCommand>{queued(Kind::Message, "say waiting"), queued(Kind::Removal, "banclient 0")};
        // Without a value only the variable's name is queued, which reads it back instead of
        // setting it.
        QTest::newRow("server variable and query")
            << std::function([](CommandQueue& q) {
                   q.append(QueuedCommand::serverVariable("g_logsync", "1"));
                   q.append(QueuedCommand::serverVariable("playlist"));
               })
            << QList<QueuedCommand>{queued(Kind::ServerVariable, "g_logsync 1"),
                                    queued(Kind::ServerVariable, "playlist")};
    }
    void helpersQueueValues()
    {
        QFETCH(std::function<void(CommandQueue&)>, queue);
        QFETCH(QList<QueuedCommand>, queued);
        QueueFixture f;
        queue(f.queue);
        // Compares the whole queue, so the order, kinds, targets and requesters must all match.
        QCOMPARE(f.queue.commands(), queued);
    }

    void pumpHolds_data()
    {
        QTest::addColumn<int>("hold");
        // Each row sets exactly one of the three conditions: a config error, the game stopped, or
        // a status request marked busy on the transport.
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
        f.queue.sendPublic(QStringLiteral("waiting"));
        // Three ticks under a hold send nothing.
        QVERIFY(f.tick(3).isEmpty());
        // Holding keeps the line queued rather than discarding it.
        QCOMPARE(f.queue.commands(), QList<QueuedCommand>{queued(Kind::Message, "say waiting")}); // nothing expires
    }

    // A line bound to a player leaves only while his slot still holds him.
    void guardedLinesFollowTheSlotsOccupant_data()
    {
        QTest::addColumn<int>("slot");
        QTest::addColumn<QString>("guidNow"); // in the slot when the line's turn comes
        QTest::addColumn<QStringList>("sent");
        QTest::addColumn<QString>("report");
        // The line's text names slot 3 in every row; only the bound reference's slot varies, so
        // the guard goes by that reference, not by the text.
        QTest::newRow("same player") << 3 << "111" << QStringList{"tell 3 hi", "say next"} << "";
        QTest::newRow("slot changed hands") << 3 << "222" << QStringList{"say next"} << "";
        QTest::newRow("player left") << 3 << "" << QStringList{"say next"} << "";
        // Slot 50 is still accepted as a slot, while 51 and -1 are dropped with a report naming
        // the slot and the text.
        QTest::newRow("highest slot") << 50 << "111" << QStringList{"tell 3 hi", "say next"} << "";
        QTest::newRow("slot beyond the table")
            << 51 << "" << QStringList{"say next"}
            << "Dropped a queued command with an unusable slot (51): tell 3 hi";
        QTest::newRow("negative slot") << -1 << "" << QStringList{"say next"}
                                       << "Dropped a queued command with an unusable slot (-1): tell 3 hi";
    }
    void guardedLinesFollowTheSlotsOccupant()
    {
        QFETCH(int, slot);
        QFETCH(QString, guidNow);
        QFETCH(QStringList, sent);
        QFETCH(QString, report);
        QueueFixture f;
        // Only valid slots are touched in the table; the invalid rows leave it alone.
        if (SlotTable::isSlot(slot))
            f.occupy(slot, QStringLiteral("111"));
        f.queue.enqueueGuarded(QStringLiteral("tell 3 hi"), {slot, QStringLiteral("111")});
        f.queue.sendPublic(QStringLiteral("next"));
        // Changes the occupant after queuing; an empty GUID also clears the name, standing for a
        // player who left.
        if (SlotTable::isSlot(slot))
            f.occupy(slot, guidNow, guidNow.isEmpty() ? QString() : QStringLiteral("Someone"));
        QCOMPARE(f.tick(3), sent);
        // A line dropped by its guard does not stay in the queue.
        QVERIFY(f.queue.isEmpty());
        QCOMPARE(reports(f.log), report.isEmpty() ? QStringList() : QStringList{report});
    }

    // A player the queue removed is gone, though the table lists him until
    // the next player list: a second ban (the word filter's and the stored
    // one found by a poll) or a message bound to him is dropped, so nothing
    // reaches a newcomer who took his slot meanwhile. A fresh list counts again.
    void removedPlayerIsGoneUntilTheNextList()
    {
        QueueFixture f;
        f.occupy(7, QStringLiteral("555"));
        f.queue.enqueueGuarded(QStringLiteral("banclient 7"), {7, QStringLiteral("555")});
        f.queue.enqueueGuarded(QStringLiteral("tell 7 ^1PM: bye"), {7, QStringLiteral("555")});
        f.queue.enqueueGuarded(QStringLiteral("banclient 7"), {7, QStringLiteral("555")});
        f.queue.sendPublic(QStringLiteral("next"));
        // Only the first ban leaves: after it the player counts as removed, so the bound message
        // and the second ban are dropped while the public line still goes out.
        QCOMPARE(f.tick(4), (QStringList{"banclient 7", "say next"}));
        QVERIFY(f.queue.isEmpty());

        // Reading a player list clears the removed mark; the table still holds GUID 555 in slot 7,
        // so a new ban passes its guard.
        f.queue.playerListRead(); // and it lists him there still
        f.queue.enqueueGuarded(QStringLiteral("banclient 7"), {7, QStringLiteral("555")});
        QCOMPARE(f.tick(), QStringList{"banclient 7"});
    }

    void kicksOvertakeWaitingMessages_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("slot");
        QTest::addColumn<QString>("sentText");
        // On the way out a kick's trailing quote becomes the prefix " - ^1Reason: ^7" before the
        // reason; a slot of two digits gets one extra blank before it.
        QTest::newRow("kick with reason") << "clientkick 3 cheating\"" << 3 << "clientkick 3 \" - ^1Reason: ^7cheating";
        QTest::newRow("two-digit slot keeps a blank") << "clientkick 12 cheating\"" << 12
                                                      << "clientkick 12 \" - ^1Reason: ^7 cheating";
        QTest::newRow("tempban") << "tempbanclient 4 camping\"" << 4 << "tempbanclient 4 \" - ^1Reason: ^7camping";
        // A plain ban has no reason part and is sent unchanged.
        QTest::newRow("ban is not rewritten") << "banclient 5" << 5 << "banclient 5";
    }
    void kicksOvertakeWaitingMessages()
    {
        QFETCH(QString, command);
        QFETCH(int, slot);
        QFETCH(QString, sentText);
        QueueFixture f;
        QList<QueuedCommand> messages;
        // Twenty messages wait before the kick is queued.
        for (int i = 0; i < 20; ++i) {
            f.queue.sendPublic(QStringLiteral("message %1").arg(i));
            messages << queued(Kind::Message, QStringLiteral("say message %1").arg(i));
        }
        f.occupy(slot, QStringLiteral("999"));
        f.queue.enqueueGuarded(command, {slot, QStringLiteral("999")});
        // The kick leaves on the very first tick, and all twenty messages stay queued in their
        // order.
        QCOMPARE(f.tick(), QStringList{sentText});
        QCOMPARE(f.queue.commands(), messages);
    }

    void kickWordsInsideMessagesStayMessages()
    {
        QueueFixture f;
        f.occupy(7, QStringLiteral("777"));
        f.queue.sendPublic(QStringLiteral("first"));
        // A player who named himself after a kick command.
        f.queue.sendPrivate({7, QStringLiteral("777")}, QStringLiteral("Welcome clientkick 3"));
        // A message that holds kick words is still a message: it keeps its place behind "say
        // first" and its text stays unchanged.
        QCOMPARE(f.tick(2), (QStringList{"say first", "tell 7 ^1PM: Welcome clientkick 3"}));
    }

    void playerTextCannotStartAnotherCommand_data()
    {
        QTest::addColumn<std::function<void(CommandQueue&, const QString&)>>("send");
        QTest::addColumn<QString>("expected");
        const PlayerRef to{4, "44"};
        QTest::newRow("public") << std::function([](CommandQueue& q, const QString& t) { q.sendPublic(t); })
                                << "say gg rcon_password hacked";
        QTest::newRow("private") << std::function([=](CommandQueue& q, const QString& t) { q.sendPrivate(to, t); })
                                 << "tell 4 ^1PM: gg rcon_password hacked";
        // The long variant's prefix ends in two blanks, as in the split messages further down.
        QTest::newRow("private, long")
            << std::function([=](CommandQueue& q, const QString& t) { q.sendPrivateLong(to, t); })
            << "tell 4 ^1PM:  gg rcon_password hacked";
    }
    void playerTextCannotStartAnotherCommand()
    {
        QFETCH(std::function<void(CommandQueue&, const QString&)>, send);
        QFETCH(QString, expected);
        QueueFixture f;
        f.occupy(4, QStringLiteral("44"));
        // Semicolon, CR, LF and quotes are removed from the player text, leaving "gg rcon_password
        // hacked" as the text of one line.
        send(f.queue, QStringLiteral("gg;\r\n rcon_password \"hacked\""));
        // Two ticks yield a single line, so the text could not start a second command.
        QCOMPARE(f.tick(2), QStringList{expected});
    }

    void nothingLeftToSayIsNotSaid()
    {
        QueueFixture f;
        // Text made only of separators and quotes, and empty text, queue nothing at all.
        f.queue.sendPublic(QStringLiteral(";\"\r\n"));
        f.queue.sendPublic(QString());
        QVERIFY(f.queue.isEmpty());
    }

    void ruleLinesAreThrottled_data()
    {
        QTest::addColumn<int>("rules");
        QTest::addColumn<QList<QueuedCommand>>("lines");
        QTest::addColumn<QStringList>("sent"); // "tick text"
        const auto rule = [](int n) { return QueuedCommand::ruleLine(QStringLiteral("say Rule %1").arg(n)); };
        // With six rules a rule line leaves only every second tick; with four it leaves on every
        // tick.
        QTest::newRow("six rules: every second tick")
            << 6 << QList<QueuedCommand>{rule(1), rule(2), rule(3), rule(4), rule(5), rule(6)}
            << QStringList{"1 say Rule 1", "3 say Rule 2", "5 say Rule 3", "7 say Rule 4", "9 say Rule 5",
                           "11 say Rule 6"};
        QTest::newRow("four rules: every tick")
            << 4 << QList<QueuedCommand>{rule(1), rule(2), rule(3), rule(4)}
            << QStringList{"1 say Rule 1", "2 say Rule 2", "3 say Rule 3", "4 say Rule 4"};
        // The line in between goes out on tick 2 and the next rule directly after it on tick 3;
        // only after that does the every-second-tick spacing resume.
        QTest::newRow("another line in between restarts the count")
            << 6 << QList<QueuedCommand>{rule(1), QueuedCommand::plain("say other"), rule(2), rule(3)}
            << QStringList{"1 say Rule 1", "2 say other", "3 say Rule 2", "5 say Rule 3"};
        // A rule line bound to a player is throttled like the others.
        QTest::newRow("a rule line bound to a player")
            << 6
            << QList<QueuedCommand>{rule(1), queued(Kind::RuleLine, "tell 4 ^1PM: Rule 2", PlayerRef{4, "44"})}
            << QStringList{"1 say Rule 1", "3 tell 4 ^1PM: Rule 2"};
    }
    void ruleLinesAreThrottled()
    {
        QFETCH(int, rules);
        QFETCH(QList<QueuedCommand>, lines);
        QFETCH(QStringList, sent);
        QueueFixture f;
        f.occupy(4, QStringLiteral("44"));
        f.queue.setRuleCount(rules);
        for (const QueuedCommand& line : lines)
            f.queue.append(line);
        QStringList ticks;
        // Runs twice as many ticks as the rule count and records each sent line with its tick
        // number.
        for (int t = 1; t <= 2 * rules; ++t) {
            for (const QString& line : f.tick())
                ticks << QStringLiteral("%1 %2").arg(t).arg(line);
        }
        QCOMPARE(ticks, sent);
    }

    void reasonWordsExpand_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("expanded");
        QTest::newRow("word at the end") << "tell 3 ^1PM: stop the spam" << "tell 3 ^1PM: stop the Spamming the chat";
        // The word is replaced by its choice, and the text after it is upper-cased, so "please"
        // becomes "PLEASE".
        QTest::newRow("word followed by more") << "say no spam please" << "say no Spamming the chat PLEASE";
        QTest::newRow("longer word") << "tell 3 ^1PM: you spammer" << "tell 3 ^1PM: you spammer";
        // "spam" inside "spammer" is not replaced, nor is a later "spam" in the same text.
        QTest::newRow("first occurrence only") << "say spammer and spam" << "say spammer and spam";
        // In a kick the closing quote is removed along with the expansion.
        QTest::newRow("kick closing quote dropped") << "clientkick 3 \" - ^1Reason: ^7camp\""
                                                    << "clientkick 3 \" - ^1Reason: ^7Camping";
        QTest::newRow("temporary ban like a kick") << "tempbanclient 3 \" - ^1Reason: ^7camp\""
                                                   << "tempbanclient 3 \" - ^1Reason: ^7Camping";
        // A ban line is not expanded even when it holds a listed word.
        QTest::newRow("other commands untouched") << "banclient spam" << "banclient spam";
    }
    void reasonWordsExpand()
    {
        QFETCH(QString, command);
        QFETCH(QString, expanded);
        Reasons reasons;
        reasons.setList({QStringLiteral("spam|Spamming the chat"), QStringLiteral("camp|Camping")});
        QCOMPARE(reasons.expand(command), expanded);
    }

    void reasonsExpandOnTheWayOut()
    {
        QueueFixture f;
        f.reasons.setList({QStringLiteral("camp|Camping")});
        f.occupy(3, QStringLiteral("333"));
        f.occupy(4, QStringLiteral("444"));
        f.queue.enqueueGuarded(QStringLiteral("clientkick 3 camp\""), {3, QStringLiteral("333")});
        f.queue.sendPrivate({4, QStringLiteral("444")}, QStringLiteral("no camp"));
        // Expansion happens as lines are sent, for the rewritten kick and for the private message
        // alike.
        QCOMPARE(f.tick(2), (QStringList{"clientkick 3 \" - ^1Reason: ^7Camping", "tell 4 ^1PM: no Camping"}));
    }

    void reasonWordsRebuild()
    {
        Reasons reasons;
        // An entry without "|" yields an empty word and the whole entry as its choice; an empty
        // entry yields two empty strings; "x|y" keeps "y" as its choice but leaves the word empty.
        reasons.setList({QStringLiteral("spam|Spamming"), QStringLiteral("no bar"), QString(), QStringLiteral("x|y")});
        QCOMPARE(reasons.words(), (QStringList{"spam", "", "", ""}));
        QCOMPARE(reasons.choices(), (QStringList{"Spamming", "no bar", "", "y"}));
        reasons.setList({});
        // Setting an empty list changes nothing.
        QCOMPARE(reasons.words(), (QStringList{"spam", "", "", ""})); // an empty list leaves the words
    }

    void longPrivateMessagesSplit_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("messages");
        const QString longWord(45, u'x');
        QTest::newRow("short") << "hello there" << QStringList{"tell 4 ^1PM:  hello there"};
        // The first four words, 43 characters with blanks, stay together; "eeeee" starts a new
        // message, and every chunk keeps the two-blank prefix.
        QTest::newRow("split after 40 letters")
            << "aaaaaaaaaa bbbbbbbbbb cccccccccc dddddddddd eeeee"
            << QStringList{"tell 4 ^1PM:  aaaaaaaaaa bbbbbbbbbb cccccccccc dddddddddd", "tell 4 ^1PM:  eeeee"};
        // A single word of 45 letters is not cut: it goes out as one message.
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
        const ReplyTarget speaker{4, QStringLiteral("44")};
        f.occupy(4, speaker.guid);
        f.queue.sendPrivateLong(speaker, text);
        // Every chunk is bound to the speaker, who is also its requester.
        QList<QueuedCommand> chunks; // every one bound to the speaker
        for (const QString& message : messages)
            chunks << queued(Kind::Message, message, speaker, Requester::of(speaker));
        QCOMPARE(f.queue.commands(), chunks);
        // One tick more than the chunk count shows that nothing else follows the chunks.
        QCOMPARE(f.tick(int(messages.size()) + 1), messages);
    }

    void noSpeakerNoPrivateMessage()
    {
        QueueFixture f;
        // Slot 0 with GUID "0" counts as no speaker, and all three private helpers queue nothing
        // for it.
        const ReplyTarget nobody{0, QStringLiteral("0")};
        f.queue.sendPrivate(nobody, QStringLiteral("x"));
        f.queue.sendPrivateLong(nobody, QStringLiteral("y"));
        f.queue.sendUnknownCommandReply(nobody);
        QVERIFY(f.queue.isEmpty());
    }

    void shutDownDiscardsAndStaysStopped()
    {
        QueueFixture f;
        f.queue.sendPublic(QStringLiteral("never"));
        f.queue.start();
        // shutDown discards the queued line.
        f.queue.shutDown();
        f.queue.start(); // a late status reply must not revive it
        // Five virtual seconds pass after the second start, yet nothing is sent: after shutDown,
        // start no longer sets the queue running.
        f.clock.advance(5000);
        QVERIFY(f.sink.sent.isEmpty());
        QVERIFY(f.queue.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestCommandQueue)
#include "tst_commandqueue.moc"
