#include "logfeed/HttpAnswer.h"

#include "core/Cp1252.h"

#include <QRegularExpression>

namespace zentravo {

QString FormatLineEndings(const QString& text)
{
    QString out;
    out.reserve(text.size() + text.size() / 16);
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c == u'\r') {
            if (i + 1 < n && text[i + 1] == u'\n') {
                out += QStringLiteral("\r\n");
                ++i;
            } else if (i + 1 == n) {
                out += c;
            } else {
                out += QStringLiteral("\r\n");
            }
        } else if (c == u'\n') {
            out += QStringLiteral("\r\n");
        } else {
            out += c;
        }
    }
    return out;
}

QString HttpAnswer::text(const QByteArray& received)
{
    return FormatLineEndings(cp1252::decode(received));
}

namespace {

// Returns the de-chunked body, or nothing while the final chunk is missing.
std::optional<QByteArray> dechunk(const QByteArray& raw, bool* malformed)
{
    QByteArray body;
    qsizetype at = 0;
    for (;;) {
        const qsizetype lineEnd = raw.indexOf('\n', at);
        if (lineEnd < 0)
            return std::nullopt;
        QByteArray sizeLine = raw.mid(at, lineEnd - at).trimmed();
        const qsizetype extension = sizeLine.indexOf(';');
        if (extension >= 0)
            sizeLine.truncate(extension);
        bool ok = false;
        const qlonglong size = sizeLine.toLongLong(&ok, 16);
        if (!ok || size < 0) {
            *malformed = true;
            return std::nullopt;
        }
        at = lineEnd + 1;
        if (size == 0)
            return body;
        if (raw.size() < at + size)
            return std::nullopt;
        body += raw.mid(at, size);
        at += size;
        // The CR LF after the chunk data.
        if (at < raw.size() && raw[at] == '\r')
            ++at;
        if (at < raw.size() && raw[at] == '\n')
            ++at;
        else if (at >= raw.size())
            return std::nullopt;
    }
}

} // namespace

HttpAnswer HttpAnswer::parse(const QByteArray& received, bool connectionClosed)
{
    HttpAnswer answer;
    const qsizetype firstEnd = received.indexOf('\n');
    if (firstEnd < 0)
        return answer;
    answer.statusLine = cp1252::decode(received.left(firstEnd)).trimmed();
    const QStringList words = answer.statusLine.split(u' ', Qt::SkipEmptyParts);
    if (words.size() < 2 || !words[0].startsWith(u"HTTP/")) {
        answer.state = State::Malformed;
        return answer;
    }
    answer.statusCode = words[1].toInt();

    qsizetype headerEnd = received.indexOf("\r\n\r\n");
    qsizetype bodyStart = headerEnd + 4;
    const qsizetype lfOnly = received.indexOf("\n\n");
    if (lfOnly >= 0 && (headerEnd < 0 || lfOnly < headerEnd)) {
        headerEnd = lfOnly;
        bodyStart = lfOnly + 2;
    }
    if (headerEnd < 0)
        return answer;

    bool chunked = false;
    qint64 contentLength = -1;
    static const QRegularExpression range(QStringLiteral("^bytes\\s+(\\d+)-(\\d+)/(\\d+|\\*)$"),
                                          QRegularExpression::CaseInsensitiveOption);
    for (const QByteArray& rawLine : received.mid(firstEnd + 1, headerEnd - firstEnd - 1).split('\n')) {
        const QString line = cp1252::decode(rawLine).trimmed();
        const qsizetype colon = line.indexOf(u':');
        if (colon < 0)
            continue;
        const QString name = line.left(colon).trimmed().toLower();
        const QString value = line.mid(colon + 1).trimmed();
        if (name == u"transfer-encoding" && value.contains(u"chunked", Qt::CaseInsensitive))
            chunked = true;
        else if (name == u"content-length")
            contentLength = value.toLongLong();
        else if (name == u"content-range") {
            const auto match = range.match(value);
            if (match.hasMatch()) {
                answer.rangeStart = match.captured(1).toLongLong();
                if (match.captured(3) != u"*")
                    answer.rangeTotal = match.captured(3).toLongLong();
            }
        }
    }

    const QByteArray raw = received.mid(bodyStart);
    if (chunked) {
        bool malformed = false;
        if (auto body = dechunk(raw, &malformed)) {
            answer.body = *body;
            answer.state = State::Complete;
        } else if (malformed) {
            answer.state = State::Malformed;
        }
    } else if (contentLength >= 0) {
        if (raw.size() >= contentLength) {
            answer.body = raw.left(contentLength);
            answer.state = State::Complete;
        }
    } else if (connectionClosed) {
        answer.body = raw;
        answer.state = State::Complete;
    }
    return answer;
}

namespace {

// Splits at CR LF, LF or CR alike (what normalising the line ends and then
// splitting at CR LF gives); the last piece is the text after the last line
// end. A CR that ends the text may be half of a CR LF still on its way, so
// it does not end a line.
QStringList splitLines(const QString& text)
{
    QStringList lines;
    const QChar* data = text.constData();
    const qsizetype n = text.size();
    qsizetype start = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = data[i].unicode();
        if (c == u'\n' || (c == u'\r' && i + 1 < n)) {
            lines.append(QString(data + start, i - start));
            if (c == u'\r' && data[i + 1] == u'\n')
                ++i;
            start = i + 1;
        }
    }
    lines.append(QString(data + start, n - start));
    return lines;
}

} // namespace

QStringList completeLogLines(const HttpAnswer& answer, qint64 requestedBytes)
{
    QStringList lines = splitLines(cp1252::decode(answer.body));
    // The last piece has no line end yet: a line still being written, or
    // the empty text after the final line end.
    lines.removeLast();
    bool windowCutsALine;
    if (answer.rangeStart >= 0)
        windowCutsALine = answer.rangeStart > 0;
    else
        windowCutsALine = answer.body.size() >= requestedBytes;
    if (windowCutsALine && !lines.isEmpty())
        lines.removeFirst();
    lines.removeAll(QString());
    return lines;
}

} // namespace zentravo
