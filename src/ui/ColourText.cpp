/*
 * Splits text at the game's caret-digit colour codes into runs, then shows those runs in three
 * ways: as plain text, as coloured text inserted at a text cursor, or painted in list cells by the
 * delegate. colourRuns is the one parser the others build on, so every view drops the codes the
 * same way. A run's code is mapped to a screen colour by gameColour, which falls back to the
 * caller's base colour.
 */
#include "ui/ColourText.h"

#include <QApplication>
#include <QPainter>
#include <QTextCharFormat>
#include <QTextCursor>

namespace zentravo {

QList<ColourRun> colourRuns(const QString& text)
{
    QList<ColourRun> runs;
    ColourRun current;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // isDigit also accepts non-ASCII digits, and the upper bound keeps only '0' to '9'. A
        // trailing '^', or '^' before a non-digit, stays as text. For example, "a^1b^xc" gives
        // {"a", -1} and {"b^xc", 1}.
        if (text[i] == u'^' && i + 1 < text.size() && text[i + 1].isDigit() && text[i + 1].unicode() <= u'9') {
            // Empty runs are dropped, so "^1^2ab" yields one run, "ab" with code 2.
            if (!current.text.isEmpty())
                runs.append(current);
            current = {QString(), text[i + 1].unicode() - u'0'};
            ++i;
            continue;
        }
        current.text += text[i];
    }
    if (!current.text.isEmpty())
        runs.append(current);
    return runs;
}

QString withoutColourCodes(const QString& text)
{
    QString plain;
    for (const ColourRun& run : colourRuns(text))
        plain += run.text;
    return plain;
}

QColor gameColour(int code, const QColor& base)
{
    // Darker than in game where the game's colour would vanish on white.
    switch (code) {
    // Codes 7, 8 and any code not listed fall to the default case and return the base colour.
    case 0:
        return QColor(0, 0, 0);
    case 1:
        return QColor(224, 0, 0);
    case 2:
        return QColor(0, 160, 0);
    case 3:
        return QColor(200, 160, 0);
    case 4:
        return QColor(0, 0, 224);
    case 5:
        return QColor(0, 160, 192);
    case 6:
        return QColor(208, 0, 208);
    case 9:
        return QColor(128, 128, 128);
    default:
        return base;
    }
}

void insertColouredText(QTextCursor& cursor, const QString& text, const QTextCharFormat& base)
{
    const QColor baseColour = base.foreground().color();
    for (const ColourRun& run : colourRuns(text)) {
        QTextCharFormat format = base;
        // Text before the first code (code -1) keeps the base format unchanged.
        if (run.code >= 0)
            format.setForeground(gameColour(run.code, baseColour));
        cursor.insertText(run.text, format);
    }
}

void ColourTextDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    const QString text = item.text;
    item.text.clear(); // the frame, background and selection without the text
    const QWidget* widget = item.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &item, painter, widget);

    const bool selected = item.state & QStyle::State_Selected;
    const QColor base = item.palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
    // A row coloured by its list (greyed while the server is silent) or selected keeps one colour.
    const bool plain = selected || index.data(Qt::ForegroundRole).isValid();
    QRect area = style->subElementRect(QStyle::SE_ItemViewItemText, &item, widget);
    // The text is inset by the focus frame's margin plus one pixel on each side.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    area.adjust(margin, 0, -margin, 0);
    painter->save();
    painter->setFont(item.font);
    painter->setClipRect(area);
    int x = area.left();
    for (const ColourRun& run : colourRuns(text)) {
        painter->setPen(run.code >= 0 && !plain ? gameColour(run.code, base) : base);
        // Each run gets the width left up to the area's right edge; the clip rectangle cuts off
        // anything past it.
        const QRect box(x, area.top(), area.right() - x + 1, area.height());
        painter->drawText(box, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, run.text);
        // The next run starts after this run's measured width, and drawing stops once x passes the
        // right edge.
        x += item.fontMetrics.horizontalAdvance(run.text);
        if (x > area.right())
            break;
    }
    painter->restore();
}

QSize ColourTextDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    // Measuring without the codes keeps the "^n" characters from widening the cell.
    item.text = withoutColourCodes(item.text); // sized to what is shown
    const QWidget* widget = item.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    return style->sizeFromContents(QStyle::CT_ItemViewItem, &item, QSize(), widget);
}

} // namespace zentravo
