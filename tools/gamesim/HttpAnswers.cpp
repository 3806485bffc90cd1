/*
 * Reads and writes the log host's HTTP messages. It turns a request head into method, path and
 * Range, resolves that Range against the log size, and builds the status lines, the error pages
 * and the pieces of chunked transfer-coding. An answer is assembled as tailAnswerHead, then each
 * piece from chunkBody passed through encodeChunk, then lastChunk. Every error answer carries
 * Connection: close and an exact Content-Length.
 */
#include "HttpAnswers.h"

#include <QDateTime>

namespace zentravo::gamesim {

namespace {

QByteArray htmlError(const QByteArray& status)
{
    // Content-Length is counted from the finished body, so a reader knows where the page ends even
    // before the close.
    const QByteArray body = "<html>\r\n<head><title>" + status + "</title></head>\r\n<body>\r\n<center><h1>"
        + status + "</h1></center>\r\n<hr><center>nginx</center>\r\n</body>\r\n</html>\r\n";
    return "HTTP/1.1 " + status + "\r\nServer: nginx\r\nContent-Type: text/html\r\nContent-Length: "
        + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

} // namespace

std::optional<HttpRequest> parseHttpRequest(const QByteArray& head)
{
    // Splitting on LF and dropping a trailing CR lets both CR LF and bare LF heads parse.
    QList<QByteArray> lines = head.split('\n');
    for (QByteArray& line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
    }
    const QList<QByteArray> parts = lines.value(0).split(' ');
    // The request line needs exactly three space-separated parts. A doubled space makes four
    // parts, so that request is rejected.
    if (parts.size() != 3 || parts[0].isEmpty() || !parts[2].startsWith("HTTP/1."))
        return std::nullopt;
    HttpRequest request{parts[0], parts[1], {}};
    if (request.path.startsWith("http://")) {
        const qsizetype slash = request.path.indexOf('/', 7);
        request.path = slash < 0 ? QByteArray("/") : request.path.mid(slash);
    }
    if (!request.path.startsWith('/'))
        return std::nullopt;
    // The query is dropped, so "/log?x=1" still matches the configured path.
    const qsizetype query = request.path.indexOf('?');
    if (query >= 0)
        request.path.truncate(query);
    // Header lines are read up to the first empty one. A line with no colon, or one starting with
    // a colon, rejects the whole request. If Range appears twice, the last one wins.
    for (qsizetype i = 1; i < lines.size(); ++i) {
        if (lines[i].isEmpty())
            break;
        const qsizetype colon = lines[i].indexOf(':');
        if (colon <= 0)
            return std::nullopt;
        if (lines[i].left(colon).trimmed().compare("Range", Qt::CaseInsensitive) == 0)
            request.range = lines[i].mid(colon + 1).trimmed();
    }
    return request;
}

ByteRange resolveRange(const QByteArray& range, qint64 total)
{
    // With total 0 the whole range is {0, -1}, which is empty.
    const ByteRange whole{0, total - 1};
    if (!range.startsWith("bytes="))
        return whole;
    const QByteArray bounds = range.mid(6).trimmed();
    const qsizetype dash = bounds.indexOf('-');
    if (dash < 0)
        return whole;
    bool okFirst = false;
    bool okLast = false;
    const qint64 first = bounds.left(dash).toLongLong(&okFirst);
    const qint64 last = bounds.mid(dash + 1).toLongLong(&okLast);
    // Suffix form. "bytes=-500" against 1200 bytes gives {700, 1199}, and a suffix longer than the
    // body starts at 0. A zero or unreadable suffix means the whole body.
    if (dash == 0) {
        if (!okLast || last <= 0)
            return whole;
        return {qMax<qint64>(total - last, 0), total - 1};
    }
    // A start at or past the end falls back to the whole body. "bytes=100-" on 1200 bytes gives
    // {100, 1199}, and "bytes=100-5000" clamps to 1199.
    if (!okFirst || first >= total)
        return whole;
    return {first, okLast ? qMin(last, total - 1) : total - 1};
}

QByteArray httpDate(qint64 msSinceEpoch)
{
    // Fixed English names keep the date free of locale. dayOfWeek counts from 1 for Monday, hence
    // the -1.
    static const char* const days[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const QDateTime t = QDateTime::fromMSecsSinceEpoch(msSinceEpoch, Qt::UTC);
    const QDate d = t.date();
    return QByteArray(days[d.dayOfWeek() - 1]) + ", " + QByteArray::number(d.day()).rightJustified(2, '0') + ' '
        + months[d.month() - 1] + ' ' + QByteArray::number(d.year()) + ' '
        + t.time().toString(QStringLiteral("HH:mm:ss")).toLatin1() + " GMT";
}

QByteArray badRequestAnswer()
{
    return htmlError("400 Bad Request");
}

QByteArray notFoundAnswer()
{
    return htmlError("404 Not Found");
}

QByteArray waitAnswer(int seconds)
{
    // The wait answer is a plain-text 403 naming the seconds left, not a 429.
    const QByteArray body = "Too many requests. Please wait " + QByteArray::number(seconds) + " seconds.\r\n";
    return "HTTP/1.1 403 Forbidden\r\nContent-Type: text/plain\r\nContent-Length: " + QByteArray::number(body.size())
        + "\r\nConnection: close\r\n\r\n" + body;
}

QByteArray tailAnswerHead(const ByteRange& range, qint64 total, qint64 nowMs)
{
    const QByteArray contentRange = range.last >= range.first
        ? QByteArray::number(range.first) + '-' + QByteArray::number(range.last) + '/' + QByteArray::number(total)
        : "*/" + QByteArray::number(total);
    // The head declares chunked coding and no Content-Length, so the body's end is known only from
    // the final chunk or the close.
    return "HTTP/1.1 200 OK\r\nServer: nginx\r\nDate: " + httpDate(nowMs)
        + "\r\nContent-Type: text/plain\r\nTransfer-Encoding: chunked\r\nConnection: close\r\nContent-Range: bytes "
        + contentRange + "\r\n\r\n";
}

QList<QByteArray> chunkBody(const QByteArray& body, qsizetype chunkSize)
{
    QList<QByteArray> chunks;
    if (body.isEmpty())
        return chunks;
    // Short bodies still come in two pieces, as the provider's server does.
    const qsizetype size = body.size() > chunkSize ? chunkSize : qMax<qsizetype>((body.size() + 1) / 2, 1);
    qsizetype at = 0;
    while (at < body.size()) {
        qsizetype end = qMin(at + size, body.size());
        // A cut that would land just after '\n' moves one byte on, repeatedly over consecutive
        // newlines. Example: "ab\ncd\n" with size 3 gives "ab\nc" and "d\n". With size 1 the guard
        // leaves cuts where they are.
        while (end < body.size() && end > at + 1 && body[end - 1] == '\n')
            ++end; // keep the cut inside a line
        chunks.append(body.mid(at, end - at));
        at = end;
    }
    return chunks;
}

QByteArray encodeChunk(const QByteArray& data)
{
    // The size is written in lowercase hex, so 26 bytes gives "1a".
    return QByteArray::number(data.size(), 16) + "\r\n" + data + "\r\n";
}

QByteArray lastChunk()
{
    // A zero-size chunk followed by an empty trailer ends the body.
    return "0\r\n\r\n";
}

} // namespace zentravo::gamesim
