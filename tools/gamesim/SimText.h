#pragma once

// Byte-text helpers. Everything the simulated server says or logs is
// single-byte Windows-1252, so it is handled as QByteArray throughout.

#include <QByteArray>
#include <QList>

namespace zentravo::gamesim {

// Removes the colour escapes "^0".."^9".
QByteArray stripColours(const QByteArray& text);

// The name as the game log writes it: no colour codes, blanks collapsed.
QByteArray logName(const QByteArray& name);

// Right-aligns a number or text in a column; longer text is not cut.
QByteArray rjust(const QByteArray& text, int width);
QByteArray rjust(qint64 number, int width);

// Removes one pair of surrounding double quotes, or a lone opening one.
QByteArray unquote(const QByteArray& text);

// Takes the next blank-separated word (or "quoted words") off the front of
// rest; rest keeps what follows, with leading blanks removed.
QByteArray takeWord(QByteArray& rest);

// Case-insensitive comparison of ASCII words.
bool sameWord(const QByteArray& a, const QByteArray& b);

// Parses a whole decimal integer; returns false on anything else.
bool toInt(const QByteArray& text, int* value);

} // namespace zentravo::gamesim
