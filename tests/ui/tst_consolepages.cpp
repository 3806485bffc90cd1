// The say line under the chat view and the command line under the console,
// typed into as the operator types: what the queue holds afterwards, in
// order, and what the views show.

#include "engine/Engine.h"
#include "engine/EngineParts.h"
#include "link/CommandQueue.h"
#include "logs/ActivityLog.h"
#include "ui/ConsolePages.h"
#include "ui/LogViewWidget.h"

#include "EngineHome.h"
#include "QueuedLines.h"

#include <QCheckBox>
#include <QFontMetricsF>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace zentravo;
using namespace zentravo::test;

namespace {

struct Fixture : EngineHome {
    QStringList startup; // what the start-up queued

    Fixture()
    {
        startUp();
        engine.parts().config.RulesList = {QStringLiteral("^1No camping"), QStringLiteral("Be nice; or else"),
                                           QString(), QStringLiteral("never sent")};
        startup = queuedLines(engine.queue());
    }
    // Types the text and sends it with Enter, or with the button.
    static void type(QLineEdit* line, QPushButton* button, const QString& text, bool enter)
    {
        line->setFocus();
        QTest::keyClicks(line, text);
        if (enter)
            QTest::keyClick(line, Qt::Key_Return);
        else
            QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(line->text(), QString());
    }
};

} // namespace

class TestConsolePages : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void sayLine_data()
    {
        QTest::addColumn<bool>("enter");
        QTest::newRow("Enter") << true;
        QTest::newRow("Say button") << false;
    }
    // Said after every waiting line, shown in the chat at once, archived;
    // what could end the server command is taken out.
    void sayLine()
    {
        QFETCH(bool, enter);
        Fixture f;
        ChatPage page(f.engine);
        page.show();
        Fixture::type(page.sayLine(), page.sayButton(), QStringLiteral("^2Map \"change\"; soon"), enter);
        QCOMPARE(queuedLines(f.engine.queue()),
                 f.startup + QStringList{"msg say ^2Map change soon (not the program's)"});
        const LogLine said = f.engine.log().chatView().lines().last();
        QCOMPARE(said.segments.size(), 2);
        QCOMPARE(said.segments[0].text, QStringLiteral("Console: "));
        QCOMPARE(said.segments[0].colour, colour::Red);
        QVERIFY(said.segments[0].bold);
        QCOMPARE(said.segments[1].text, QStringLiteral("^2Map change soon"));
        QCOMPARE(said.segments[1].colour, colour::Black);
        QVERIFY(!said.segments[1].bold);
        const QString shown = page.view()->toPlainText();
        QVERIFY2(shown.endsWith(QStringLiteral("Console: Map change soon")), qPrintable(shown));
        QVERIFY(readAll(f.engine.log().chatArchivePath()).endsWith("Console: ^2Map change soon\r\n"));
    }

    void emptySayLineSendsNothing()
    {
        Fixture f;
        ChatPage page(f.engine);
        Fixture::type(page.sayLine(), page.sayButton(), QStringLiteral("  ;\""), true);
        QCOMPARE(queuedLines(f.engine.queue()), f.startup);
    }

    void commandLine_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("front");
        QTest::addColumn<QStringList>("back");
        QTest::newRow("a command goes first") << QStringLiteral("g_gametype \"tdm\"")
                                              << QStringList{"other g_gametype \"tdm\" (not the program's)"}
                                              << QStringList{};
        QTest::newRow("one command per line") << QStringLiteral("map_restart; quit")
                                              << QStringList{"other map_restart quit (not the program's)"}
                                              << QStringList{};
        // The rules up to the first empty line, publicly, after what waits.
        QTest::newRow("rules in any case") << QStringLiteral("RuLeS") << QStringList{}
                                           << QStringList{"other say ^1No camping", "other say Be nice or else"};
        QTest::newRow("blank") << QStringLiteral("   ") << QStringList{} << QStringList{};
    }
    void commandLine()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, front);
        QFETCH(QStringList, back);
        Fixture f;
        ConsolePage page(f.engine);
        page.show();
        Fixture::type(page.commandLine(), page.sendButton(), typed, true);
        QCOMPARE(queuedLines(f.engine.queue()), front + f.startup + back);
    }

    // Up and Down walk through the commands sent, back to an empty line.
    void commandHistory()
    {
        Fixture f;
        ConsolePage page(f.engine);
        QLineEdit* line = page.commandLine();
        Fixture::type(line, page.sendButton(), QStringLiteral("status"), true);
        Fixture::type(line, page.sendButton(), QStringLiteral("fast_restart"), true);
        QStringList seen;
        for (const Qt::Key key : {Qt::Key_Up, Qt::Key_Up, Qt::Key_Up, Qt::Key_Down, Qt::Key_Down}) {
            QTest::keyClick(line, key);
            seen << line->text();
        }
        QCOMPARE(seen, (QStringList{"fast_restart", "status", "status", "fast_restart", ""}));
    }

    void consoleIsFixedWidth()
    {
        Fixture f;
        ConsolePage page(f.engine);
        // Measured rather than asked: fontconfig leaves the spacing of some
        // monospaced families (Noto Sans Mono) unset, so Qt calls them
        // proportional although every glyph has the same advance.
        const QFontMetricsF metrics(page.view()->font());
        const qreal cell = metrics.horizontalAdvance(u'0');
        for (const QChar c : QStringLiteral("il.: WM_|"))
            QCOMPARE(metrics.horizontalAdvance(c), cell);
    }
};

QTEST_MAIN(TestConsolePages)
#include "tst_consolepages.moc"
