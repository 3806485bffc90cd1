// The admin bot: with --admin-guid the first bot plays under that GUID and
// types admin commands where it would otherwise chat; the rest of the game is
// the game the same seed plays without it.

#include "gamesim/Bots.h"
#include "gamesim/GameSimFixture.h"

#include <QTest>

using namespace zentravo::gamesim;

namespace {

QList<QByteArray> playedLog(const QByteArray& adminGuid)
{
    Options options = GameSimFixture::testOptions();
    options.seed = 11;
    options.bots = 6;
    options.mapSeconds = 60;
    options.adminGuid = adminGuid;
    GameSim sim(options);
    if (!sim.start())
        return {};
    sim.advance(240'000);
    return sim.logText().split('\n');
}

// "  12 J;GUID;SLOT;NAME" -> GUID of the first join of that name.
QByteArray guidOf(const QList<QByteArray>& log, const QByteArray& name)
{
    for (const QByteArray& line : log) {
        const QList<QByteArray> parts = line.split(';');
        if (parts.size() == 4 && parts[0].endsWith(" J") && parts[3] == name)
            return parts[1];
    }
    return {};
}

} // namespace

class TestGameSimAdmin : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void adminBotTypesAdminCommandsAndLeavesTheRestOfTheGameAlone()
    {
        const QByteArray admin = "1234567890";
        const QList<QByteArray> plain = playedLog({});
        QList<QByteArray> withAdmin = playedLog(admin);
        QVERIFY(plain.size() > 50);
        QCOMPARE(guidOf(withAdmin, "Rook"), admin);
        const QByteArray rookGuid = guidOf(plain, "Rook");
        QVERIFY(!rookGuid.isEmpty() && rookGuid != admin);

        // Under Rook's own GUID the two games differ only where he spoke.
        for (QByteArray& line : withAdmin)
            line.replace(';' + admin + ';', ';' + rookGuid + ';');
        QCOMPARE(withAdmin.size(), plain.size());
        const QByteArray rookSays = "say;" + rookGuid + ';';
        QList<QByteArray> typed;
        for (qsizetype i = 0; i < plain.size(); ++i) {
            if (withAdmin[i] == plain[i])
                continue;
            QVERIFY2(plain[i].contains(rookSays) || plain[i].contains("sayteam;" + rookGuid + ';'), plain[i].constData());
            const qsizetype marker = withAdmin[i].indexOf('\x15');
            QVERIFY2(withAdmin[i].contains(rookSays) && marker > 0, withAdmin[i].constData());
            QCOMPARE(withAdmin[i].left(marker), plain[i].left(marker).replace("sayteam;", "say;"));
            typed.append(withAdmin[i].mid(marker + 1));
        }
        QVERIFY2(typed.size() >= 3, QByteArray::number(typed.size()).constData());
        for (const QByteArray& command : typed)
            QVERIFY2(Bots::adminCommands().contains(command), command.constData());
    }
};

QTEST_GUILESS_MAIN(TestGameSimAdmin)
#include "tst_gamesim_admin.moc"
