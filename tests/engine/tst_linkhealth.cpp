/*
 * Tests LinkHealth on virtual time with a data table. Each row scripts RCON and log reports, and
 * run() replays them against a fresh clock and LinkHealth. run() then flattens both link states,
 * the last new-lines time and the number of changed signals into one string, which is compared
 * with the row's expected text. The expected times show the clock reading 12:00:00 before any
 * wait, with each "wait" adding 10 s.
 */
#include "engine/LinkHealth.h"

#include "VirtualClock.h"

#include <QTest>

using namespace zentravo;

namespace {

// Each step is one report: "R+" answered, "R-" unanswered poll, "L+" log read,
// "L-" download failed, "N" new log lines; "wait" lets 10 s pass.
QString run(const QStringList& steps)
{
    VirtualClock clock;
    LinkHealth health(clock);
    int changes = 0;
    // Counting every emission makes each row fix how many transitions a sequence causes, not only
    // where it ends.
    QObject::connect(&health, &LinkHealth::changed, [&] { ++changes; });
    for (const QString& step : steps) {
        if (step == u"wait")
            clock.advance(10000);
        else if (step == u"R+")
            health.rconAnswered();
        else if (step == u"R-")
            health.rconMissed();
        else if (step == u"L+")
            health.logAnswered();
        else if (step == u"L-")
            health.logFailed();
        else if (step == u"N")
            health.logLinesArrived();
    }
    // An invalid time means no lines arrived, printed as "-".
    const QDateTime lines = health.lastLogLines();
    return QStringLiteral("rcon %1 | log %2 | lines %3 | changes %4")
        .arg(LinkHealth::describe(health.rcon()), LinkHealth::describe(health.logFeed()),
             lines.isValid() ? lines.toString(QStringLiteral("HH:mm:ss")) : QStringLiteral("-"))
        .arg(changes);
}

} // namespace

class TestLinkHealth : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void states_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("result");
        QTest::newRow("nothing heard yet") << QStringList{}
                                           << "rcon waiting for a first answer | log waiting for a first answer | lines - | changes 0";
        // R+ at 12:00:10 connects RCON, and the later R+ at 12:00:20 leaves its since time alone.
        // L+ at 12:00:20 connects the log. N at 12:00:30 only records the lines time and emits
        // nothing, so the count is 2.
        QTest::newRow("since is the first answer, not the latest")
            << QStringList{"wait", "R+", "wait", "R+", "L+", "wait", "N"}
            << "rcon connected since 12:00:10 | log connected since 12:00:20 | lines 12:00:30 | changes 2";
        QTest::newRow("one lost poll is no outage") << QStringList{"R+", "wait", "R-", "R+", "wait", "R-"}
                                                    << "rcon connected since 12:00:00 | log waiting for a first answer | lines - | changes 1";
        // R+ at 12:00:00 connects (change 1). The miss at 12:00:10 is tolerated, and the miss at
        // 12:00:20 turns RCON silent (change 2). The miss at 12:00:30 keeps both the state and its
        // since time.
        QTest::newRow("two misses in a row: silent from the second")
            << QStringList{"R+", "wait", "R-", "wait", "R-", "wait", "R-"}
            << "rcon not answering since 12:00:20 | log waiting for a first answer | lines - | changes 2";
        QTest::newRow("never answered") << QStringList{"R-", "R-"}
                                        << "rcon not answering since 12:00:00 | log waiting for a first answer | lines - | changes 1";
        QTest::newRow("an answer ends the silence")
            << QStringList{"R-", "R-", "wait", "R+", "wait", "R-"}
            << "rcon connected since 12:00:10 | log waiting for a first answer | lines - | changes 2";
        // Lines alone connect the log (change 1). The failed downloads leave it in another state
        // (change 2), and lines at 12:00:30 connect it again (change 3).
        QTest::newRow("log host fails, then lines again")
            << QStringList{"N", "wait", "L-", "wait", "L-", "wait", "N"}
            << "rcon waiting for a first answer | log connected since 12:00:30 | lines 12:00:30 | changes 3";
    }
    void states()
    {
        QFETCH(QStringList, steps);
        QFETCH(QString, result);
        QCOMPARE(run(steps), result);
    }
};

// Runs the test with a QCoreApplication, since no GUI is needed.
QTEST_GUILESS_MAIN(TestLinkHealth)
#include "tst_linkhealth.moc"
