// The game's colour codes shown as colours in the log views and the lists,
// and the log view widget keeping in step with its view.

#include "logs/LogView.h"
#include "ui/ColourText.h"
#include "ui/LogViewWidget.h"

#include <QImage>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

using namespace zentravo;

namespace {

// The document as "text{#rrggbb}" runs per block, blocks joined by " | ".
QString runsOf(const QTextDocument* document)
{
    QStringList blocks;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        QString shown;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            shown += fragment.text() + QStringLiteral("{%1}").arg(fragment.charFormat().foreground().color().name());
        }
        blocks << shown;
    }
    return blocks.join(QStringLiteral(" | "));
}

LogLine consoleLine(const QString& text)
{
    return LogLine::plain(QStringLiteral("12:00:00: ") + text);
}

} // namespace

class TestColourText : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void codesSplitTheText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("runs");
        QTest::newRow("none") << QStringLiteral("plain") << QStringLiteral("plain");
        QTest::newRow("leading and inner") << QStringLiteral("^1Red^2Green") << QStringLiteral("1:Red 2:Green");
        QTest::newRow("text before the first code") << QStringLiteral("a^9b") << QStringLiteral("a 9:b");
        QTest::newRow("codes in a row") << QStringLiteral("^1^3x") << QStringLiteral("3:x");
        QTest::newRow("caret without digit") << QStringLiteral("^a ^") << QStringLiteral("^a ^");
        QTest::newRow("caret before a code") << QStringLiteral("^^5x") << QStringLiteral("^ 5:x");
        QTest::newRow("a letter that looks like a digit") << QStringLiteral("^\u0663x") << QStringLiteral("^\u0663x");
    }
    void codesSplitTheText()
    {
        QFETCH(QString, text);
        QFETCH(QString, runs);
        QStringList shown;
        for (const ColourRun& run : colourRuns(text))
            shown << (run.code < 0 ? run.text : QStringLiteral("%1:%2").arg(run.code).arg(run.text));
        QCOMPARE(shown.join(u' '), runs);
        QCOMPARE(withoutColourCodes(text), QString(shown.join(QString())).remove(QRegularExpression(QStringLiteral("\\d:"))));
    }

    // A chat line: the name in its colours over the segment's own colour,
    // the message in black and its codes as colours; no "^N" left.
    void viewShowsCodesAsColours()
    {
        LogView view(LogView::Trim::OldestFirst);
        LogViewWidget widget(view);
        LogLine line;
        line.segments.append({QStringLiteral("^1Vi^7per: "), colour::Blue, true});
        line.segments.append({QStringLiteral("gg ^2wp"), colour::Black, false});
        view.append(line);
        QCOMPARE(runsOf(widget.document()), QStringLiteral("Vi{#e00000}per: {#0000ff}gg {#000000}wp{#00a000}"));
    }

    // Lines of several text lines (console replies end theirs with CR LF)
    // and a trim from the top: the widget drops exactly the view's lines.
    void trimKeepsWidgetInStep_data()
    {
        QTest::addColumn<QString>("banner");
        QTest::newRow("no banner") << QString();
        QTest::newRow("banner") << QStringLiteral("-Server Log-");
    }
    void trimKeepsWidgetInStep()
    {
        QFETCH(QString, banner);
        LogView view(LogView::Trim::OldestFirst, banner);
        view.setLimit(2);
        LogViewWidget widget(view);
        view.append(consoleLine(QStringLiteral("print\r\nmap: mp_nuked\r\n")));
        view.append(consoleLine(QStringLiteral("]say hi")));
        view.append(consoleLine(QStringLiteral("Command Executed\r\nsecond")));
        view.trim();
        const QString kept = QStringLiteral("12:00:00: ]say hi\n12:00:00: Command Executed\nsecond");
        QCOMPARE(widget.toPlainText(), banner.isEmpty() ? kept : banner + u'\n' + kept);
        view.append(consoleLine(QStringLiteral("a")));
        view.append(consoleLine(QStringLiteral("b")));
        view.trim();
        const QString last = QStringLiteral("12:00:00: a\n12:00:00: b");
        QCOMPARE(widget.toPlainText(), banner.isEmpty() ? last : banner + u'\n' + last);
    }

    // The player-list requests and their replies, up to the next command,
    // leave the console when asked, as they come and when shown again.
    void statusPollsHidden()
    {
        LogView view(LogView::Trim::OldestFirst);
        view.setLimit(100);
        LogViewWidget widget(view);
        view.append(consoleLine(QStringLiteral("]say hi")));
        view.append(consoleLine(QStringLiteral("]teamstatus")));
        widget.setStatusPollsHidden(true);
        view.append(consoleLine(QStringLiteral("map: mp_nuked\r\nnum score")));
        view.append(consoleLine(QStringLiteral("]clientkick 3")));
        view.append(consoleLine(QStringLiteral("Command Executed")));
        const QString withoutPolls = QStringLiteral("12:00:00: ]say hi\n12:00:00: ]clientkick 3\n12:00:00: Command Executed");
        QCOMPARE(widget.toPlainText(), withoutPolls);
        view.setLimit(3);
        view.trim(); // drops the say line and the request: only one shown line goes
        QCOMPARE(widget.toPlainText(), QStringLiteral("12:00:00: ]clientkick 3\n12:00:00: Command Executed"));
        widget.setStatusPollsHidden(false);
        QCOMPARE(widget.toPlainText(),
                 QStringLiteral("12:00:00: map: mp_nuked\nnum score\n12:00:00: ]clientkick 3\n12:00:00: Command Executed"));
    }

    // The list delegate paints a name's colours, and sizes the cell to the text without codes.
    void listCellPaintsColours_data()
    {
        QTest::addColumn<bool>("greyed");
        QTest::newRow("game colours") << false;
        QTest::newRow("row greyed by its list") << true;
    }
    void listCellPaintsColours()
    {
        QFETCH(bool, greyed);
        QStandardItemModel model(1, 1);
        model.setItem(0, 0, new QStandardItem(QStringLiteral("^1WWWWWW^2WWWWWW")));
        if (greyed)
            model.setData(model.index(0, 0), QColor(Qt::gray), Qt::ForegroundRole);
        QTableView table;
        table.setModel(&model);
        table.setItemDelegateForColumn(0, new ColourTextDelegate(&table));
        table.setColumnWidth(0, 300);
        table.resize(400, 100);
        table.show();
        QVERIFY(QTest::qWaitForWindowExposed(&table));
        table.clearSelection();
        const QImage shot = table.viewport()->grab().toImage();
        const QRect cell = table.visualRect(model.index(0, 0));
        bool red = false, green = false;
        for (int y = cell.top(); y <= cell.bottom(); ++y) {
            for (int x = cell.left(); x <= cell.right(); ++x) {
                const QColor c = shot.pixelColor(x, y);
                red |= c.red() > 150 && c.green() < 80 && c.blue() < 80;
                green |= c.green() > 100 && c.red() < 80 && c.blue() < 80;
            }
        }
        QCOMPARE(red, !greyed);
        QCOMPARE(green, !greyed);
        const QFontMetrics metrics(table.font());
        const int width = table.itemDelegateForColumn(0)->sizeHint(QStyleOptionViewItem(), model.index(0, 0)).width();
        QVERIFY(width < metrics.horizontalAdvance(QStringLiteral("^1WWWWWW^2WWWWWW")));
        QVERIFY(width >= metrics.horizontalAdvance(QStringLiteral("WWWWWWWWWWWW")));
    }
};

QTEST_MAIN(TestColourText)
#include "tst_colourtext.moc"
