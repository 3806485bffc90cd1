#include "logfeed/LogTail.h"

namespace zentravo {

namespace {

bool sameLine(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Whether a window's cut-off first line is the end of a line read before.
// The piece was cleaned without the byte before it, so a chat mark at its
// very start reads as '?' where the whole line kept the mark.
bool endsWithCut(const QString& line, const QString& piece)
{
    if (piece.size() > line.size())
        return false;
    const QStringView end = QStringView(line).last(piece.size());
    if (end.compare(piece, Qt::CaseInsensitive) == 0)
        return true;
    return !piece.isEmpty() && piece.front() == u'?' && end.front() == QChar(0x15) &&
           end.sliced(1).compare(QStringView(piece).sliced(1), Qt::CaseInsensitive) == 0;
}

// The index after the last place where the mark's lines stand in a row; -1 when nowhere.
qsizetype endOfMark(const QStringList& window, const QStringList& mark)
{
    for (qsizetype end = window.size(); end >= mark.size(); --end) {
        bool match = true;
        for (qsizetype k = 0; k < mark.size() && match; ++k)
            match = sameLine(window[end - mark.size() + k], mark[k]);
        if (match)
            return end;
    }
    return -1;
}

// The mark, or the longest end of it that the window still holds.
qsizetype endOfAnyMark(const QStringList& window, const QStringList& mark)
{
    qsizetype start = endOfMark(window, mark);
    for (qsizetype keep = mark.size() - 1; start < 0 && keep >= 1; --keep)
        start = endOfMark(window, mark.mid(mark.size() - keep));
    return start;
}

} // namespace

LogTail::Step LogTail::take(const LogWindow& window)
{
    // The readable lines with their offsets. A first line that may be cut
    // is left out, unless it is known to start right after the mark.
    const bool firstWhole = !window.startsInsideLog || (window.offsets && markEnd_ >= 0 && window.start == markEnd_);
    QStringList lines;
    QList<qint64> starts;
    QList<qint64> ends;
    lines.reserve(window.lines.size());
    if (window.offsets) {
        starts.reserve(window.lines.size());
        ends.reserve(window.lines.size());
    }
    qsizetype markPiece = -1; // the line that ends where the mark ended
    for (qsizetype i = 0; i < window.lines.size(); ++i) {
        const qint64 end = window.offsets ? window.ends[i] : -1;
        if (window.offsets && end == markEnd_)
            markPiece = i;
        if ((i == 0 && !firstWhole) || window.lines[i].isEmpty())
            continue;
        lines.append(window.lines[i]);
        if (window.offsets) {
            starts.append(i == 0 ? window.start : window.ends[i - 1]);
            ends.append(end);
        }
    }

    Step step;
    if (mark_.isEmpty()) {
        // Nothing seen yet: all of it (the first window is the log's history).
        step.lines = lines;
        remember(lines, ends);
        return step;
    }

    qsizetype from = -1; // index of the first new line
    bool overrun = false;
    if (window.offsets && markEnd_ >= 0) {
        if (window.logSize >= 0 && window.logSize < markEnd_) {
            from = 0; // the log is shorter than what was read: it was started afresh
        } else if (window.start > markEnd_) {
            overrun = true;
        } else if (window.start == markEnd_) {
            from = 0;
        } else if (markPiece >= 0) {
            // The line that ends at the mark's offset must be the mark's last
            // line (only its end when the window cuts it); else the log was
            // rewritten and the line match below decides.
            const QString& text = window.lines[markPiece];
            const bool cut = markPiece == 0 && !firstWhole;
            if (cut ? endsWithCut(mark_.last(), text) : sameLine(text, mark_.last())) {
                from = lines.size();
                for (qsizetype k = 0; k < starts.size(); ++k) {
                    if (starts[k] >= markEnd_) {
                        from = k;
                        break;
                    }
                }
            }
        }
    }
    if (from < 0 && !overrun) {
        const qsizetype end = endOfAnyMark(lines, mark_);
        if (end >= 0)
            from = end;
        else if (window.startsInsideLog)
            overrun = true; // the window is full and the mark is not in it
        else
            from = 0; // the whole log is in the window and the mark is not: a new log
    }

    if (!overrun) {
        step.lines = lines.mid(from);
        catchingUp_ = false;
        remember(lines, ends);
        return step;
    }

    // The log grew past the window since the last download.
    qint64 gap = -1;
    if (window.offsets && markEnd_ >= 0)
        gap = (starts.isEmpty() ? window.start : starts.first()) - markEnd_;
    const qint64 asked = window.requestedBytes > 0 ? window.requestedBytes : MaxTailBytes;
    if (asked < MaxTailBytes) {
        step.handOn = false;
        step.nextTailBytes = std::min(MaxTailBytes, asked * 4);
        if (!catchingUp_) {
            step.report = gap > 0 ? QStringLiteral("The game log grew past the %1-byte download window (%2 bytes unread); "
                                                   "fetching a larger window to catch up")
                                        .arg(asked)
                                        .arg(gap)
                                  : QStringLiteral("The game log grew past the %1-byte download window; fetching a "
                                                   "larger window to catch up")
                                        .arg(asked);
        }
        catchingUp_ = true;
        return step;
    }
    step.lines = lines;
    step.report = gap > 0 ? QStringLiteral("%1 bytes of the game log were missed").arg(gap)
                          : QStringLiteral("Part of the game log was missed: it grew by more than %1 bytes between "
                                           "two downloads")
                                .arg(asked);
    catchingUp_ = false;
    remember(lines, ends);
    return step;
}

QStringList LogTail::newLines(const QStringList& window)
{
    LogWindow lines;
    lines.lines = window;
    return take(lines).lines;
}

void LogTail::remember(const QStringList& lines, const QList<qint64>& ends)
{
    if (lines.isEmpty())
        return;
    mark_ = lines.mid(std::max<qsizetype>(0, lines.size() - MarkLines));
    markEnd_ = ends.isEmpty() ? -1 : ends.last();
}

} // namespace zentravo
