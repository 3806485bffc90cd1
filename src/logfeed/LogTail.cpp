#include "logfeed/LogTail.h"

namespace zentravo {

namespace {

bool sameLine(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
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

} // namespace

QStringList LogTail::newLines(const QStringList& window)
{
    QStringList fresh;
    if (mark_.isEmpty()) {
        fresh = window; // the first window: the log's history
    } else {
        qsizetype start = endOfMark(window, mark_);
        // A shorter mark when the window no longer holds all of it.
        for (qsizetype keep = mark_.size() - 1; start < 0 && keep >= 1; --keep)
            start = endOfMark(window, mark_.mid(mark_.size() - keep));
        // Not found: the log was restarted or grew past the window; all is new.
        fresh = start < 0 ? window : window.mid(start);
    }
    if (!window.isEmpty())
        mark_ = window.mid(std::max<qsizetype>(0, window.size() - MarkLines));
    return fresh;
}

} // namespace zentravo
