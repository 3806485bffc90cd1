#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QStyledItemDelegate>

class QTextCharFormat;
class QTextCursor;

namespace zentravo {

// The game's colour escapes ("^0" to "^9") shown as colours, never as text.
// A code colours the text after it up to the next code; text before the
// first code keeps the colour it was given.

struct ColourRun {
    QString text;
    int code = -1; // the digit of the code before it; -1: none yet
};

QList<ColourRun> colourRuns(const QString& text);
QString withoutColourCodes(const QString& text);
// The colour a code shows on the window's light background. "^7" (white in
// game) and "^8" (the game's own text colour) show as the text's base colour.
QColor gameColour(int code, const QColor& base);
// Inserts the text at the cursor, each run in its colour over the base format.
void insertColouredText(QTextCursor& cursor, const QString& text, const QTextCharFormat& base);

// Paints a list cell's text in its game colours (player names in the lists);
// a selected cell, or one the list gives a colour of its own, is one colour.
class ColourTextDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

} // namespace zentravo
