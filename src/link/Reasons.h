#pragma once

#include <QString>
#include <QStringList>

namespace zentravo {

// Short reason words ("camp") that expand into full reasons ("Camping") in
// kicks and messages. Entries are "ReasonWord|Actual Reason".
class Reasons {
public:
    void setList(const QStringList& entries);
    const QStringList& ReasonList() const { return list_; }
    const QStringList& ReasonWords() const { return words_; }

    // Rebuilds the words from the list.
    void FormatReasonList();
    // The reasons as the operator picks them: the text after each "|".
    QStringList GETCURZ() const;
    // Expands the first reason word found in kick, tempban, tell and say lines.
    QString CheckReasons(QString command) const;

private:
    QStringList list_;
    QStringList words_;
};

} // namespace zentravo
