/*
 * Covers update checking, starting with how version strings are parsed and compared. Each Rig
 * writes the Update Server, Last Check and AutoUpdate lines, sets the running version to 0.5.1 and
 * reloads the settings before a test acts. A check sends GET / to a loopback fake server and
 * reports through the checked signal and scripted prompts. When the operator accepts a newer
 * version, the check fetches /new.html and emits updateChosen with the address found there. The
 * virtual clock drives the request time-out, the delay of the automatic check and the rule that it
 * runs once per calendar day, compared against the date stored in Last Check.
 */
#include "core/Version.h"
#include "update/UpdateCheck.h"
#include "update/VersionNumber.h"

#include "TestSupport.h"
#include "VirtualClock.h"

#include <QHash>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

using namespace zentravo;
using namespace zentravo::test;

// Registers Outcome as a metatype so it can travel in QVariant, for QSignalSpy arguments and the
// data columns.
Q_DECLARE_METATYPE(zentravo::UpdateCheck::Outcome)

namespace {

// An update server on loopback: answers each path with canned bytes (no
// entry: keeps the connection open and says nothing) and records the
// request lines in order.
class FakeUpdateServer : public QObject {
public:
    // Maps a request path such as "/" to raw bytes that are written unchanged, so tests can also
    // send non-HTTP replies or broken headers.
    QHash<QByteArray, QByteArray> answers;
    QList<QByteArray> requests;

    FakeUpdateServer()
    {
        server_.listen(QHostAddress::LocalHost, 0);
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    // A request can arrive in pieces, so bytes are collected per socket until the
                    // blank line that ends the headers.
                    buffer_[socket] += socket->readAll();
                    if (!buffer_[socket].contains("\r\n\r\n"))
                        return;
                    const QByteArray line = buffer_[socket].left(buffer_[socket].indexOf("\r\n"));
                    requests.append(line);
                    // The path is the second space-separated word: "GET /new.html HTTP/1.1" gives
                    // "/new.html".
                    const QByteArray path = line.split(' ').value(1);
                    if (!answers.contains(path))
                        return;
                    socket->write(answers.value(path));
                    // Closing after the write lets the client see the end of the reply.
                    socket->disconnectFromHost();
                });
            }
        });
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1/").arg(server_.serverPort()); }
    // Sets Content-Length from the body size: ok("0.6") sends "Content-Length: 3".
    static QByteArray ok(const QByteArray& body)
    {
        return "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
    }

private:
    QTcpServer server_;
    QHash<QTcpSocket*, QByteArray> buffer_;
};

QString promptText(const Prompt& p)
{
    return p.title + QStringLiteral(": ") + p.text;
}

} // namespace

class TestUpdateCheck : public QObject {
    Q_OBJECT

    struct Rig {
        TestHome home;
        // The clock starts at 21:00 on a fixed day, three hours before midnight, which
        // automaticRunsAgainTheNextDay relies on.
        VirtualClock clock{QDateTime(QDate(2026, 12, 12), QTime(21, 0))};
        ScriptedPrompts prompts;
        FakeUpdateServer server;
        UpdateCheck check{clock, prompts, home.settingsPath()};
        // The spy is created with the Rig, so a checked signal sent during the very first call is
        // still caught.
        QSignalSpy checked{&check, &UpdateCheck::checked};

        // By default the check has never run and the automatic check is on.
        explicit Rig(const QByteArray& lastCheck = "", const QByteArray& automatic = "1")
        {
            home.setLine("Update Server", "Update Server = " + server.url().toLatin1());
            home.setLine("Last Check", "Last Check = " + lastCheck);
            home.setLine("AutoUpdate", "AutoUpdate = " + automatic);
            check.setRunningVersion(QStringLiteral("0.5.1"));
            check.reloadSettings();
        }
        // Returns at once when checked has already been emitted, as it is for answers that need no
        // network.
        bool waitChecked() { return !checked.isEmpty() || checked.wait(5000); }
        UpdateCheck::Outcome outcome() const { return checked.last().at(0).value<UpdateCheck::Outcome>(); }
        QStringList shown() const
        {
            QStringList all;
            for (const Prompt& p : prompts.asked)
                all << promptText(p);
            return all;
        }
    };

private Q_SLOTS:
    void versionsCompareAsNumbers_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("sign");
        QTest::newRow("minor of two digits") << "1.10.0" << "1.9.9" << 1;
        // "10.5.1" contains "0.5.1" as text, yet it compares as greater, so the comparison is by
        // number and not by matching text.
        QTest::newRow("holds the other as text") << "10.5.1" << "0.5.1" << 1;
        QTest::newRow("missing part is zero") << "0.6" << "0.6.0" << 0;
        QTest::newRow("older") << "0.5.0" << "0.5.1" << -1;
    }
    void versionsCompareAsNumbers()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, sign);
        const auto left = versionNumbers(a);
        const auto right = versionNumbers(b);
        QVERIFY(left && right);
        const int result = compareVersions(*left, *right);
        // Only the sign of the result is compared, since compareVersions may return any size of
        // difference.
        QCOMPARE((result > 0) - (result < 0), sign);
    }

    void notVersions_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty part") << "1..2";
        QTest::newRow("letters") << "1.0b";
        QTest::newRow("html") << "<html>";
        QTest::newRow("five parts") << "1.2.3.4.5";
        QTest::newRow("huge part") << "1.99999999999";
    }
    void notVersions()
    {
        QFETCH(QString, text);
        QVERIFY(!versionNumbers(text));
    }

    // What the operator is shown for each answer of the server, on request.
    void checkOnRequest_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<UpdateCheck::Outcome>("outcome");
        QTest::addColumn<QStringList>("shown");
        const QString latest = QStringLiteral("Update: You have the latest version! Version: 0.5.1");
        const QString offer = QStringLiteral("New Update Available: A new update is available! Would you like to "
                                             "download it now?");
        const QString unknown = QStringLiteral("Error!: Unknown error - please go to %1!").arg(QLatin1String(ProductSite));
        using O = UpdateCheck::Outcome;
        // Only the first comma-separated field is read, and line ends are dropped. An older
        // version also counts as Latest.
        QTest::newRow("same version, more fields") << FakeUpdateServer::ok("0.5.1,released\r\n") << O::Latest << QStringList{latest};
        QTest::newRow("older version") << FakeUpdateServer::ok("0.5.0\n") << O::Latest << QStringList{latest};
        QTest::newRow("newer minor") << FakeUpdateServer::ok("0.6\r\n") << O::Newer << QStringList{offer};
        QTest::newRow("newer, holds the running one as text") << FakeUpdateServer::ok("10.5.1") << O::Newer << QStringList{offer};
        // Every kind of failure below ends with the same unknown-error message.
        QTest::newRow("error page") << FakeUpdateServer::ok("<html><body>oops</body></html>") << O::Failed << QStringList{unknown};
        QTest::newRow("garbled") << FakeUpdateServer::ok(QByteArray("\xff\x00\x01 1.2.x", 9)) << O::Failed << QStringList{unknown};
        QTest::newRow("not found") << QByteArray("HTTP/1.1 404 Not Found\r\nContent-Length: 5\r\n\r\n9.9.9")
                                   << O::Failed << QStringList{unknown};
        QTest::newRow("not http") << QByteArray("SSH-2.0-OpenSSH\r\n") << O::Failed << QStringList{unknown};
        QTest::newRow("impossible length") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: -4\r\n\r\n0.6")
                                           << O::Failed << QStringList{unknown};
    }
    void checkOnRequest()
    {
        QFETCH(QByteArray, answer);
        QFETCH(UpdateCheck::Outcome, outcome);
        QFETCH(QStringList, shown);
        Rig rig;
        rig.server.answers.insert("/", answer);
        rig.check.checkNow();
        QVERIFY(rig.waitChecked());
        QCOMPARE(rig.outcome(), outcome);
        QCOMPARE(rig.shown(), shown);
        // Exactly one request is made, for "/".
        QCOMPARE(rig.server.requests, QList<QByteArray>{"GET / HTTP/1.1"});
        // The date of the check is kept, as a date that reads the same anywhere.
        QVERIFY(rig.home.settings().contains("\r\nLast Check = 2026-12-12\r\n"));
    }

    void silentServerTimesOutOnTheClock()
    {
        Rig rig;
        rig.check.checkNow(); // no answer configured: the server keeps quiet
        // The test waits in real time until the request reaches the server, so the clock moves
        // only once the request is out.
        QTRY_COMPARE(rig.server.requests.size(), 1);
        // 14999 ms is one short of the time-out, so the check is still busy and silent. One more
        // millisecond ends it with an "Error!" prompt.
        rig.clock.advance(14999);
        QVERIFY(rig.checked.isEmpty());
        QVERIFY(rig.check.busy());
        rig.clock.advance(1);
        QCOMPARE(rig.checked.size(), 1);
        QCOMPARE(rig.outcome(), UpdateCheck::Outcome::Failed);
        QCOMPARE(rig.prompts.asked.size(), 1);
        QCOMPARE(rig.prompts.asked[0].title, QStringLiteral("Error!"));
    }

    void acceptingFetchesTheNewAddress_data()
    {
        QTest::addColumn<QByteArray>("page");
        QTest::addColumn<QStringList>("chosen");
        QTest::addColumn<int>("errors");
        // The address is the first comma-separated field of the page. A program, a file URL or a
        // missing page is refused with one extra error prompt.
        QTest::newRow("web address") << FakeUpdateServer::ok("https://zentravo.org/get/0.6.0.zip,x\r\n")
                                     << QStringList{QStringLiteral("https://zentravo.org/get/0.6.0.zip")} << 0;
        // Opened by the desktop shell at exit: a program or file is refused.
        QTest::newRow("a program") << FakeUpdateServer::ok("/bin/sh -c reboot\r\n") << QStringList{} << 1;
        QTest::newRow("file url") << FakeUpdateServer::ok("file:///etc/passwd\r\n") << QStringList{} << 1;
        QTest::newRow("missing") << QByteArray("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n") << QStringList{} << 1;
    }
    void acceptingFetchesTheNewAddress()
    {
        QFETCH(QByteArray, page);
        QFETCH(QStringList, chosen);
        QFETCH(int, errors);
        Rig rig;
        rig.server.answers.insert("/", FakeUpdateServer::ok("0.6.0"));
        rig.server.answers.insert("/new.html", page);
        rig.prompts.answers = {PromptAnswer::Yes};
        QSignalSpy chosenSpy(&rig.check, &UpdateCheck::updateChosen);
        rig.check.checkNow();
        // Waits until both requests have arrived and the check has finished, since the second
        // fetch follows the prompt answer.
        QTRY_VERIFY(rig.server.requests.size() == 2 && !rig.check.busy());
        QCOMPARE(rig.server.requests, (QList<QByteArray>{"GET / HTTP/1.1", "GET /new.html HTTP/1.1"}));
        QStringList got;
        for (const auto& args : chosenSpy)
            got << args.at(0).toString();
        QCOMPARE(got, chosen);
        // One prompt offers the update; each refusal adds one error prompt.
        QCOMPARE(rig.prompts.asked.size(), 1 + errors);
        if (errors)
            QCOMPARE(promptText(rig.prompts.asked.last()),
                     QStringLiteral("Error!: Error downloading update, please visit %1 or try again later")
                         .arg(QLatin1String(ProductSite)));
    }

    void decliningFetchesNothingMore()
    {
        Rig rig;
        rig.server.answers.insert("/", FakeUpdateServer::ok("0.6.0"));
        rig.prompts.answers = {PromptAnswer::No};
        rig.check.checkNow();
        QVERIFY(rig.waitChecked());
        // Answering No ends the check with no request for /new.html.
        QCOMPARE(rig.server.requests, QList<QByteArray>{"GET / HTTP/1.1"});
        QVERIFY(!rig.check.busy());
    }

    // The automatic check runs a second after a settings load, at most once
    // per calendar day, quietly.
    void automaticOncePerDay_data()
    {
        QTest::addColumn<QByteArray>("lastCheck");
        QTest::addColumn<QByteArray>("automatic");
        QTest::addColumn<bool>("asks");
        QTest::newRow("never checked") << QByteArray() << QByteArray("1") << true;
        QTest::newRow("checked today") << QByteArray("2026-12-12") << QByteArray("1") << false;
        QTest::newRow("yesterday") << QByteArray("2026-12-11") << QByteArray("1") << true;
        // The same day of the month in an earlier month still runs the check, so the whole date is
        // compared.
        QTest::newRow("same day, last month") << QByteArray("2026-11-12") << QByteArray("1") << true;
        QTest::newRow("switched off") << QByteArray() << QByteArray("0") << false;
    }
    void automaticOncePerDay()
    {
        QFETCH(QByteArray, lastCheck);
        QFETCH(QByteArray, automatic);
        QFETCH(bool, asks);
        Rig rig(lastCheck, automatic);
        // The 500 reply makes every row that checks end in Failed, which shows that failures stay
        // quiet.
        rig.server.answers.insert("/", "HTTP/1.1 500 Oops\r\nContent-Length: 0\r\n\r\n");
        rig.clock.advance(UpdateCheck::AutomaticDelayMs);
        if (asks) {
            QVERIFY(rig.waitChecked());
            QCOMPARE(rig.outcome(), UpdateCheck::Outcome::Failed);
        }
        QCOMPARE(rig.server.requests.size(), asks ? 1 : 0);
        QVERIFY(rig.prompts.asked.isEmpty()); // quiet, even when it failed
    }

    void automaticRunsAgainTheNextDay()
    {
        Rig rig;
        rig.server.answers.insert("/", FakeUpdateServer::ok("0.5.1"));
        rig.clock.advance(UpdateCheck::AutomaticDelayMs);
        QVERIFY(rig.waitChecked());
        // Two hours later it is 23:00 on the same day, so no second request is made.
        rig.clock.advance(2 * 60 * 60 * 1000); // still the 12th
        QCOMPARE(rig.server.requests.size(), 1);
        // To midnight exactly: the check must not see its own time-out pass.
        rig.clock.advance(60 * 60 * 1000 - UpdateCheck::AutomaticDelayMs);
        QTRY_COMPARE(rig.checked.size(), 2);
        QCOMPARE(rig.outcome(), UpdateCheck::Outcome::Latest);
        QCOMPARE(rig.server.requests.size(), 2);
        // Last Check now holds the new day.
        QVERIFY(rig.home.settings().contains("\r\nLast Check = 2026-12-13\r\n"));
    }

    void noServerMeansNoTraffic()
    {
        Rig rig;
        // With an empty Update Server no request is sent. Over the automatic delay and checkNow
        // together there is one checked signal in all, reporting Off, and one prompt.
        rig.home.setLine("Update Server", "Update Server = ");
        rig.check.reloadSettings();
        rig.clock.advance(UpdateCheck::AutomaticDelayMs);
        rig.check.checkNow();
        QCOMPARE(rig.checked.size(), 1);
        QCOMPARE(rig.outcome(), UpdateCheck::Outcome::Off);
        QCOMPARE(rig.prompts.asked.size(), 1);
        QVERIFY(rig.server.requests.isEmpty());
    }
};

QTEST_MAIN(TestUpdateCheck)
#include "tst_updatecheck.moc"
