/*
 * Turns the stored entries into Words and indexes each by its first one or two case-folded
 * letters. judge folds the message into reusable scratch, records where each word first occurs in
 * one left-to-right pass, then keeps only the words whose token ends with them. The first
 * punishing entry in list order decides; otherwise the last matching warning does.
 */
#include "enforcement/BadWordList.h"

namespace zentravo {

BadWordList::BadWordList(const QStringList& stored)
{
    for (const QString& text : stored) {
        // A blank line ends the list: what stands below it is kept but unused.
        if (text.isEmpty() || text == u" ")
            break;
        Word word;
        QStringView typed = text;
        // Only the marks k, t and b are stripped. With any other mark, as in "x|foo", the entry
        // stays a warning and the whole text, bar included, is its word.
        if (text.size() >= 2 && text[1] == u'|') {
            const QChar mark = text[0];
            if (mark == u'k')
                word.action = Action::Kick;
            else if (mark == u't')
                word.action = Action::TempBan;
            else if (mark == u'b')
                word.action = Action::Ban;
            if (word.action != Action::Warn)
                typed = typed.mid(2);
        }
        // An empty word is found in every line: such an entry is no entry.
        if (typed.trimmed().isEmpty())
            continue;
        word.typed = typed.toString();
        word.folded = word.typed.toCaseFolded();
        // The folded word is non-empty because its trimmed form was checked above.
        const char16_t first = word.folded[0].unicode();
        if (word.folded.size() == 1)
            byLetter_[letterOf(first)].push_back(static_cast<int>(words_.size()));
        else
            byPair_[pairOf(first, word.folded[1].unicode())].push_back(static_cast<int>(words_.size()));
        words_.push_back(std::move(word));
    }
    // Sized once here; judge only resets it.
    firstAt_.resize(words_.size());
}

std::vector<BadWordList::Entry> BadWordList::entries() const
{
    std::vector<Entry> out;
    for (const Word& word : words_)
        out.push_back({word.action, word.typed});
    return out;
}

std::optional<BadWordList::Verdict> BadWordList::judge(QStringView message) const
{
    if (words_.empty())
        return std::nullopt;
    const qsizetype size = message.size();
    folded_.resize(size);
    char16_t* folded = reinterpret_cast<char16_t*>(folded_.data());
    // Folding one QChar at a time keeps the folded text as long as the message, so a position
    // found in text also slices message.
    for (qsizetype i = 0; i < size; ++i)
        folded[i] = fold(message[i]);
    const QStringView text(folded, size);

    // Where each word first occurs, in one pass over the message.
    std::fill(firstAt_.begin(), firstAt_.end(), -1);
    const auto look = [&](const std::vector<int>& candidates, qsizetype i) {
        for (const int w : candidates) {
            if (firstAt_[w] >= 0)
                continue;
            const QString& word = words_[w].folded;
            // The length check stops a word that runs past the end of the message.
            if (word.size() <= size - i && text.sliced(i, word.size()) == word)
                firstAt_[w] = i;
        }
    };
    // i only grows and found words are skipped, so each firstAt_ entry is the earliest occurrence.
    for (qsizetype i = 0; i < size; ++i) {
        if (i + 1 < size)
            look(byPair_[pairOf(folded[i], folded[i + 1])], i);
        look(byLetter_[letterOf(folded[i])], i);
    }

    std::optional<QStringView> warned;
    for (std::size_t w = 0; w < words_.size(); ++w) {
        const qsizetype at = firstAt_[w];
        if (at < 0)
            continue;
        const qsizetype space = message.indexOf(u' ', at);
        const qsizetype end = space < 0 ? size : space;
        // The token starts with the word; it counts when it also ends with it.
        if (!text.sliced(at, end - at).endsWith(QStringView(words_[w].folded)))
            continue;
        const QStringView token = message.sliced(at, end - at);
        // Returns at the first punishing entry in list order, not message order.
        if (words_[w].action != Action::Warn)
            return Verdict{words_[w].action, token.toString()};
        // Overwritten by each later warning word, so the last one in list order is reported.
        warned = token;
    }
    if (warned)
        return Verdict{Action::Warn, warned->toString()};
    return std::nullopt;
}

} // namespace zentravo
