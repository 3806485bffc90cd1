#pragma once

#include <QString>
#include <QStringList>

namespace zentravo {

// Short reason words ("camp") that expand into full reasons ("Camping") in
// kicks and messages. Entries are "ReasonWord|Actual Reason".
class Reasons {
public:
    // Takes the entries and rebuilds the words from them.
    void setList(const QStringList& entries);
    const QStringList& entries() const { return list_; }
    // The word of each entry, "" for an entry without "|".
    const QStringList& words() const { return words_; }

    // The reasons as the operator picks them: the text after each "|".
    QStringList choices() const;
    // Expands the first reason word found in kick, tempban, tell and say lines.
    QString expand(QString command) const;

private:
    void rebuildWords();

    QStringList list_;
    QStringList words_;
};

} // namespace zentravo
