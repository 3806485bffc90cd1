/*
 * Holds reason entries of the form "word|reason" and rewrites outgoing command lines with them.
 * setList stores the entries and rebuilds the parallel word list. expand scans each command line
 * for those words, and choices gives the reason texts to pick from.
 */
#include "link/Reasons.h"

namespace zentravo {

void Reasons::setList(const QStringList& entries)
{
    list_ = entries;
    rebuildWords();
}

// words_ is kept index-aligned with list_, so words_[i] belongs to list_[i]; an entry without a
// bar gets an empty word.
void Reasons::rebuildWords()
{
    if (list_.isEmpty())
        return;
    words_ = QStringList(list_.size(), QString());
    for (qsizetype i = 0; i < list_.size(); ++i) {
        const QString& entry = list_[i];
        if (entry.isEmpty())
            break; // words after the first empty entry stay empty
        const qsizetype bar = entry.indexOf(u'|');
        words_[i] = bar < 0 ? QString() : entry.left(bar);
    }
}

// An entry without a bar is shown whole.
QStringList Reasons::choices() const
{
    QStringList shown;
    for (const QString& entry : list_) {
        const qsizetype bar = entry.indexOf(u'|');
        shown << (bar < 0 ? entry : entry.mid(bar + 1));
    }
    return shown;
}

// Example: entry "camp|Camping" and "clientkick 3 camp" match at 13. The line becomes "clientkick
// 3 camp ", its tail upper-cases to "CAMP ", is replaced and trimmed to "Camping", and the result
// is "clientkick 3 Camping". Later words are then searched in the rewritten line.
QString Reasons::expand(QString command) const
{
    // Temporary bans carry a kick message just as kicks do.
    static const QStringList expanded = {QStringLiteral("clientkick"), QStringLiteral("tempbanclient"),
                                         QStringLiteral("tell"), QStringLiteral("say")};
    bool applies = false;
    for (const QString& prefix : expanded)
        applies = applies || command.startsWith(prefix);
    if (!applies)
        return command;
    if (command.endsWith(u'"'))
        command.chop(1);

    for (qsizetype i = 0; i < words_.size(); ++i) {
        const QString& word = words_[i];
        if (word.isEmpty())
            continue;
        const qsizetype p = command.indexOf(word, 0, Qt::CaseInsensitive);
        if (p < 0)
            continue;
        const qsizetype after = p + word.size();
        // A match at the very end of the line counts as whole, because it has no following
        // character.
        if (after < command.size() && command[after] != u' ')
            continue; // only a whole word (the first occurrence) counts
        command += u' ';
        const QString& entry = list_.value(i);
        const qsizetype bar = entry.indexOf(u'|');
        if (bar < 0)
            return command;
        QString tail = command.mid(p).toUpper();
        tail.replace(word.toUpper(), entry.mid(bar + 1));
        tail = tail.trimmed();
        if (tail.isEmpty())
            return command;
        command = command.left(p) + tail;
    }
    return command;
}

} // namespace zentravo
