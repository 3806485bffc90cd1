#include "logs/LogView.h"

namespace zentravo {

QString LogLine::text() const
{
    QString all;
    for (const LogSegment& s : segments)
        all += s.text;
    return all;
}

LogView::LogView(Trim trim, QString banner) : trim_(trim), banner_(std::move(banner)) {}

void LogView::setLimit(int limit)
{
    limit_ = std::max(0, limit);
}

void LogView::append(const LogLine& line)
{
    lines_.append(line);
    Q_EMIT lineAppended(line);
}

void LogView::trim()
{
    if (lines_.size() <= limit_)
        return;
    QList<LogLine> kept;
    const qsizetype first = lines_.size() - limit_;
    if (trim_ == Trim::OldestFirst) {
        lines_.remove(0, first);
        Q_EMIT removedFromTop(static_cast<int>(first));
        return;
    }
    {
        for (qsizetype i = first; i < lines_.size(); ++i) {
            const QString text = lines_[i].text();
            if (text.isEmpty() || (!kept.isEmpty() && kept.last().text() == text))
                continue;
            kept.append(lines_[i]);
        }
    }
    lines_ = std::move(kept);
    Q_EMIT contentReset();
}

void LogView::clear()
{
    lines_.clear();
    Q_EMIT contentReset();
}

void LogView::replace(QList<LogLine> lines)
{
    lines_ = std::move(lines);
    trim();
    Q_EMIT contentReset();
}

} // namespace zentravo
