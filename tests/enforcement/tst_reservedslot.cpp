// The reserved slot on the wired parts: the players a status reply listed,
// their groups from the player database, the menu entry and the chat
// command; every queued line with its binding and every server-log line.

#include "PollFixture.h"

#include <QTest>

using namespace zentravo;
using namespace zentravo::test;

namespace {

using Players = QList<std::tuple<int, QString, QString, QString>>; // slot, GUID, stored group, score

struct Reserve : PollFixture {
    using PollFixture::PollFixture;

    // Records the players with their stored groups ("D" the default group
    // Member, "0" an Owner), then lists them; the first reply is the baseline.
    void list(const Players& players)
    {
        QStringList lines;
        for (const auto& [slot, guid, group, score] : players) {
            if (parts.database.findPlayerId(guid) == 0)
                parts.database.addPlayer(QStringLiteral("P") + QString::number(slot), guid, group);
            lines << statusLine(slot, guid, QStringLiteral("P") + QString::number(slot), QStringLiteral("50"), score);
        }
        poll(lines);
    }
};

QString reserveKick(int slot, const QString& guid)
{
    return QStringLiteral("kick clientkick %1 Reserved Slot\" -> %1/%2").arg(QString::number(slot), guid);
}
QString opened(int slot)
{
    return QStringLiteral("Opening a reserved slot - kicking P%1 [Slot %1] ").arg(slot);
}

} // namespace

class TestReservedSlot : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The lowest score of the default group; on equal scores the higher slot.
    // Owners and other groups are never chosen, however low their score.
    void kicksTheLowestDefaultGroupPlayer_data()
    {
        QTest::addColumn<Players>("players");
        QTest::addColumn<int>("kicked"); // 0: nobody
        QTest::newRow("lowest score") << Players{{2, "22", "D", "40"}, {5, "55", "D", "-3"}, {9, "99", "D", "7"}} << 5;
        QTest::newRow("equal scores") << Players{{3, "33", "D", "0"}, {7, "77", "D", "0"}} << 7;
        QTest::newRow("owner and admin pass")
            << Players{{2, "22", "0", "-50"}, {3, "33", "Admin", "-40"}, {4, "44", "D", "100"}} << 4;
        QTest::newRow("nobody of the default group") << Players{{2, "22", "0", "1"}, {3, "33", "Moderator", "2"}} << 0;
        QTest::newRow("nobody online") << Players{} << 0;
    }
    void kicksTheLowestDefaultGroupPlayer()
    {
        QFETCH(Players, players);
        QFETCH(int, kicked);
        Reserve f;
        f.list(players);
        f.rule<ReservedSlot>().joinReserve();
        if (kicked == 0) {
            QCOMPARE(f.queued(), QStringList());
            QCOMPARE(f.logged, QStringList{"Sorry no slots are available"});
            return;
        }
        const QString guid = QString::number(kicked * 11);
        QCOMPARE(f.queued(), QStringList{reserveKick(kicked, guid)});
        QCOMPARE(f.logged, QStringList{opened(kicked)});
    }

    // The settings never make the Owner group the default; should anything
    // else do so, an Owner still stays.
    void ownersStayWhenTheyAreTheDefaultGroup()
    {
        Reserve f;
        f.parts.groups.setDefaultGroup(0);
        f.list({{2, "22", "0", "1"}});
        f.rule<ReservedSlot>().joinReserve();
        QCOMPARE(f.queued(), QStringList());
        QCOMPARE(f.logged, QStringList{"Sorry no slots are available"});
    }

    // A player no longer listed in the last reply is no candidate.
    void onlyPlayersListedInTheLastReply()
    {
        Reserve f;
        f.list({{2, "22", "D", "1"}, {4, "44", "D", "5"}});
        f.list({{4, "44", "D", "5"}});
        f.rule<ReservedSlot>().joinReserve();
        QCOMPARE(f.queued(), QStringList{reserveKick(4, "44")});
    }

    // The chat command: the kick goes first, before the lines waiting, bound
    // to the player it frees; no reply to the speaker either way.
    void chatCommandFreesTheSlot()
    {
        Reserve f;
        f.parts.database.addPlayer(QStringLiteral("Boss"), QStringLiteral("11"), QStringLiteral("Admin"));
        f.list({{1, "11", "Admin", "9"}, {6, "66", "D", "2"}});
        f.parts.queue.sendPublic(QStringLiteral("waiting"));
        const auto line = [&](const QString& message) {
            return QStringLiteral("1765432101 say;11;1;P1;\x15%1").arg(message);
        };
        f.parts.parser.handleBatch({line(QStringLiteral("!reserve"))});
        QCOMPARE(f.queued(), (QStringList{reserveKick(6, "66"), "msg say waiting"}));
        QCOMPARE(f.logged.filter(QStringLiteral("reserved slot")), QStringList{opened(6)});
    }
};

QTEST_GUILESS_MAIN(TestReservedSlot)
#include "tst_reservedslot.moc"
