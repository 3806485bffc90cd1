/*
 * Turns chat view lines into a small RTF document and reads that same subset back. write() gathers
 * every distinct segment colour into a colour table, with black always first, then writes each
 * segment as a bold switch, a colour index and its escaped Windows-1252 text, ending each line
 * with \par. read() parses only that shape: the header check, the colour table, then \b, \cf, \par
 * and the escapes, skipping every other control word. save() writes through QSaveFile, so an
 * existing file is replaced only after a complete write and commit.
 */
#include "logs/ChatRtf.h"

#include "core/Cp1252.h"

#include <QFile>
#include <QSaveFile>

#include <cctype>
#include <cstdio>

namespace zentravo::rtf {

namespace {

constexpr auto Header = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Tahoma;}}";

// Colour ints hold red in the low byte, green in the next and blue in the third; for example,
// 0x00FF00 gives red 0, green 255, blue 0.
int red(int bgr) { return bgr & 0xFF; }
int green(int bgr) { return (bgr >> 8) & 0xFF; }
int blue(int bgr) { return (bgr >> 16) & 0xFF; }

void escape(QByteArray& out, const QString& text)
{
    for (const char byte : cp1252::encode(text)) {
        const auto c = static_cast<unsigned char>(byte);
        // Bytes below 0x20 or at 0x80 and above become \' and two lower-case hex digits; for
        // example, byte 0xE9 becomes \'e9 and a tab becomes \'09.
        if (c == '\\' || c == '{' || c == '}') {
            out += '\\';
            out += char(c);
        } else if (c < 0x20 || c >= 0x80) {
            out += "\\'" + QByteArray::number(c, 16).rightJustified(2, '0');
        } else {
            out += char(c);
        }
    }
}

} // namespace

QByteArray write(const QList<LogLine>& lines)
{
    // Black is seeded first, so its index in the table is always 1.
    QList<int> colours{colour::Black};
    for (const LogLine& line : lines) {
        for (const LogSegment& segment : line.segments) {
            if (!colours.contains(segment.colour))
                colours.append(segment.colour);
        }
    }
    QByteArray out(Header);
    out += "{\\colortbl ;";
    for (const int c : colours)
        out += QStringLiteral("\\red%1\\green%2\\blue%3;").arg(red(c)).arg(green(c)).arg(blue(c)).toLatin1();
    // \fs20 sets the size in half-points, which is 10 point.
    out += "}\r\n\\f0\\fs20 ";
    for (const LogLine& line : lines) {
        for (const LogSegment& segment : line.segments) {
            out += segment.bold ? "\\b" : "\\b0";
            // The +1 skips the empty first entry that "\colortbl ;" opens with; the trailing blank
            // ends the control word, and read() consumes it.
            out += "\\cf" + QByteArray::number(colours.indexOf(segment.colour) + 1) + ' ';
            escape(out, segment.text);
        }
        out += "\\par\r\n";
    }
    out += "}\r\n";
    return out;
}

QList<LogLine> read(const QByteArray& document)
{
    QList<LogLine> lines;
    if (!document.startsWith("{\\rtf1"))
        return lines;
    QList<int> table;
    const qsizetype tableAt = document.indexOf("{\\colortbl ;");
    const qsizetype bodyAt = tableAt < 0 ? -1 : document.indexOf('}', tableAt);
    if (bodyAt < 0)
        return lines;
    // "\redR\greenG\blueB;" entries.
    const QByteArray entries = document.mid(tableAt + 12, bodyAt - tableAt - 12);
    for (const QByteArray& entry : entries.split(';')) {
        int r = 0, g = 0, b = 0;
        // Pieces that do not scan as three numbers are skipped, such as the empty piece after the
        // last ';'.
        if (std::sscanf(entry.constData(), "\\red%d\\green%d\\blue%d", &r, &g, &b) == 3)
            table.append(r | (g << 8) | (b << 16));
    }

    LogLine line;
    LogSegment segment;
    QByteArray text;
    // A run is stored with the bold and colour in force when the next control word or \par
    // arrives; an empty run adds no segment.
    auto flush = [&] {
        if (!text.isEmpty()) {
            segment.text = cp1252::decode(text);
            line.segments.append(segment);
            text.clear();
        }
    };
    qsizetype i = bodyAt + 1;
    const qsizetype end = document.size();
    while (i < end) {
        const char c = document[i];
        // Braces and line breaks carry no text here: write() puts CRLF after each \par and a brace
        // at the end.
        if (c == '\r' || c == '\n' || c == '}' || c == '{') {
            ++i;
            continue;
        }
        if (c != '\\') {
            text += c;
            ++i;
            continue;
        }
        if (i + 1 >= end)
            break;
        const char next = document[i + 1];
        if (next == '\\' || next == '{' || next == '}') {
            text += next;
            i += 2;
            continue;
        }
        if (next == '\'') {
            bool ok = false;
            // Non-hex digits drop the byte, but the escape's four characters are still skipped.
            const int value = document.mid(i + 2, 2).toInt(&ok, 16);
            if (ok)
                text += char(value);
            i += 4;
            continue;
        }
        // A control word, its number, and one optional blank.
        qsizetype j = i + 1;
        while (j < end && std::isalpha(static_cast<unsigned char>(document[j])))
            ++j;
        const QByteArray word = document.mid(i + 1, j - i - 1);
        qsizetype k = j;
        while (k < end && (std::isdigit(static_cast<unsigned char>(document[k])) || document[k] == '-'))
            ++k;
        const QByteArray number = document.mid(j, k - j);
        if (k < end && document[k] == ' ')
            ++k;
        i = k;
        // Control words other than b, cf and par, such as \f0 and \fs20 in the body's preamble,
        // are read past and ignored.
        if (word == "b") {
            flush();
            segment.bold = number != "0";
        } else if (word == "cf") {
            flush();
            // \cf0 and any index beyond the table fall back to black.
            segment.colour = table.value(number.toInt() - 1, colour::Black);
        } else if (word == "par") {
            flush();
            // A line is kept only when its \par arrives; write() ends every line with one.
            lines.append(line);
            line = LogLine();
        }
    }
    return lines;
}

bool save(const QString& path, const QList<LogLine>& lines, QString* error)
{
    QSaveFile file(path);
    const QByteArray bytes = write(lines);
    // The checks short-circuit, so commit() runs only after a full write; without it the temporary
    // file is discarded and the old file stays.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

QList<LogLine> load(const QString& path)
{
    QFile file(path);
    // A missing or unreadable file gives an empty list, the same as a document that is not RTF.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return read(file.readAll());
}

} // namespace zentravo::rtf
