// Server variables set through the queue: a newer setting replaces one of the
// same variable still waiting, and the final line goes out at shut-down.

#include "../link/QueueFixture.h"

#include <QTest>

using namespace zentravo;
using namespace zentravo::test;

namespace {

using Placement = CommandQueue::Placement;

QueuedCommand setting(const QString& name, const QString& value)
{
    return QueuedCommand::serverVariable(name, value);
}

} // namespace

class TestSettingQueue : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void newestSettingWins()
    {
        QueueFixture f;
        f.queue.append(QueuedCommand::plain(QStringLiteral("say waiting")));
        f.queue.prepend(QueuedCommand::serverVariable(QStringLiteral("playlist"))); // a query stays
        f.queue.setVariable(setting(QStringLiteral("Playlist"), QStringLiteral("\"41\"")), Placement::Front);
        f.queue.setVariable(setting(QStringLiteral("playlist_excludeMap"), QStringLiteral("\"mp_zoo\"")), Placement::Back);
        f.queue.setVariable(setting(QStringLiteral("playlist_excludeGametype"), QStringLiteral("\"dom\"")), Placement::Back);
        // A newer choice of each: the older ones must not be sent after it.
        f.queue.setVariable(setting(QStringLiteral("playlist_excludeMap"), QStringLiteral("\"\"")), Placement::Front);
        f.queue.setVariable(setting(QStringLiteral("Playlist"), QStringLiteral("\"9\"")), Placement::Back);
        f.queue.setVariable(setting(QStringLiteral("playlist_excludeGametype"), QStringLiteral("\"\"")), Placement::Back);
        f.queue.start();
        f.clock.advance(525 * 6);
        QCOMPARE(f.sink.sent, (QStringList{"playlist_excludeMap \"\"", "playlist", "say waiting", "Playlist \"9\"",
                                           "playlist_excludeGametype \"\""}));
    }

    void finalLineAtShutDown_data()
    {
        QTest::addColumn<bool>("configError");
        QTest::addColumn<QStringList>("sent");
        QTest::newRow("sent once, after the waiting lines are dropped") << false << QStringList{"playlist_excludeMap \"mp_zoo\""};
        QTest::newRow("nothing in the error state") << true << QStringList{};
    }
    void finalLineAtShutDown()
    {
        QFETCH(bool, configError);
        QFETCH(QStringList, sent);
        QueueFixture f;
        f.state.ConfigError = configError;
        f.queue.append(QueuedCommand::plain(QStringLiteral("say bye")));
        f.queue.setFinalCommand(setting(QStringLiteral("playlist_excludeMap"), QStringLiteral("\"mp_zoo\"")));
        f.queue.shutDown();
        f.queue.shutDown(); // shut-down stops the queue twice
        f.clock.advance(5000);
        QCOMPARE(f.sink.sent, sent);
        QVERIFY(f.queue.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestSettingQueue)
#include "tst_settingqueue.moc"
