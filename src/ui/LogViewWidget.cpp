#include "ui/LogViewWidget.h"

#include "logs/LogView.h"
#include "ui/ColourText.h"

#include <QFontDatabase>
#include <QScrollBar>
#include <QTextCursor>

#include <optional>

namespace zentravo {

namespace {

// Stored colours are 0xBBGGRR.
QColor toColor(int bgr)
{
    return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

// A console line is "time: text"; a command sent starts its text with "]".
std::optional<QString> commandOf(const LogLine& line)
{
    const QString text = line.text();
    const qsizetype colon = text.indexOf(QStringLiteral(": "));
    const QString rest = colon < 0 ? text : text.mid(colon + 2);
    if (!rest.startsWith(u']'))
        return std::nullopt;
    return rest.mid(1);
}

} // namespace

void insertLogLine(QTextCursor& cursor, const LogLine& line)
{
    for (const LogSegment& segment : line.segments) {
        QTextCharFormat format;
        format.setForeground(toColor(segment.colour));
        format.setFontWeight(segment.bold ? QFont::Bold : QFont::Normal);
        // Replies end their lines with CR LF: one line break each.
        QString text = segment.text;
        text.remove(u'\r');
        insertColouredText(cursor, text, format);
    }
}

LogViewWidget::LogViewWidget(LogView& view, QWidget* parent) : QTextEdit(parent), view_(view)
{
    setReadOnly(true);
    setAcceptRichText(false);
    connect(&view_, &LogView::lineAppended, this, &LogViewWidget::appendLine);
    connect(&view_, &LogView::contentReset, this, &LogViewWidget::rebuild);
    connect(&view_, &LogView::removedFromTop, this, &LogViewWidget::removeTop);
    rebuild();
}

void LogViewWidget::setFixedPitch(bool on)
{
    setFont(on ? QFontDatabase::systemFont(QFontDatabase::FixedFont) : QFont());
}

void LogViewWidget::setStatusPollsHidden(bool hidden)
{
    if (hidden == hidePolls_)
        return;
    hidePolls_ = hidden;
    rebuild();
}

bool LogViewWidget::shows(const LogLine& line)
{
    // The queue waits while a player list is requested, so every line up to
    // the next command belongs to that request's reply.
    if (const auto command = commandOf(line))
        inPoll_ = command->trimmed().compare(u"teamstatus", Qt::CaseInsensitive) == 0;
    return !(hidePolls_ && inPoll_);
}

int LogViewWidget::insertAtEnd(const LogLine& line)
{
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    const int before = document()->blockCount();
    if (shownBlocks_ > 0)
        cursor.insertBlock();
    insertLogLine(cursor, line);
    const int taken = shownBlocks_ > 0 ? document()->blockCount() - before : document()->blockCount();
    shownBlocks_ += taken;
    return taken;
}

void LogViewWidget::appendLine(const LogLine& line)
{
    QScrollBar* bar = verticalScrollBar();
    const bool following = bar->value() >= bar->maximum();
    lineBlocks_.push_back(shows(line) ? insertAtEnd(line) : 0);
    if (following)
        bar->setValue(bar->maximum());
}

// The view dropped its oldest lines: their blocks go, the banner stays on top.
void LogViewWidget::removeTop(int count)
{
    int blocks = 0;
    for (int i = 0; i < count && !lineBlocks_.empty(); ++i) {
        blocks += lineBlocks_.front();
        lineBlocks_.pop_front();
    }
    if (blocks == 0)
        return;
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::Start);
    cursor.movePosition(QTextCursor::NextBlock, QTextCursor::MoveAnchor, bannerBlocks_);
    if (shownBlocks_ - bannerBlocks_ <= blocks) {
        // Everything below the banner goes, the line break before it too.
        if (bannerBlocks_ > 0)
            cursor.movePosition(QTextCursor::PreviousCharacter);
        cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        shownBlocks_ = bannerBlocks_;
    } else {
        cursor.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor, blocks);
        shownBlocks_ -= blocks;
    }
    cursor.removeSelectedText();
}

void LogViewWidget::rebuild()
{
    clear();
    shownBlocks_ = 0;
    inPoll_ = false;
    lineBlocks_.clear();
    bannerBlocks_ = view_.banner().isEmpty() ? 0 : insertAtEnd(LogLine::plain(view_.banner()));
    for (const LogLine& line : view_.lines())
        lineBlocks_.push_back(shows(line) ? insertAtEnd(line) : 0);
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

} // namespace zentravo
