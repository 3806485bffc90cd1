#include "ui/LogViewWidget.h"

#include "logs/LogView.h"

#include <QScrollBar>
#include <QTextCursor>

namespace zentravo {

namespace {

// Stored colours are 0xBBGGRR.
QColor toColor(int bgr)
{
    return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

} // namespace

void insertLogLine(QTextCursor& cursor, const LogLine& line)
{
    for (const LogSegment& segment : line.segments) {
        QTextCharFormat format;
        format.setForeground(toColor(segment.colour));
        format.setFontWeight(segment.bold ? QFont::Bold : QFont::Normal);
        cursor.insertText(segment.text, format);
    }
}

LogViewWidget::LogViewWidget(LogView& view, QWidget* parent) : QTextEdit(parent), view_(view)
{
    setReadOnly(true);
    setAcceptRichText(false);
    connect(&view_, &LogView::lineAppended, this, &LogViewWidget::appendLine);
    connect(&view_, &LogView::contentReset, this, &LogViewWidget::rebuild);
    connect(&view_, &LogView::removedFromTop, this, [this](int count) {
        QTextCursor cursor(document());
        cursor.movePosition(QTextCursor::Start);
        // The banner, when there is one, stays on top.
        if (!view_.banner().isEmpty())
            cursor.movePosition(QTextCursor::NextBlock);
        cursor.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor, count);
        cursor.removeSelectedText();
    });
    rebuild();
}

void LogViewWidget::appendLine(const LogLine& line)
{
    // A trim drops lines from the top; the model says so with a reset.
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    if (!document()->isEmpty())
        cursor.insertBlock();
    insertLogLine(cursor, line);
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

void LogViewWidget::rebuild()
{
    clear();
    if (!view_.banner().isEmpty())
        appendLine(LogLine::plain(view_.banner()));
    for (const LogLine& line : view_.lines())
        appendLine(line);
}

} // namespace zentravo
