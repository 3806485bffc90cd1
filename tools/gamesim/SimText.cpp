/*
 * Byte-string helpers for reading command words and laying out server text: colour-code removal,
 * column padding, quote handling, word splitting and integer parsing. takeWord and unquote both
 * treat a leading double quote as the start of a quoted run. takeWord is meant to be called again
 * and again on the same rest buffer to consume a line word by word.
 */
#include "SimText.h"

namespace zentravo::gamesim {

QByteArray stripColours(const QByteArray& text)
{
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Only a ^ followed by a digit is removed, so a trailing ^ or a ^ before a letter stays;
        // "^1Bob^" becomes "Bob^".
        if (text[i] == '^' && i + 1 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '9') {
            ++i;
            continue;
        }
        out.append(text[i]);
    }
    return out;
}

QByteArray logName(const QByteArray& name)
{
    return stripColours(name).simplified();
}

QByteArray rjust(const QByteArray& text, int width)
{
    // false means no truncation, so "12345" right-justified to width 3 stays whole.
    return text.rightJustified(width, ' ', false);
}

QByteArray rjust(qint64 number, int width)
{
    return rjust(QByteArray::number(number), width);
}

QByteArray unquote(const QByteArray& text)
{
    QByteArray t = text.trimmed();
    if (t.startsWith('"')) {
        t.remove(0, 1);
        if (t.endsWith('"'))
            t.chop(1);
    }
    return t;
}

QByteArray takeWord(QByteArray& rest)
{
    rest = rest.trimmed();
    QByteArray word;
    if (rest.startsWith('"')) {
        const qsizetype close = rest.indexOf('"', 1);
        // An unclosed quote takes the rest of the line as the word: "\"Big Bob" yields Big Bob and
        // leaves rest empty.
        word = close < 0 ? rest.mid(1) : rest.mid(1, close - 1);
        rest = close < 0 ? QByteArray() : rest.mid(close + 1);
    } else {
        qsizetype end = 0;
        // Unquoted words end at a blank or tab, so a quote in the middle of a word belongs to the
        // word.
        while (end < rest.size() && rest[end] != ' ' && rest[end] != '\t')
            ++end;
        word = rest.left(end);
        rest = rest.mid(end);
    }
    rest = rest.trimmed();
    return word;
}

bool sameWord(const QByteArray& a, const QByteArray& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool toInt(const QByteArray& text, int* value)
{
    bool ok = false;
    // toInt fails on trailing junk such as "12x" and on values outside the int range, and *value
    // is left untouched on failure.
    const int v = text.trimmed().toInt(&ok);
    if (ok && value)
        *value = v;
    return ok;
}

} // namespace zentravo::gamesim
