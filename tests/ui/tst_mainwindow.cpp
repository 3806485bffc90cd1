/*
 * Drives the main window over an engine started in a test home directory, with a virtual clock and
 * scripted prompt answers, and checks what reaches the widgets, the settings and window files, and
 * the logs. Most tests build a Fixture, which constructs the window before the engine starts. They
 * then feed the engine by emitting transport replies, setting run state or advancing the clock,
 * and read the result through the window's accessors or by finding child widgets and actions by
 * text or object name. Shut-down only completes after a clock advance, so every check of files
 * written at shut-down comes after one. The helpers at the top flatten tab bars, tables and
 * documents into string lists, so a whole screen compares in one QCOMPARE.
 */
#include "engine/Engine.h"
#include "engine/EngineParts.h"
#include "ui/LogViewWidget.h"
#include "ui/LogViewerWindow.h"
#include "ui/MainWindow.h"
#include "ui/OnlinePage.h"
#include "ui/PlayerLogPage.h"
#include "ui/StatusPage.h"
#include "ui/TrayIcon.h"
#include "update/UpdateCheck.h"
#include "link/CommandQueue.h"
#include "engine/LinkHealth.h"
#include "link/RconTransport.h"
#include "players/SlotTable.h"

#include "EngineHome.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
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

struct Fixture : EngineHome {
    // Initialised before the constructor body calls startUp(), so the window already exists when
    // the engine starts.
    MainWindow window{engine};

    explicit Fixture(const QByteArray& settings = shippedSettings()) : EngineHome(settings) { startUp(); }
};

QByteArray with(QByteArray bytes, const QByteArray& from, const QByteArray& to)
{
    // Replaces every occurrence, not only the first, in the copy taken by value. If from is
    // absent, the bytes come back unchanged.
    bytes.replace(from, to);
    return bytes;
}

QAction* menuEntry(const QWidget& window, const QString& text)
{
    // Looks through every QAction below the window, menus and tray included, and returns the first
    // whose text matches exactly, or nullptr. Callers that trigger the result directly depend on
    // the entry existing.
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
    // One entry per fragment, that is, per run of equal character format, plus a "\n" marker after
    // each block. For example, blue bold "Rook: " becomes "Rook: |#0000ff|b", using QColor::name's
    // lower-case form.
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

// A "teamstatus" reply as the transport hands it on.
QStringList reply(const QStringList& players)
{
    // Colour codes are gone by then.
    return QStringList{QStringLiteral("map: mp_nuked"),
                       QStringLiteral("num score ping guid       name            team lastmsg address               qport rate"),
                       QStringLiteral("--- ----- ---- ---------- --------------- ---- ------- --------------------- ----- -----"),
                       QStringLiteral("  0     0    0          0 democlient       0  362150 unknown                 1773  5000")}
        + players;
}

// Every row the online list shows, its visible cells joined by "|".
QStringList shownRows(const QTableView* table)
{
    QStringList rows;
    // Reads through the view's model, so rows come in the order the view shows them after sorting.
    const QAbstractItemModel* model = table->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        QStringList cells;
        // Stops before FirstSeen, so the first-seen column is left out of every row.
        for (int column = OnlineList::Slot; column < OnlineList::FirstSeen; ++column)
            cells << model->index(row, column).data().toString();
        rows << cells.join(u'|');
    }
    return rows;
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
        auto* online = qobject_cast<OnlinePage*>(players->widget(0));
        QVERIFY(online);
        // A fresh start has had no status reply yet, so the list is empty.
        QCOMPARE(online->table()->model()->rowCount(), 0); // no one online, and free slots not asked for
        online->showEmpty()->setChecked(true);
        QCOMPARE(online->table()->model()->rowCount(), 17); // slots 1..17 of 18
        QCOMPARE(online->table()->model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Username"));
        auto* messages = qobject_cast<QTabWidget*>(f.window.pages()->widget(3));
        QCOMPARE(tabNames(messages).size(), 5);
    }

    void serverLogShowsLiteralText()
    {
        Fixture f;
        // Markup and a "^1" colour code in one reported line check that the view escapes the one
        // and interprets the other.
        f.engine.log().report(Severity::Error, QStringLiteral("<b>^1Player</b> & co"));
        auto* view = f.window.pages()->widget(0)->findChild<LogViewWidget*>();
        QVERIFY(view);
        const QString text = view->toPlainText();
        QVERIFY(text.startsWith(u"-Zentravo 0.5.1"));
        QVERIFY(text.contains(u"<b>Player</b> & co")); // markup as text; the colour code as a colour
        QVERIFY(text.contains(u"Zentravo 0.5.1 Initalized"));
    }

    void criticalErrorKeepsStatusPage()
    {
        TestHome broken;
        QByteArray bytes = broken.settings();
        // Dropping the "Console Time" line makes loading the settings fail at start-up; the
        // scripted Ignore answers the resulting error prompt.
        bytes.replace("Console Time = 100\r\n", "");
        broken.setSettings(bytes);
        VirtualClock clock;
        ScriptedPrompts prompts;
        prompts.answers = {PromptAnswer::Ignore};
        Engine engine(clock, prompts, broken.path());
        // The window is built before engine.start(), so it sees the configuration error when
        // start-up runs on the first clock tick.
        MainWindow window(engine);
        engine.start();
        clock.advance(1);
        window.pages()->setCurrentIndex(2);
        // Asking for the Players page while the configuration is broken leaves the Status page in
        // place.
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
        // The file on disk is snapshotted first; clearing must leave it byte for byte unchanged
        // whichever answer is given.
        const QByteArray file = f.home.serverLog();
        f.prompts.answers = {PromptAnswer(answer)};
        QAction* clear = nullptr;
        // The loop does not stop at a match, so the last action with that text wins.
        for (QAction* a : f.window.findChildren<QAction*>())
            if (a->text() == u"Clear Server Log")
                clear = a;
        QVERIFY(clear);
        clear->trigger();
        QCOMPARE(f.prompts.asked.last().buttons, PromptButtons::YesNo);
        // Only a Yes answer empties the server view's lines.
        QCOMPARE(f.engine.log().serverView().lines().isEmpty(), cleared);
        QCOMPARE(f.home.serverLog(), file);
    }

    void closingRunsTheOrderlyShutdown()
    {
        Fixture f;
        f.window.show();
        f.window.close();
        QVERIFY(f.window.isVisible()); // the close waits for the engine
        // A thousand milliseconds of virtual clock lets the shut-down finish, after which the
        // window closes itself.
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
        // The editor spells the key "TimeOut" but the file spells it "Timeout", so the expected
        // file is built by editing the file's spelling.
        QTest::newRow("new timeout") << shipped << "TimeOut = 10" << "TimeOut = 4"
                                     << with(shipped, "Timeout = 10", "Timeout = 4") << "Advanced Settings Saved!";
        QTest::newRow("word for a number") << shipped << "Queue Time = 525" << "Queue Time = fast" << shipped
                                           << "Queue Time must be a whole number, not \"fast\"; nothing was saved.";
        QTest::newRow("value emptied") << shipped << "Status Time = 5" << "Status Time = " << shipped
                                       << "Status Time must be a whole number, not \"\"; nothing was saved.";
        // The value is all digits and is still refused; the file stays as shipped.
        QTest::newRow("status time beyond 16 bits") << shipped << "Status Time = 5" << "Status Time = 40000" << shipped
                                                    << "Status Time must be a whole number, not \"40000\"; nothing was saved.";
        QTest::newRow("timeout zero") << shipped << "TimeOut = 10" << "TimeOut = 0" << shipped
                                      << "Timeout must be at least 1; nothing was saved.";
        QTest::newRow("no database named") << shipped << "DataPath = Data\\playerdb.sqlite" << "DataPath =  " << shipped
                                           << "Datapath must name the player database file; nothing was saved.";
        // The file names this line differently, yet the editor still shows "Status Time = 5" from
        // the loaded values. Saving then reports the missing line instead of adding one.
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
        // The eight lines appear in this order with these spellings. Each row's from must occur
        // here, or the replace below edits nothing.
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
        // Each Save raises exactly one prompt, whether it saves or refuses.
        QCOMPARE(f.prompts.asked.size(), 1);
        QCOMPARE(f.prompts.asked.first().text, message);
        const bool ok = message == u"Advanced Settings Saved!";
        QCOMPARE(f.prompts.asked.first().icon, ok ? PromptIcon::Information : PromptIcon::Error);
        QCOMPARE(f.home.settings(), saved);
        // A refused save does not mark the configuration as broken.
        QVERIFY(!f.engine.state().ConfigError);
        // Saved: the stored values, which are the edit. Refused: the edit stays to be mended.
        QCOMPARE(editor->toPlainText(), QString(shown).replace(from, to));
    }

    void columnWidthsAreRestoredAndSaved()
    {
        const QByteArray stored = "Online Columns = 30;150;x;200;110;40;50;45;130\r\n";
        const QByteArray storedLog = "PL Columns = 30;150;90;110;160;161;70\r\n";
        // Both width lines are empty in the shipped file, so each replacement fills exactly one
        // line.
        const QByteArray settings =
            with(with(shippedSettings(), "Online Columns = \r\n", stored), "PL Columns = \r\n", storedLog);
        Fixture f(settings);
        // Seven different player log widths come back, column 2 first.
        QCOMPARE(f.window.playerLogPage()->columnWidths(),
                 (QStringList{"30", "150", "90", "110", "160", "161", "70"}));
        QHeaderView* header = f.window.onlineTable()->horizontalHeader();
        const int fallback = header->defaultSectionSize();
        QList<int> widths;
        for (int column = OnlineList::Slot; column <= OnlineList::FirstSeen; ++column)
            widths << header->sectionSize(column);
        // The unreadable "x" falls back to the header's default section size; every other stored
        // width is applied as it stands.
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
        // Each entry is a run of text, colour and bold. The braces and the backslash word are
        // characters special to RTF, and the accented name goes beyond ASCII; all of them must
        // come back as plain text.
        chat.append({{{"12:00:00: ", colour::Black, true}, {"Rook: ", colour::Blue, true}, {"gg {no} \\par", colour::Black, false}}});
        chat.append({{{"12:00:05: ", colour::Black, true}, {QString::fromUtf8("Kn\u00f6del: "), colour::Red, true},
                      {"hi", colour::Black, false}}});
        QAction* view = menuEntry(f.window, QStringLiteral("View Chat Log"));
        QVERIFY(view);
        view->trigger();
        LogViewerWindow* viewer = f.window.logViewer(f.engine.log().chatRtfPath());
        QCOMPARE(viewer->windowTitle(), QStringLiteral("Chat.rtf - Log"));
        QCOMPARE(viewer->text(), QString::fromUtf8("12:00:00: Rook: gg {no} \\par\n12:00:05: Kn\u00f6del: hi"));
        QCOMPARE(formattedRuns(viewer->view()->document()),
                 (QStringList{"12:00:00: |#000000|b", "Rook: |#0000ff|b", "gg {no} \\par|#000000|", "\n",
                              "12:00:05: |#000000|b", QString::fromUtf8("Kn\u00f6del: |#ff0000|b"), "hi|#000000|", "\n"}));

        // Each file has its own window, titled by the file.
        menuEntry(f.window, QStringLiteral("View Server Log"))->trigger();
        LogViewerWindow* server = f.window.logViewer(f.engine.log().serverLogPath());
        // Each log path gets its own viewer window, so two paths give two windows.
        QVERIFY(server != viewer);
        QCOMPARE(f.window.logViewers().size(), 2);
        QCOMPARE(server->windowTitle(), QStringLiteral("Server.txt - Log"));
        // The server viewer shows the file read as Latin-1, with CRLF turned into LF.
        QCOMPARE(server->text(), QString::fromLatin1(f.home.serverLog()).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        QCOMPARE(viewer->windowTitle(), QStringLiteral("Chat.rtf - Log"));
    }

    // Panel 1's maximum is 12 while a small-team playlist runs, whatever the slots.
    void statusPanelsAndPage_data()
    {
        QTest::addColumn<QByteArray>("maxClients");
        QTest::addColumn<int>("playlist");
        QTest::addColumn<int>("players");
        QTest::addColumn<int>("admins");
        QTest::addColumn<QStringList>("panels");
        QTest::addColumn<QStringList>("page");
        // With Max Clients at 18 the panels show "/17", the same 17 slots that the online list
        // shows.
        QTest::newRow("ordinary playlist")
            << QByteArray("18") << 1 << 5 << 1
            << QStringList{"5/17 Players", "Current Map: Nuke Town", "Next Map: Default", "Next playlist: Default"}
            << QStringList{"Map: Nuke Town", "Playlist: Softcore Team Deathmatch [18 players] [1]", "Players Online: 5/17",
                           "Admin Online: 1"};
        // Max Clients 19 on this playlist still shows 12 as the maximum.
        QTest::newRow("17 of 12 on a small-team playlist")
            << QByteArray("19") << 41 << 17 << 2
            << QStringList{"17/12 Players", "Current Map: Nuke Town", "Next Map: Default", "Next playlist: Default"}
            << QStringList{"Map: Nuke Town", "Playlist: Hardcore Team Deathmatch [12 players] [41]",
                           "Players Online: 17/12", "Admins Online: 2"};
    }
    void statusPanelsAndPage()
    {
        QFETCH(QByteArray, maxClients);
        QFETCH(int, playlist);
        QFETCH(int, players);
        QFETCH(int, admins);
        QFETCH(QStringList, panels);
        QFETCH(QStringList, page);
        Fixture f(with(shippedSettings(), "Max Clients = 18", "Max Clients = " + maxClients));
        // An empty status reply first marks the link as answered; the counts and playlist are then
        // set by hand, and statusRefresh redraws from them.
        Q_EMIT f.engine.transport().statusReplyComplete(reply({}));
        f.engine.slots().OnlinePlayerCount = players;
        f.engine.slots().OnlineAdminCount = admins;
        f.engine.runState().CurrentPlaylist = playlist;
        Q_EMIT f.engine.statusRefresh();
        QCOMPARE(f.window.panelTexts(), panels);
        QStringList shown = f.window.statusPage()->shownTexts();
        QCOMPARE(shown.mid(1, 4), page);
        // Both link lines take the virtual clock's start time as the connection time.
        QCOMPARE(shown.mid(5, 2), (QStringList{"RCON: connected since 12:00:00", "Log Feed: waiting for a first answer"}));
        // The Online page's count label is the status page's players line with its words swapped.
        QCOMPARE(f.window.onlinePage()->countLabel()->text(),
                 QString(page[2]).replace(QStringLiteral("Players Online"), QStringLiteral("Online Players")));
    }

    // Two player lists go unanswered: the count and the map are no longer
    // shown as current, the list greys, and the first answer brings it all back.
    void silentServerIsShownAsSilent()
    {
        Fixture f;
        Q_EMIT f.engine.transport().statusReplyComplete(
            reply({"  1   200   47    8326146 Rook              1       0 10.20.30.40:524       16783 25000"}));
        f.clock.advance(1000);
        // One player in the reply gives "1/17".
        QCOMPARE(f.window.panelTexts(),
                 (QStringList{"1/17 Players", "Current Map: Nuke Town", "Next Map: Default", "Next playlist: Default"}));

        f.clock.advance(20000); // the start-up's request and its retry time out
        QVERIFY(f.engine.linkHealth().serverSilent());
        const QString since = f.engine.linkHealth().rcon().since.toString(QStringLiteral("HH:mm:ss"));
        QCOMPARE(since, QStringLiteral("12:00:15"));
        QCOMPARE(f.window.panelTexts(), (QStringList{"Server not answering since 12:00:15", "Current Map: unknown",
                                                      "Next Map: Default", "Next playlist: Default"}));
        QList<bool> enabled;
        for (const QLabel* panel : f.window.panels())
            enabled << panel->isEnabled();
        // The player count and current map panels grey out, while the next map and next playlist
        // panels stay enabled.
        QCOMPARE(enabled, (QList<bool>{false, false, true, true}));
        QCOMPARE(f.window.statusPage()->shownTexts().mid(1, 5),
                 (QStringList{"Map: unknown", "Playlist: unknown", "Players Online: unknown", "Admins Online: unknown",
                              "RCON: not answering since 12:00:15"}));
        OnlinePage* online = f.window.onlinePage();
        QVERIFY(!online->silenceLabel()->isHidden());
        QCOMPARE(online->silenceLabel()->text(),
                 QStringLiteral("The server is not answering since 12:00:15: the list below is its last answer"));
        // An unknown count is shown as "?" over the known maximum.
        QCOMPARE(online->countLabel()->text(), QStringLiteral("Online Players: ?/17"));
        const QModelIndex rook = online->table()->model()->index(0, OnlineList::Username);
        QCOMPARE(rook.data().toString(), QStringLiteral("Rook"));
        // The last answer's rows stay, shown in grey.
        QCOMPARE(rook.data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::gray));

        Q_EMIT f.engine.transport().statusReplyComplete(reply({}));
        QVERIFY(online->silenceLabel()->isHidden());
        // An invalid foreground role means the row is back to the view's default colour.
        QVERIFY(!rook.data(Qt::ForegroundRole).isValid());
        QCOMPARE(f.window.panelTexts().first(), QStringLiteral("0/17 Players"));
        QVERIFY(f.window.panels().first()->isEnabled());
        // The reply comes after 1 s plus 20 s of virtual clock, so the connection time is now
        // 12:00:21.
        QCOMPARE(f.window.statusPage()->shownTexts()[5], QStringLiteral("RCON: connected since 12:00:21"));
    }

    // Teams by name, a connecting player as such, free slots only when asked, numbers sorted as numbers.
    void onlineListShowsPlayersInWords()
    {
        Fixture f;
        Q_EMIT f.engine.transport().statusReplyComplete(
            reply({"  1   200   47    8326146 Rook              1       0 10.20.30.40:524       16783 25000",
                   "  3   470  120   69406003 Marauder          2       0 10.20.30.42:3074     -24017 25000",
                   "  4     0 CNCT   11122233 Newcomer          0     850 10.20.30.43:28960      5121 25000",
                   " 12    90    9   41414141 Watcher           3       0 10.20.30.44:1234      -3120 25000"}));
        OnlinePage* online = f.window.onlinePage();
        // Team 1 is shown as Allies, 2 as Axis, 0 as None and 3 as Spectator. A CNCT ping is shown
        // as "connecting", and these players are shown in the Member group.
        QCOMPARE(shownRows(online->table()),
                 (QStringList{"1|Rook|Member|8326146|10.20.30.40|Allies|200|47",
                              "3|Marauder|Member|69406003|10.20.30.42|Axis|470|120",
                              "4|Newcomer|Member|11122233|10.20.30.43|None|0|connecting",
                              "12|Watcher|Member|41414141|10.20.30.44|Spectator|90|9"}));
        online->table()->sortByColumn(OnlineList::Ping, Qt::DescendingOrder);
        // The ping sort is numeric: 120 before 47 before 9, where a text sort would put "9" first.
        // A connecting player sorts above every number.
        QCOMPARE(shownRows(online->table()),
                 (QStringList{"4|Newcomer|Member|11122233|10.20.30.43|None|0|connecting",
                              "3|Marauder|Member|69406003|10.20.30.42|Axis|470|120",
                              "1|Rook|Member|8326146|10.20.30.40|Allies|200|47",
                              "12|Watcher|Member|41414141|10.20.30.44|Spectator|90|9"}));
        online->table()->sortByColumn(OnlineList::Slot, Qt::AscendingOrder);
        online->showEmpty()->setChecked(true);
        const QStringList all = shownRows(online->table());
        QCOMPARE(all.size(), 17);
        // Free slots show only their number, with every other cell empty, and the list reaches 17
        // rows.
        QCOMPARE(all.mid(0, 3), (QStringList{"1|Rook|Member|8326146|10.20.30.40|Allies|200|47", "2|||||||",
                                             "3|Marauder|Member|69406003|10.20.30.42|Axis|470|120"}));
        QCOMPARE(all.last(), QStringLiteral("17|||||||"));
        QVERIFY(!online->table()->wordWrap()); // a first-seen date stays on one line
    }

    // With no stored widths the columns follow what they hold, also once the
    // window is shown and its last column stretched, until the operator sizes one.
    void onlineColumnsFitTheirContents()
    {
        Fixture f;
        f.window.show();
        f.window.resize(1200, 700);
        // Processing events lets the shown window lay out and stretch its last column before the
        // reply arrives.
        QCoreApplication::processEvents(); // laid out: the last column stretched
        Q_EMIT f.engine.transport().statusReplyComplete(
            reply({"  1   200   47 1234567890123 [LONGTAG]Somebody_Else 1 0 123.123.123.123:28960 16783 25000"}));
        f.clock.advance(1000);
        QTableView* table = f.window.onlineTable();
        QHeaderView* header = table->horizontalHeader();
        const QModelIndex row = table->model()->index(0, OnlineList::Slot);
        for (int column = OnlineList::Slot; column < OnlineList::FirstSeen; ++column) {
            const QString text = row.siblingAtColumn(column).data().toString();
            // Each visible column must end up wider than the text it holds, including the long
            // name and GUID.
            QVERIFY2(header->sectionSize(column) > table->fontMetrics().horizontalAdvance(text), qPrintable(text));
        }
        QVERIFY(header->stretchLastSection());
        header->resizeSection(OnlineList::Guid, 40);
        f.clock.advance(2000);
        // Two more seconds of replies and refreshes do not refit a column the operator has sized.
        QCOMPARE(header->sectionSize(OnlineList::Guid), 40);
        // Only the operator's widths are stored.
        QStringList widths;
        for (int column = OnlineList::Slot; column <= OnlineList::FirstSeen; ++column)
            widths << QString::number(header->sectionSize(column));
        const QByteArray before = f.home.settings();
        f.window.requestShutdown();
        f.clock.advance(1000);
        // Once any column is sized by hand, the line holds every width as currently laid out.
        QCOMPARE(f.home.settings(), with(before, "Online Columns = \r\n", "Online Columns = " + widths.join(u';').toLatin1() + "\r\n"));
    }

    void fittedColumnsAreNotStored()
    {
        Fixture f;
        f.window.show();
        QCoreApplication::processEvents();
        f.clock.advance(1000);
        const QByteArray before = f.home.settings();
        f.window.requestShutdown();
        f.clock.advance(1000);
        // With columns only fitted to their contents, the shut-down writes no widths.
        QCOMPARE(f.home.settings(), before); // both width lines left empty
    }

    void trayHidesAndRestoresTheWindow_data()
    {
        QTest::addColumn<bool>("trayAvailable");
        QTest::newRow("with a tray") << true;
        QTest::newRow("no tray: minimised normally") << false;
    }
    void trayHidesAndRestoresTheWindow()
    {
        QFETCH(bool, trayAvailable);
        // The stored setting asks for minimise to tray; setAvailable decides whether a tray
        // exists.
        Fixture f(with(shippedSettings(), "TrayIcon = 0", "TrayIcon = 1"));
        f.window.tray()->setAvailable(trayAvailable);
        f.window.show();
        f.window.setWindowState(Qt::WindowMinimized);
        // With a tray, minimising hides the window and shows the icon. Without one, the window
        // just minimises.
        QCOMPARE(f.window.isVisible(), !trayAvailable);
        QCOMPARE(f.window.isMinimized(), !trayAvailable);
        QCOMPARE(f.window.tray()->isShown(), trayAvailable);
        if (!trayAvailable)
            return;

        QAction* restore = nullptr;
        QAction* exit = nullptr;
        for (QAction* action : f.window.tray()->menu()->actions())
            (action->text() == u"Restore" ? restore : exit) = action;
        QVERIFY(restore && exit);
        restore->trigger();
        QVERIFY(f.window.isVisible());
        QVERIFY(!f.window.isMinimized());
        QVERIFY(!f.window.tray()->isShown());

        f.window.setWindowState(Qt::WindowMinimized);
        QVERIFY(!f.window.isVisible());
        exit->trigger(); // the orderly shut-down, as the Exit menu entry
        QVERIFY(!f.window.tray()->isShown());
        f.clock.advance(1000);
        // The tray's Exit leaves the same two shut-down lines in the log as closing the window
        // does.
        QCOMPARE(f.home.serverLog().count("Shutting down..."), 2);
    }

    // Unchecked: minimising leaves the window on the task bar; the entry stores the choice.
    void minimizeToTrayEntryIsStored()
    {
        Fixture f;
        f.window.tray()->setAvailable(true);
        QAction* entry = menuEntry(f.window, QStringLiteral("Minimize to Tray"));
        QVERIFY(entry && entry->isCheckable() && !entry->isChecked());
        f.window.show();
        f.window.setWindowState(Qt::WindowMinimized);
        // With the entry unchecked, minimising does not hide the window, even though a tray
        // exists.
        QVERIFY(f.window.isVisible());
        QVERIFY(!f.window.tray()->isShown());

        const QByteArray before = f.home.settings();
        entry->trigger();
        QCOMPARE(f.home.settings(), with(before, "TrayIcon = 0", "TrayIcon = 1"));
        f.engine.updateConfig(); // a reload keeps the check mark as stored
        QVERIFY(entry->isChecked());
        entry->trigger();
        // A second click restores the file byte for byte.
        QCOMPARE(f.home.settings(), before);
    }

    // The place and size are written at shut-down and taken by the next run;
    // the Help menu's addresses are in the same file, for the operator to change.
    void windowPlaceIsKept()
    {
        TestHome home;
        // The window file holds a geometry and its own Donate address, and no other addresses.
        writeAll(home.path() + QStringLiteral("/Data/Window.txt"),
                 "[Window]\r\nGeometry = 40;30;900;650\r\nDonate = https://example.org/give\r\n");
        QUrl opened;
        {
            VirtualClock clock;
            ScriptedPrompts prompts;
            Engine engine(clock, prompts, home.path());
            MainWindow window(engine);
            // The opener captures each address instead of opening it, so menu entries can be
            // checked.
            window.setUrlOpener([&](const QUrl& url) { opened = url; });
            engine.start();
            clock.advance(1);
            QCOMPARE(window.geometry(), QRect(40, 30, 900, 650));
            menuEntry(window, QStringLiteral("Donate"))->trigger();
            QCOMPARE(opened, QUrl(QStringLiteral("https://example.org/give")));
            menuEntry(window, QStringLiteral("Beta Information..."))->trigger();
            // The beta address is not in the file, so a built-in one is used; the rewritten file
            // then lists it.
            QCOMPARE(opened, QUrl(QStringLiteral("https://zentravo.org/beta")));
            window.setGeometry(120, 80, 1000, 720);
            window.requestShutdown();
            clock.advance(1000);
        }
        // At shut-down the file is rewritten whole: the new geometry, Maximized, the two built-in
        // addresses, and the Donate line the operator set, in that order.
        QCOMPARE(readAll(home.path() + QStringLiteral("/Data/Window.txt")),
                 QByteArray("[Window]\r\nGeometry = 120;80;1000;720\r\nMaximized = 0\r\n"
                            "Web Site = https://zentravo.org\r\nBeta Information = https://zentravo.org/beta\r\n"
                            "Donate = https://example.org/give\r\n"));
        VirtualClock clock;
        ScriptedPrompts prompts;
        Engine engine(clock, prompts, home.path());
        MainWindow window(engine);
        // The next window takes the stored place at construction, before any engine start.
        QCOMPARE(window.geometry(), QRect(120, 80, 1000, 720));
    }

    void aboutNamesVersionAndLicence()
    {
        Fixture f(with(shippedSettings(), "Server Host Name = ", "Server Host Name = ^2Dust Bowl"));
        menuEntry(f.window, QStringLiteral("About"))->trigger();
        QCOMPARE(f.prompts.asked.last().title, QStringLiteral("About Zentravo"));
        // The host name's colour code appears in the About text as it stands in the file.
        QCOMPARE(f.prompts.asked.last().text,
                 QStringLiteral("Zentravo 0.5.1\nAdministration of Call of Duty: Black Ops dedicated servers.\n\n"
                                "Server: ^2Dust Bowl\nLicence: proprietary, all rights reserved. Web site: https://zentravo.org"));
    }

    void pageShortcuts()
    {
        Fixture f;
        f.window.show();
        QVERIFY(QTest::qWaitForWindowActive(&f.window));
        for (int page : {MainWindow::PlayersPage, MainWindow::AdvancedPage, MainWindow::StatusPage}) {
            // Page index i is bound to Ctrl plus the digit i+1; for example, page 2 is Ctrl+3.
            QTest::keySequence(&f.window, QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_1 + page)));
            QCOMPARE(f.window.pages()->currentIndex(), page);
        }
    }

    // Search wraps at the end; following shows what was added to the file and
    // keeps the end in view; not following leaves the view as it was.
    void logViewerFindsAndFollows()
    {
        Fixture f;
        const QString path = f.home.logsPath() + QStringLiteral("/Kept.txt");
        writeAll(path, "alpha one\r\nbeta\r\nalpha two\r\n");
        LogViewerWindow* viewer = f.window.logViewer(path);
        QCOMPARE(viewer->windowTitle(), QStringLiteral("Kept.txt - Log"));
        viewer->view()->moveCursor(QTextCursor::Start);
        QStringList found;
        for (int i = 0; i < 3; ++i) {
            // The search ignores case. The third search wraps from the last match back to the
            // first block.
            QVERIFY(viewer->findNext(QStringLiteral("ALPHA")));
            const QTextCursor at = viewer->view()->textCursor();
            found << QStringLiteral("%1:%2").arg(at.blockNumber()).arg(at.selectedText());
        }
        QCOMPARE(found, (QStringList{"0:alpha", "2:alpha", "0:alpha"}));
        QVERIFY(!viewer->findNext(QStringLiteral("gamma")));
        // A failed search leaves the cursor where the previous match put it.
        QCOMPARE(viewer->view()->textCursor().blockNumber(), 0); // a miss keeps the place

        QVERIFY(viewer->followBox()->isChecked());
        QByteArray more = "alpha one\r\nbeta\r\nalpha two\r\n";
        for (int i = 0; i < 200; ++i)
            more += "line " + QByteArray::number(i) + "\r\n";
        writeAll(path, more);
        // One follow period is enough for the viewer to reread the grown file and scroll to its
        // end.
        f.clock.advance(LogViewerWindow::FollowMs);
        QVERIFY(viewer->text().endsWith(u"\nline 199\n"));
        QVERIFY(viewer->atEnd());

        viewer->setFollowing(false);
        writeAll(path, more + "later\r\n");
        f.clock.advance(LogViewerWindow::FollowMs * 2);
        // While not following, two periods pass without the appended line appearing.
        QVERIFY(viewer->text().endsWith(u"line 199\n"));
    }

    // The map packs go to the server ahead of waiting lines; the update entries reach the check.
    void serverAndHelpMenusReachTheirParts()
    {
        Fixture f;
        // Stopping the queue keeps every command in it, so the order can be inspected.
        f.engine.queue().stop();
        const int before = f.engine.queue().commands().size();
        menuEntry(f.window, QStringLiteral("Disable Escalation"))->trigger();
        menuEntry(f.window, QStringLiteral("Enable Annihilation"))->trigger();
        QStringList sent;
        for (const QueuedCommand& command : f.engine.queue().commands())
            sent << command.text;
        QCOMPARE(sent.size(), before + 2);
        // Both entries' commands go in front of whatever was already waiting.
        QCOMPARE(sent.mid(0, 2), (QStringList{"playlist_excludeDlc4 0", "playlist_excludeDlc3 1"}));

        UpdateCheck updates(f.clock, f.prompts, f.home.settingsPath());
        f.window.setUpdateCheck(&updates);
        QList<UpdateCheck::Outcome> outcomes;
        connect(&updates, &UpdateCheck::checked, this, [&](UpdateCheck::Outcome outcome) { outcomes << outcome; });
        menuEntry(f.window, QStringLiteral("Check for Updates"))->trigger();
        // Checking by hand with no update server set ends as Off.
        QCOMPARE(outcomes, QList<UpdateCheck::Outcome>{UpdateCheck::Outcome::Off}); // no update server set
        const QByteArray settings = f.home.settings();
        menuEntry(f.window, QStringLiteral("Automatically Check"))->trigger();
        // The entry writes the automatic check choice straight to the settings file.
        QCOMPARE(f.home.settings(), with(settings, "AutoUpdate = 0", "AutoUpdate = 1"));
    }

    void logViewerShowsTheTailOfLargeFiles()
    {
        TestHome home;
        const QString path = home.logsPath() + QStringLiteral("/Server.txt");
        QByteArray big;
        for (int i = 0; i < 2000; ++i)
            big += "[date] line " + QByteArray::number(i) + "\r\n";
        writeAll(path, big);
        // The tail holds at most 200 characters and begins at a whole line, so it ends with the
        // file's last line.
        const QString tail = LogViewerWindow::readTail(path, 200);
        QVERIFY(tail.endsWith(u"line 1999\n"));
        QVERIFY(tail.startsWith(u"[date] line ")); // starts at a whole line
        QVERIFY(tail.size() <= 200);
        // A missing file gives an empty string, here with the default size limit.
        QCOMPARE(LogViewerWindow::readTail(home.logsPath() + QStringLiteral("/missing.txt")), QString());
    }
};

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
