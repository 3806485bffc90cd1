#include "core/Engine.h"
#include "core/VirtualClock.h"
#include "ui/LogViewWidget.h"
#include "ui/LogViewerWindow.h"
#include "ui/MainWindow.h"

#include "TestSupport.h"

#include <QMenuBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

using namespace zentravo;
using namespace zentravo::test;

namespace {

struct Fixture {
    TestHome home;
    VirtualClock clock;
    ScriptedPrompts prompts;
    Engine engine{clock, prompts, home.path()};
    MainWindow window{engine};

    Fixture()
    {
        engine.start();
        clock.advance(1);
    }
};

QStringList tabNames(const QTabWidget* tabs)
{
    QStringList names;
    for (int i = 0; i < tabs->count(); ++i)
        names << tabs->tabText(i);
    return names;
}

} // namespace

class TestMainWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void pagesInOrder()
    {
        Fixture f;
        QCOMPARE(tabNames(f.window.pages()),
                 (QStringList{"Status", "Chat", "Players", "Messages", "Game Settings", "Advanced"}));
        auto* chat = qobject_cast<QTabWidget*>(f.window.pages()->widget(1));
        QVERIFY(chat);
        QCOMPARE(tabNames(chat), (QStringList{"In-Game", "Language Filter", "Settings"}));
        auto* players = qobject_cast<QTabWidget*>(f.window.pages()->widget(2));
        auto* online = qobject_cast<QTableView*>(players->widget(0));
        QVERIFY(online);
        QCOMPARE(online->model()->rowCount(), 17); // slots 1..17 of 18
        QCOMPARE(online->model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Username"));
        auto* messages = qobject_cast<QTabWidget*>(f.window.pages()->widget(3));
        QCOMPARE(tabNames(messages).size(), 5);
    }

    void serverLogShowsLiteralText()
    {
        Fixture f;
        f.engine.log().SMS(QStringLiteral("<b>^1Player</b> & co"), colour::Red);
        auto* view = f.window.pages()->widget(0)->findChild<LogViewWidget*>();
        QVERIFY(view);
        const QString text = view->toPlainText();
        QVERIFY(text.startsWith(u"-Zentravo 0.5.1"));
        QVERIFY(text.contains(u"<b>^1Player</b> & co"));
        QVERIFY(text.contains(u"Zentravo 0.5.1 Initalized"));
    }

    void criticalErrorKeepsStatusPage()
    {
        TestHome broken;
        QByteArray bytes = broken.settings();
        bytes.replace("Console Time = 100\r\n", "");
        broken.setSettings(bytes);
        VirtualClock clock;
        ScriptedPrompts prompts;
        prompts.answers = {PromptAnswer::Ignore};
        Engine engine(clock, prompts, broken.path());
        MainWindow window(engine);
        engine.start();
        clock.advance(1);
        window.pages()->setCurrentIndex(2);
        QCOMPARE(window.pages()->currentIndex(), 0);
        QCOMPARE(prompts.asked.last().title, QStringLiteral("ERROR!"));
        for (QAction* menu : window.menuBar()->actions())
            QCOMPARE(menu->isEnabled(), menu->text() != u"Logs"); // "Update Config" stays reachable
    }

    void clearServerLogAsksFirst_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("cleared");
        QTest::newRow("yes") << int(PromptAnswer::Yes) << true;
        QTest::newRow("no") << int(PromptAnswer::No) << false;
    }
    void clearServerLogAsksFirst()
    {
        QFETCH(int, answer);
        QFETCH(bool, cleared);
        Fixture f;
        const QByteArray file = f.home.serverLog();
        f.prompts.answers = {PromptAnswer(answer)};
        QAction* clear = nullptr;
        for (QAction* a : f.window.findChildren<QAction*>())
            if (a->text() == u"Clear Server Log")
                clear = a;
        QVERIFY(clear);
        clear->trigger();
        QCOMPARE(f.prompts.asked.last().buttons, PromptButtons::YesNo);
        QCOMPARE(f.engine.log().serverView().lines().isEmpty(), cleared);
        QCOMPARE(f.home.serverLog(), file);
    }

    void closingRunsTheOrderlyShutdown()
    {
        Fixture f;
        f.window.show();
        f.window.close();
        QVERIFY(f.window.isVisible()); // the close waits for the engine
        f.clock.advance(1000);
        QVERIFY(!f.window.isVisible());
        QCOMPARE(f.home.serverLog().count("Shutting down..."), 2);
    }

    void logViewerShowsTheTailOfLargeFiles()
    {
        TestHome home;
        const QString path = home.logsPath() + QStringLiteral("/Server.txt");
        QByteArray big;
        for (int i = 0; i < 2000; ++i)
            big += "[date] line " + QByteArray::number(i) + "\r\n";
        writeAll(path, big);
        const QString tail = LogViewerWindow::readTail(path, 200);
        QVERIFY(tail.endsWith(u"line 1999\n"));
        QVERIFY(tail.startsWith(u"[date] line ")); // starts at a whole line
        QVERIFY(tail.size() <= 200);
        QCOMPARE(LogViewerWindow::readTail(home.logsPath() + QStringLiteral("/missing.txt")), QString());
    }
};

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
