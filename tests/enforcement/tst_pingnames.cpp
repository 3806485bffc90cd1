// The ping kicker and the name checks on the wired parts: status replies
// through the poller, every queued line in order with the player it is bound
// to, and every server-log line.

#include "PollFixture.h"

#include <QTest>

using namespace zentravo;
using namespace zentravo::test;

namespace {

using Settings = QList<std::pair<QByteArray, QByteArray>>;

Settings pingSettings(const QByteArray& maxPing, const QByteArray& warns)
{
    return {{"MaxPing", "MaxPing = " + maxPing}, {"MaxPingWarns", "MaxPingWarns = " + warns},
            {"Max Clients", "Max Clients = 40"}, {"Welcome M", "Welcome M = 0"}};
}

QString pingWarned(int slot, const QString& guid, const QString& name, int n)
{
    return QStringLiteral("msg tell %1 ^2PM: ^1Warning ^2%2, ^1Reason: ^2Your ping is too high! Max ping on the server "
                          "is 200 [Warning ^1%3 ^2of 3] -> %1/%4")
        .arg(QString::number(slot), name, QString::number(n), guid);
}
QString pingKicked(int slot, const QString& guid)
{
    return QStringLiteral("kick clientkick %1 Your ping is too high! Max ping on this server is 200\" -> %1/%2")
        .arg(QString::number(slot), guid);
}
QString nameKicked(int slot, const QString& guid)
{
    return QStringLiteral("kick clientkick %1 Please change your name in Steam Settings\" -> %1/%2")
        .arg(QString::number(slot), guid);
}

const qint64 Minute = 60 * 1000;

} // namespace

class TestPingNames : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Warned at most once a clock minute, three times, kicked in the fourth
    // minute and again in the fifth while he stays. The virtual clock starts
    // at 12:00, the first minute of an hour: a slot never acted on is checked.
    void highPingIsWarnedOncePerMinuteThenKicked()
    {
        PollFixture f(pingSettings("200", "3"));
        const QString rook = statusLine(3, "8326146", "Ro;ok\"", "250");
        const QString calm = statusLine(4, "777", "Calm", "80");
        QStringList queued;
        QStringList logged;
        for (int minute = 0; minute < 5; ++minute) {
            f.poll({rook, calm});
            f.poll({rook, calm}); // the same minute: nothing more
            f.clock.advance(Minute);
        }
        QCOMPARE(f.queued(), (QStringList{pingKicked(3, "8326146"), pingKicked(3, "8326146"),
                                          pingWarned(3, "8326146", "Rook", 1), pingWarned(3, "8326146", "Rook", 2),
                                          pingWarned(3, "8326146", "Rook", 3)}));
        QCOMPARE(f.logged, (QStringList{"Warning Ro;ok\" for high ping of 250 on slot 3 [Warn 1/3]",
                                        "Warning Ro;ok\" for high ping of 250 on slot 3 [Warn 2/3]",
                                        "Warning Ro;ok\" for high ping of 250 on slot 3 [Warn 3/3]",
                                        "Kicking Ro;ok\" for high ping of 250 on slot 3",
                                        "Kicking Ro;ok\" for high ping of 250 on slot 3"}));
        QCOMPARE(f.rule<PingKicker>().warnings(3), 5);
    }

    void noWarningsKicksAtOnce()
    {
        PollFixture f(pingSettings("200", "0"));
        f.poll({statusLine(5, "55", "Laggy", "201")});
        QCOMPARE(f.queued(), QStringList{pingKicked(5, "55")});
        QCOMPARE(f.logged, QStringList{"Kicking Laggy for high ping of 201 on slot 5"});
    }

    void pingsThatActOnNothing_data()
    {
        QTest::addColumn<QByteArray>("maxPing");
        QTest::addColumn<QString>("ping");
        QTest::newRow("connecting") << QByteArray("200") << "CNCT";
        QTest::newRow("999") << QByteArray("200") << "999";
        QTest::newRow("zero") << QByteArray("200") << "0";
        QTest::newRow("minus one") << QByteArray("-5") << "-1";
        QTest::newRow("not a number") << QByteArray("200") << "25O";
        QTest::newRow("at the maximum") << QByteArray("200") << "200";
        QTest::newRow("kicker off") << QByteArray("0") << "900";
        QTest::newRow("negative maximum is off") << QByteArray("-5") << "900";
    }
    void pingsThatActOnNothing()
    {
        QFETCH(QByteArray, maxPing);
        QFETCH(QString, ping);
        PollFixture f(pingSettings(maxPing, "0"));
        f.poll({statusLine(5, "55", "Laggy", ping)});
        QCOMPARE(f.queued(), QStringList());
        QCOMPARE(f.logged, QStringList());
    }

    // Slot 31 has no counters: it is passed over, and the players listed
    // after it are still checked.
    void slotsAbove30AreSkippedNotTheReply()
    {
        PollFixture f(pingSettings("200", "3"));
        f.poll({statusLine(31, "3131", "Far", "900"), statusLine(6, "66", "Near", "900")});
        QCOMPARE(f.queued(), QStringList{pingWarned(6, "66", "Near", 1)});
        QCOMPARE(f.logged, QStringList{"Warning Near for high ping of 900 on slot 6 [Warn 1/3]"});
    }

    // Counters belong to the player: a newcomer in the slot starts at 1, and
    // so does the same player after leaving and coming back.
    void newOccupantStartsAfresh()
    {
        PollFixture f(pingSettings("200", "3"));
        f.poll({statusLine(3, "111", "First", "300")});
        f.clock.advance(Minute);
        f.poll({statusLine(3, "111", "First", "300")});
        // In the same minute: the newcomer's minute is his own.
        f.poll({statusLine(3, "222", "Second", "300")});
        f.parts.slots.vacate(QStringLiteral("Q;222;3;Second"));
        f.clock.advance(Minute);
        f.poll({statusLine(3, "222", "Second", "300")});
        QCOMPARE(f.queued(), (QStringList{pingWarned(3, "111", "First", 1), pingWarned(3, "111", "First", 2),
                                          pingWarned(3, "222", "Second", 1), pingWarned(3, "222", "Second", 1)}));
    }

    void badNames_data()
    {
        QTest::addColumn<QByteArray>("unknownOn");
        QTest::addColumn<QByteArray>("xboxOn");
        QTest::addColumn<int>("slot");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("ping");
        QTest::addColumn<bool>("removed");
        QTest::newRow("unknown soldier") << QByteArray("1") << QByteArray("0") << 4 << "Unknown Soldier" << "50" << true;
        QTest::newRow("placeholder and more") << QByteArray("1") << QByteArray("0") << 4 << "Unknown Soldier2" << "50" << true;
        QTest::newRow("other letter case") << QByteArray("1") << QByteArray("0") << 4 << "unknown soldier" << "50" << false;
        QTest::newRow("still connecting") << QByteArray("1") << QByteArray("1") << 4 << "Unknown Soldier" << "CNCT" << false;
        QTest::newRow("check off") << QByteArray("0") << QByteArray("1") << 4 << "Unknown Soldier" << "50" << false;
        // Without a democlient a real player may sit in slot 0.
        QTest::newRow("slot 0") << QByteArray("1") << QByteArray("0") << 0 << "Unknown Soldier" << "50" << true;
        QTest::newRow("button glyph") << QByteArray("0") << QByteArray("1") << 4 << QString::fromUtf16(u"Pad\u0016Man") << "50" << true;
        QTest::newRow("one half") << QByteArray("0") << QByteArray("1") << 4 << QString::fromUtf16(u"\u00BDMan") << "50" << true;
        QTest::newRow("capital y acute") << QByteArray("0") << QByteArray("1") << 4 << QString::fromUtf16(u"\u00DDbox") << "50" << true;
        QTest::newRow("bell is no glyph") << QByteArray("0") << QByteArray("1") << 4 << QString::fromUtf16(u"Be\u0007ll") << "50" << false;
        QTest::newRow("glyph check off") << QByteArray("1") << QByteArray("0") << 4 << QString::fromUtf16(u"Pad\u0016Man") << "50" << false;
        QTest::newRow("glyph connecting") << QByteArray("0") << QByteArray("1") << 4 << QString::fromUtf16(u"Pad\u0016Man") << "999" << false;
    }
    void badNames()
    {
        QFETCH(QByteArray, unknownOn);
        QFETCH(QByteArray, xboxOn);
        QFETCH(int, slot);
        QFETCH(QString, name);
        QFETCH(QString, ping);
        QFETCH(bool, removed);
        PollFixture f({{"Autokick Unknown", "Autokick Unknown = " + unknownOn}, {"Autokick Xbox", "Autokick Xbox = " + xboxOn}});
        f.poll({statusLine(slot, "4242", name, ping)}, slot != 0);
        QCOMPARE(f.queued(), removed ? QStringList{nameKicked(slot, "4242")} : QStringList());
        QCOMPARE(f.logged, removed ? QStringList{QStringLiteral("Removing player from slot %1 with invalid steam name").arg(slot)}
                                   : QStringList());
    }

    // Both checks on and a name both dislike: one removal. Listed again
    // while it still waits: not queued twice. Once it has left and he is
    // still there, he is removed again.
    void oneRemovalPerPlayer()
    {
        PollFixture f({{"Autokick Unknown", "Autokick Unknown = 1"}, {"Autokick Xbox", "Autokick Xbox = 1"}});
        const QString both = statusLine(4, "4242", QString::fromUtf16(u"Unknown Soldier\u00BD"));
        f.poll({both, statusLine(6, "66", "Fine")});
        f.poll({both, statusLine(6, "66", "Fine")});
        QCOMPARE(f.queued(), QStringList{nameKicked(4, "4242")});
        f.parts.queue.setInterval(1);
        f.parts.queue.start();
        f.clock.advance(10);
        QCOMPARE(f.queued(), QStringList());
        f.poll({both});
        QCOMPARE(f.queued(), QStringList{nameKicked(4, "4242")});
        QCOMPARE(f.logged, QStringList(2, QStringLiteral("Removing player from slot 4 with invalid steam name")));
    }
};

QTEST_GUILESS_MAIN(TestPingNames)
#include "tst_pingnames.moc"
