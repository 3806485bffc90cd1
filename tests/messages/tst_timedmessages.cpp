/*
 * Checks the timed message rotation on virtual time. Each test writes the Time In, Time List and
 * Time EN lines into the program folder's settings and loads them. It then steps the clock one
 * second at a time and compares every newly queued line, stamped with the second it appeared,
 * against an expected list. rotation runs one table row per case. reloads calls set and load again
 * mid-run to see how a reload, a switch change or a new list moves the count and the place, then
 * checks that shutting down stops further lines.
 */
#include "core/SettingsLoader.h"
#include "engine/EngineParts.h"

#include "WiredParts.h"
#include "VirtualClock.h"

#include <QTest>

using namespace zentravo;
using namespace zentravo::test;

namespace {

// The program's parts on virtual time, its settings loaded from a program
// folder whose [Messages] lines each test chooses.
struct Rotation : WiredParts {
    // Counts virtual seconds since construction and is never reset, so stamps in said keep growing
    // across several run calls, as reloads relies on.
    qint64 seconds = 0;
    QStringList said; // "second line" for every queued line, in order

    // The three values go into the settings file as written, so a delay such as "-5" or "0"
    // reaches the loader unchanged; load must be called afterwards for them to take effect.
    void set(const QByteArray& list, const QByteArray& delay, const QByteArray& on)
    {
        home.setLine("Time In", "Time In = " + delay);
        home.setLine("Time List", "Time List = " + list);
        home.setLine("Time EN", "Time EN = " + on);
    }
    bool load() { return loadSettings(); }
    // Moves on second by second, noting when each new line was queued.
    void run(int forSeconds)
    {
        for (int i = 0; i < forSeconds; ++i) {
            // The queue size is taken before the clock moves, so only lines queued during this one
            // second are stamped with it.
            const qsizetype before = parts.queue.commands().size();
            clock.advance(1000);
            ++seconds;
            const QList<QueuedCommand>& all = parts.queue.commands();
            for (qsizetype c = before; c < all.size(); ++c) {
                const QueuedCommand& command = all.at(c);
                QString text = QString::number(seconds) + u' ' + command.text;
                // Any line that is not an unguarded Message requested by the program gets this
                // suffix. The expected lists never carry it, so such a line makes the comparison
                // fail.
                if (command.kind != QueuedCommand::Kind::Message || command.isGuarded()
                    || command.requester != Requester::program())
                    text += QStringLiteral(" (not a plain public message)");
                said << text;
            }
        }
    }
};

} // namespace

class TestTimedMessages : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void rotation_data()
    {
        QTest::addColumn<QByteArray>("list");
        QTest::addColumn<QByteArray>("delay");
        QTest::addColumn<QByteArray>("on");
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QStringList>("expected");

        // Delay 60 over 299 seconds gives lines at 60, 120, 180 and 240; 300 is never reached, and
        // the fourth line is A again after C.
        QTest::newRow("in order, then from the first again")
            << QByteArray("A%B%C") << QByteArray("60") << QByteArray("1") << 299
            << QStringList{"60 say A", "120 say B", "180 say C", "240 say A"};
        // The empty second entry in "A%%B" stops the rotation there, so B is never said and A
        // repeats every 30 seconds.
        QTest::newRow("an empty entry ends the rotation")
            << QByteArray("A%%B") << QByteArray("30") << QByteArray("1") << 90
            << QStringList{"30 say A", "60 say A", "90 say A"};
        QTest::newRow("a trailing empty entry is not said")
            << QByteArray("A%B%") << QByteArray("5") << QByteArray("1") << 15
            << QStringList{"5 say A", "10 say B", "15 say A"};
        QTest::newRow("an empty first entry says nothing")
            << QByteArray("%A") << QByteArray("5") << QByteArray("1") << 30 << QStringList{};
        QTest::newRow("no messages") << QByteArray("") << QByteArray("5") << QByteArray("1") << 30 << QStringList{};
        QTest::newRow("switched off") << QByteArray("A%B") << QByteArray("5") << QByteArray("0") << 60 << QStringList{};
        // Delays 0 and -5 both fall back to 60; 179 seconds catch the lines at 60 and 120 and stop
        // one second short of 180.
        QTest::newRow("delay 0 is read as 60")
            << QByteArray("A%B") << QByteArray("0") << QByteArray("1") << 179 << QStringList{"60 say A", "120 say B"};
        QTest::newRow("a negative delay is read as 60")
            << QByteArray("A%B") << QByteArray("-5") << QByteArray("1") << 179 << QStringList{"60 say A", "120 say B"};
        QTest::newRow("delay 1 says one every second")
            << QByteArray("A%B") << QByteArray("1") << QByteArray("1") << 3
            << QStringList{"1 say A", "2 say B", "3 say A"};
        // The semicolon and both double quotes are removed from the entry, leaving "^2Hi quit".
        QTest::newRow("what would end the command is left out")
            << QByteArray("^2Hi; \"quit\"") << QByteArray("5") << QByteArray("1") << 5
            << QStringList{"5 say ^2Hi quit"};
    }
    void rotation()
    {
        QFETCH(QByteArray, list);
        QFETCH(QByteArray, delay);
        QFETCH(QByteArray, on);
        QFETCH(int, seconds);
        QFETCH(QStringList, expected);
        Rotation r;
        r.set(list, delay, on);
        QVERIFY(r.load());
        r.run(seconds);
        QCOMPARE(r.said, expected);
    }

    // Reloading keeps the count and the place; switching on or a new list
    // starts from the first entry; nothing is said once shutting down.
    void reloads()
    {
        Rotation r;
        r.set("A%B%C", "10", "1");
        QVERIFY(r.load());
        r.run(25);
        // Reloading unchanged settings at 25 keeps the place: after A at 10 and B at 20, C still
        // comes at 30 and A at 40.
        QVERIFY(r.load()); // unchanged
        r.run(20);         // to 45
        r.set("A%B%C", "10", "0");
        QVERIFY(r.load());
        // While switched off from 45 to 75 nothing is queued.
        r.run(30); // to 75: off
        r.set("A%B%C", "10", "1");
        // Switched on at 75, the rotation starts again from A, which comes at 80, on the same
        // ten-second step as before rather than ten seconds after the load.
        QVERIFY(r.load());
        r.run(8); // to 83
        r.set("X%Y", "10", "1");
        // The new list loaded at 83 first speaks at 93, ten seconds after the load, and starts
        // with X.
        QVERIFY(r.load());
        r.run(10); // to 93
        QCOMPARE(r.said, (QStringList{"10 say A", "20 say B", "30 say C", "40 say A", "80 say A", "93 say X"}));

        // After shuttingDown, another 60 seconds add nothing, so said keeps the six lines above.
        r.parts.registry.shuttingDown();
        r.run(60);
        QCOMPARE(r.said.size(), 6);
    }
};

QTEST_GUILESS_MAIN(TestTimedMessages)
#include "tst_timedmessages.moc"
