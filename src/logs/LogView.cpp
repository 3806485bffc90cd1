#include "logs/LogView.h"

namespace zentravo {

QString LogLine::text() const
{
    if (segments.size() == 1)
        return segments.first().text;
    qsizetype size = 0;
    for (const LogSegment& s : segments)
        size += s.text.size();
    QString all;
    all.reserve(size);
    for (const LogSegment& s : segments)
        all += s.text;
    return all;
}

LogView::LogView(Trim trim, QString banner) : trim_(trim), banner_(std::move(banner)) {}

void LogView::setLimit(int limit, int keep)
{
    limit_ = std::max(0, limit);
    keep_ = std::max(0, keep);
}

void LogView::index(const LogLine& line, int delta)
{
    if (!line.searchable)
        return;
    const QString text = line.text();
    const auto it = texts_.find(text);
    if (it == texts_.end()) {
        if (delta > 0)
            texts_.insert(text, delta);
    } else if ((*it += delta) <= 0) {
        texts_.erase(it);
    }
}

void LogView::reindex()
{
    texts_.clear();
    for (const LogLine& line : std::as_const(lines_))
        index(line, 1);
}

void LogView::append(const LogLine& line)
{
    lines_.append(line);
    index(line, 1);
    Q_EMIT lineAppended(line);
}

void LogView::trim()
{
    if (lines_.size() <= limit_)
        return;
    const qsizetype first = std::max<qsizetype>(0, lines_.size() - keep_);
    if (trim_ == Trim::OldestFirst) {
        if (first == 0)
            return;
        for (qsizetype i = 0; i < first; ++i)
            index(lines_[i], -1);
        lines_.remove(0, first);
        Q_EMIT removedFromTop(static_cast<int>(first));
        return;
    }
    // The index loses what is dropped; rebuilding it whole on every trim of a
    // full, busy view (the server log during a flood of warnings) was the
    // cost of each report.
    for (qsizetype i = 0; i < first; ++i)
        index(lines_[i], -1);
    QList<LogLine> kept;
    kept.reserve(lines_.size() - first);
    QString previous;
    for (qsizetype i = first; i < lines_.size(); ++i) {
        QString text = lines_[i].text();
        if (text.isEmpty() || (!kept.isEmpty() && previous == text)) {
            index(lines_[i], -1);
            continue;
        }
        kept.append(lines_[i]);
        previous = std::move(text);
    }
    lines_ = std::move(kept);
    Q_EMIT contentReset();
}

void LogView::clear()
{
    lines_.clear();
    texts_.clear();
    Q_EMIT contentReset();
}

void LogView::replace(QList<LogLine> lines)
{
    lines_ = std::move(lines);
    reindex();
    trim();
    Q_EMIT contentReset();
}

} // namespace zentravo
