#include "engine/Engine.h"
#include "engine/EngineParts.h"
#include "VirtualClock.h"
#include "ui/LogViewWidget.h"
#include "ui/LogViewerWindow.h"
#include "ui/MainWindow.h"

#include "TestSupport.h"

#include <QHeaderView>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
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

    explicit Fixture(const QByteArray& settings = shippedSettings()) : home(settings)
    {
        engine.start();
        clock.advance(1);
    }
};

QByteArray with(QByteArray bytes, const QByteArray& from, const QByteArray& to)
{
    bytes.replace(from, to);
    return bytes;
}

QAction* menuEntry(const QWidget& window, const QString& text)
{
    for (QAction* action : window.findChildren<QAction*>()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

// Each run of equal formatting: "text|#rrggbb|b" (bold) or "text|#rrggbb|".
QStringList formattedRuns(const QTextDocument* document)
{
    QStringList runs;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            runs << fragment.text() + u'|' + format.foreground().color().name() + u'|'
                        + (format.fontWeight() == QFont::Bold ? QStringLiteral("b") : QString());
        }
        runs << QStringLiteral("\n");
    }
    return runs;
}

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
        f.engine.log().report(Severity::Error, QStringLiteral("<b>^1Player</b> & co"));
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

    // The page shows what was loaded, and saves only what the next load accepts.
    void advancedPageShowsAndSavesTheStoredValues_data()
    {
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<QString>("from"); // an edit of the editor's text
        QTest::addColumn<QString>("to");
        QTest::addColumn<QByteArray>("saved"); // the whole file afterwards
        QTest::addColumn<QString>("message");
        const QByteArray shipped = shippedSettings();
        QTest::newRow("new timeout") << shipped << "TimeOut = 10" << "TimeOut = 4"
                                     << with(shipped, "Timeout = 10", "Timeout = 4") << "Advanced Settings Saved!";
        QTest::newRow("word for a number") << shipped << "Queue Time = 525" << "Queue Time = fast" << shipped
                                           << "Queue Time must be a whole number, not \"fast\"; nothing was saved.";
        QTest::newRow("value emptied") << shipped << "Status Time = 5" << "Status Time = " << shipped
                                       << "Status Time must be a whole number, not \"\"; nothing was saved.";
        QTest::newRow("status time beyond 16 bits") << shipped << "Status Time = 5" << "Status Time = 40000" << shipped
                                                    << "Status Time must be a whole number, not \"40000\"; nothing was saved.";
        QTest::newRow("timeout zero") << shipped << "TimeOut = 10" << "TimeOut = 0" << shipped
                                      << "Timeout must be at least 1; nothing was saved.";
        QTest::newRow("no database named") << shipped << "DataPath = Data\\playerdb.sqlite" << "DataPath =  " << shipped
                                           << "Datapath must name the player database file; nothing was saved.";
        const QByteArray otherKey = with(shipped, "Status Time = 5", "Poll Time = 5");
        QTest::newRow("file spells a key differently") << otherKey << "Status Time = 5" << "Status Time = 6" << otherKey
                                                       << "Status Time could not be saved: the [Advanced] section has no "
                                                          "\"Status Time\" line.";
    }
    void advancedPageShowsAndSavesTheStoredValues()
    {
        QFETCH(QByteArray, settings);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QByteArray, saved);
        QFETCH(QString, message);
        Fixture f(settings);
        f.window.pages()->setCurrentIndex(MainWindow::AdvancedPage);
        auto* editor = f.window.findChild<QPlainTextEdit*>(QStringLiteral("advancedEditor"));
        QVERIFY(editor);
        const QString shown = QStringLiteral("Queue Time = 525\nChat Time = 1000\nServer Time = 100\nStart Message = 1\n"
                                             "Console Time = 100\nTimeOut = 10\nDataPath = Data\\playerdb.sqlite\n"
                                             "Status Time = 5");
        QCOMPARE(editor->toPlainText(), shown);

        editor->setPlainText(editor->toPlainText().replace(from, to));
        QPushButton* save = nullptr;
        for (QPushButton* button : f.window.findChildren<QPushButton*>())
            if (button->text() == u"Save")
                save = button;
        QVERIFY(save);
        f.prompts.asked.clear();
        QTest::mouseClick(save, Qt::LeftButton);
        QCOMPARE(f.prompts.asked.size(), 1);
        QCOMPARE(f.prompts.asked.first().text, message);
        const bool ok = message == u"Advanced Settings Saved!";
        QCOMPARE(f.prompts.asked.first().icon, ok ? PromptIcon::Information : PromptIcon::Error);
        QCOMPARE(f.home.settings(), saved);
        QVERIFY(!f.engine.state().ConfigError);
        // Saved: the stored values, which are the edit. Refused: the edit stays to be mended.
        QCOMPARE(editor->toPlainText(), QString(shown).replace(from, to));
    }

    void onlineColumnWidthsAreRestoredAndSaved()
    {
        const QByteArray stored = "Online Columns = 30;150;x;200;110;40;50;45;130\r\n";
        const QByteArray settings = with(shippedSettings(), "Online Columns = \r\n", stored);
        Fixture f(settings);
        QHeaderView* header = f.window.onlineTable()->horizontalHeader();
        const int fallback = header->defaultSectionSize();
        QList<int> widths;
        for (int column = OnlineList::Slot; column <= OnlineList::FirstSeen; ++column)
            widths << header->sectionSize(column);
        QCOMPARE(widths, (QList<int>{30, 150, fallback, 200, 110, 40, 50, 45, 130}));

        header->resizeSection(OnlineList::Ping, 77);
        f.window.requestShutdown();
        f.clock.advance(1000);
        QCOMPARE(f.home.settings(),
                 with(settings, stored, "Online Columns = 30;150;" + QByteArray::number(fallback) + ";200;110;40;50;77;130\r\n"));
    }

    void chatLogIsShownFormatted()
    {
        Fixture f;
        LogView& chat = f.engine.log().chatView();
        chat.append({{{"12:00:00: ", colour::Black, true}, {"Rook: ", colour::Blue, true}, {"gg {no} \\par", colour::Black, false}}});
        chat.append({{{"12:00:05: ", colour::Black, true}, {QString::fromUtf8("Kn\u00f6del: "), colour::Red, true},
                      {"hi", colour::Black, false}}});
        QAction* view = menuEntry(f.window, QStringLiteral("View Chat Log"));
        QVERIFY(view);
        view->trigger();
        LogViewerWindow* viewer = f.window.logViewer();
        QCOMPARE(viewer->windowTitle(), QStringLiteral("Log - Chat.rtf"));
        QCOMPARE(viewer->text(), QString::fromUtf8("12:00:00: Rook: gg {no} \\par\n12:00:05: Kn\u00f6del: hi"));
        QCOMPARE(formattedRuns(viewer->view()->document()),
                 (QStringList{"12:00:00: |#000000|b", "Rook: |#0000ff|b", "gg {no} \\par|#000000|", "\n",
                              "12:00:05: |#000000|b", QString::fromUtf8("Kn\u00f6del: |#ff0000|b"), "hi|#000000|", "\n"}));

        menuEntry(f.window, QStringLiteral("View Server Log"))->trigger();
        QCOMPARE(viewer->windowTitle(), QStringLiteral("Log - Server.txt"));
        QCOMPARE(viewer->text(), QString::fromLatin1(f.home.serverLog()).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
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
