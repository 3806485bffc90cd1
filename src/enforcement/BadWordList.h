#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>
#include <optional>
#include <vector>

namespace zentravo {

// The operator's bad words as the language filter uses them, prepared once
// per settings change so that judging a chat line allocates nothing but the
// reported word. Matching is literal and ignores case: an entry counts when
// the first place its word occurs starts a token (up to the next space) that
// ends with the word ("badword", "badwordbadword"; not "badwords", nor
// "badword!").
class BadWordList {
public:
    enum class Action { Warn, Kick, TempBan, Ban };

    // One usable entry: what it does and the word it looks for.
    struct Entry {
        Action action = Action::Warn;
        QString word;
        friend bool operator==(const Entry& a, const Entry& b) { return a.action == b.action && a.word == b.word; }
    };

    // What one message earns.
    struct Verdict {
        Action action = Action::Warn;
        QString token; // the player's word that matched, as he wrote it
        friend bool operator==(const Verdict&, const Verdict&) = default;
    };

    BadWordList() = default;
    // The stored entries, read up to the first blank one ("" or " "); an
    // entry whose word is blank ("k|", "t|", "b|") is left out, since it
    // would be found in every line.
    explicit BadWordList(const QStringList& stored);

    std::vector<Entry> entries() const;
    bool isEmpty() const { return words_.empty(); }

    // The first immediate punishment of the list the message earns, else a
    // warning (naming the last ordinary word of the list that counts) when
    // any ordinary word counts; nothing when no entry counts. Each word is
    // looked for in the whole message.
    std::optional<Verdict> judge(QStringView message) const;

private:
    struct Word {
        Action action = Action::Warn;
        QString typed;
        QString folded; // case-folded once, compared without folding again
    };

    static char16_t fold(QChar c) { return c.toCaseFolded().unicode(); }
    // Words of two letters or more by their first two folded letters, words
    // of one letter by that letter; collisions are settled by the comparison.
    static std::size_t pairOf(char16_t first, char16_t second) { return ((first & 0xFF) * 31u + (second & 0xFF)) & 1023u; }
    static std::size_t letterOf(char16_t folded) { return folded & 0xFF; }

    std::vector<Word> words_;
    // The entries by how their word begins: a message is read once, and at
    // each letter only the words that can start there are compared.
    std::array<std::vector<int>, 1024> byPair_{};
    std::array<std::vector<int>, 256> byLetter_{};
    // Scratch for one judgement, kept to avoid allocating per line (one thread).
    mutable QString folded_;
    mutable std::vector<qsizetype> firstAt_;
};

} // namespace zentravo
