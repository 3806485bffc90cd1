/*
 * Keeps a view's lines, trims them to a limit and counts line texts in a hash so containsText
 * answers without a scan. Every change to lines_ comes with an index call of +1 or -1, keeping
 * texts_ counts equal to the lines held; replace rebuilds the counts whole. DropRepeats trims also
 * remove empty lines and repeats next to each other, with clean_ marking how far that compaction
 * has reached. Signals tell widgets whether lines were appended, dropped from the top or must be
 * redrawn.
 */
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

LogView::LogView(Trim trim, QString banner, Lookup lookup)
    : trim_(trim), banner_(std::move(banner)), lookup_(lookup)
{
}

void LogView::setLimit(int limit, int keep)
{
    limit_ = std::max(0, limit);
    keep_ = std::max(0, keep);
}

void LogView::index(const LogLine& line, int delta)
{
    if (!line.searchable || lookup_ == Lookup::None)
        return;
    const QString text = line.text();
    const auto it = texts_.find(text);
    if (it == texts_.end()) {
        // A negative delta for an uncounted text is ignored, and a count reaching zero removes its
        // key.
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
    // Example: limit 100, keep 100 and 101 lines give first 1, so one oldest line goes; with keep
    // above the count, first is 0.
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
    // Lines up to clean_ were already freed of repeats by an earlier trim:
    // only what arrived since is compared, so a trim of a full, busy view (the
    // server log during a flood of warnings) costs the new lines, not the view.
    for (qsizetype i = 0; i < first; ++i)
        index(lines_[i], -1);
    lines_.remove(0, first);
    // clean_ counted lines before the removal, so it is shifted by first to point at the same
    // line; example: clean_ 90, first 5 gives start 85.
    const qsizetype start = std::max<qsizetype>(0, clean_ - first);
    qsizetype out = start;
    // Seeding previous with the line before start catches a repeat that straddles the old clean
    // boundary.
    QString previous = out > 0 ? lines_[out - 1].text() : QString();
    for (qsizetype i = start; i < lines_.size(); ++i) {
        QString text = lines_[i].text();
        if (text.isEmpty() || (out > 0 && previous == text)) {
            index(lines_[i], -1);
            continue;
        }
        if (out != i)
            lines_[out] = std::move(lines_[i]);
        ++out;
        previous = std::move(text);
    }
    const bool repeatsDropped = out != lines_.size();
    lines_.resize(out);
    clean_ = lines_.size();
    // Dropped repeats can sit anywhere in the view, so only a full reset describes them; otherwise
    // only the top changed.
    if (repeatsDropped)
        Q_EMIT contentReset();
    else if (first > 0)
        Q_EMIT removedFromTop(static_cast<int>(first));
}

void LogView::clear()
{
    lines_.clear();
    texts_.clear();
    clean_ = 0;
    Q_EMIT contentReset();
}

void LogView::replace(QList<LogLine> lines)
{
    lines_ = std::move(lines);
    clean_ = 0;
    reindex();
    trim();
    Q_EMIT contentReset();
}

} // namespace zentravo
