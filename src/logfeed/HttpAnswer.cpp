/*
 * Reads an HTTP/1.x answer incrementally. Bytes are fed into a pending buffer that is read through
 * a cursor and compacted after each feed. A state machine moves from the head to a Content-Length,
 * chunked or read-until-close body, and then to done or malformed. The body is capped, keeping
 * only its tail and counting what was dropped. logWindow splits the body into log lines, with
 * absolute offsets when Content-Range agrees with it, and completeLogLines drops a possibly cut
 * first line.
 */
#include "logfeed/HttpAnswer.h"

#include "core/Cp1252.h"
#include "core/NetworkText.h"

#include <optional>

namespace zentravo {

// CR LF is kept, and a lone LF or a mid-text CR becomes CR LF, so "a\rb\n" gives "a\r\nb\r\n". A
// CR that ends the text is left as it is.
QString normaliseLineEnds(const QString& text)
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

namespace {

// Once the body passes 1 MiB it is cut back to its last 10000 bytes.
constexpr qsizetype ParseBodyBound = 1024 * 1024;
constexpr qsizetype ParseKeepTail = 10000;
// 18 decimal digits always fit a signed 64-bit number.
constexpr qsizetype MaxDecimalDigits = 18;

// Accepts only plain digits, with no sign, blank or empty text. The 18-digit cap keeps value * 10
// from overflowing.
std::optional<qint64> decimal(QByteArrayView text)
{
    if (text.isEmpty() || text.size() > MaxDecimalDigits)
        return std::nullopt;
    qint64 value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// A piece of the host's text for a report: cleaned and short.
QString quoted(QByteArrayView bytes)
{
    // At most the first 40 bytes are shown, with "..." marking a cut.
    QString text = cleanNetworkText(cp1252::decode(bytes.first(std::min<qsizetype>(bytes.size(), 40))));
    if (bytes.size() > 40)
        text += QStringLiteral("...");
    return QStringLiteral("\"%1\"").arg(text);
}

} // namespace

// Reads a whole buffer in one go. Passing connectionClosed lets a body without a length end as
// Complete.
HttpAnswer HttpAnswer::parse(const QByteArray& received, bool connectionClosed)
{
    HttpAnswerReader reader(ParseBodyBound, ParseKeepTail);
    reader.feed(received);
    if (connectionClosed)
        reader.close();
    return reader.answer();
}

// Returns false when the body has no line feed yet or its beginning was dropped, since the first
// line is then unknown or missing.
bool HttpAnswer::firstBodyLine(QString* line) const
{
    const qsizetype end = body.indexOf('\n');
    if (end < 0 || droppedBytes > 0)
        return false;
    *line = cleanNetworkText(cp1252::decode(QByteArrayView(body).first(end)).trimmed());
    return true;
}

// keepTail is clamped to the bound, so the drop count in appendBody is positive whenever the bound
// is passed.
HttpAnswerReader::HttpAnswerReader(qsizetype bodyBound, qsizetype keepTail)
    : bodyBound_(bodyBound), keepTail_(std::min(keepTail, bodyBound))
{
}

// part_ becomes Done, so later feeds are only counted. The buffer and cursor are reset, so nothing
// left over is read.
void HttpAnswerReader::fail(const QString& problem)
{
    answer_.state = HttpAnswer::State::Malformed;
    answer_.problem = problem;
    part_ = Part::Done;
    pending_.clear();
    at_ = 0;
}

void HttpAnswerReader::feed(QByteArrayView data)
{
    // Bytes are counted before the Done check, so received_ also includes data arriving after a
    // failure or after the end.
    received_ += data.size();
    if (part_ == Part::Done || data.isEmpty())
        return;
    pending_.append(data);
    if (part_ == Part::Head)
        readHead();
    if (part_ != Part::Head)
        readBody();
    // The consumed bytes are removed once per feed. at_ indexes pending_ during the whole feed, so
    // removing them earlier would shift every position.
    if (at_ > 0) {
        pending_.remove(0, at_);
        at_ = 0;
    }
}

// Only a body read until close becomes Complete. A Content-Length or chunked body cut short keeps
// its state.
void HttpAnswerReader::close()
{
    if (part_ == Part::ToClose) {
        part_ = Part::Done;
        answer_.state = HttpAnswer::State::Complete;
    }
}

void HttpAnswerReader::readHead()
{
    // The status line is judged as soon as it is in, before the headers.
    const qsizetype firstEnd = pending_.indexOf('\n');
    // No line feed yet: the answer waits for more bytes, failing once more than MaxHeadBytes have
    // been buffered without one.
    if (firstEnd < 0) {
        if (pending_.size() > MaxHeadBytes)
            fail(QStringLiteral("no status line in the first %1 bytes").arg(MaxHeadBytes));
        return;
    }
    // readHead runs again on every feed until the blank line arrives, so the status line is judged
    // only on the first pass.
    if (answer_.statusLine.isEmpty()) {
        const QByteArray status = pending_.left(firstEnd).trimmed();
        answer_.statusLine = cleanNetworkText(cp1252::decode(status));
        const QList<QByteArray> words = status.simplified().split(' ');
        // The second word must be exactly three digits. "HTTP/1.1 206 Partial Content" gives 206,
        // while "HTTP/1.1 20 OK" fails.
        const auto code = words.size() >= 2 && words[1].size() == 3 ? decimal(words[1]) : std::nullopt;
        if (!status.startsWith("HTTP/") || !code) {
            fail(QStringLiteral("not an HTTP answer: %1").arg(quoted(status)));
            return;
        }
        answer_.statusCode = int(*code);
    }

    // The head ends at the first empty line (CR LF or LF alike).
    QList<QByteArray> lines;
    // The header lines are scanned again from just after the status line on each feed, because
    // none are kept between passes.
    qsizetype lineStart = firstEnd + 1;
    qsizetype headEnd = -1;
    for (;;) {
        const qsizetype end = pending_.indexOf('\n', lineStart);
        if (end < 0)
            break;
        QByteArrayView line = QByteArrayView(pending_).sliced(lineStart, end - lineStart);
        if (line.endsWith('\r'))
            line.chop(1);
        lineStart = end + 1;
        if (line.isEmpty()) {
            // headEnd points just past the empty line, at the first body byte.
            headEnd = lineStart;
            break;
        }
        lines.append(line.toByteArray());
    }
    // The head is incomplete; the limit applies to everything buffered, including the status line.
    if (headEnd < 0) {
        if (pending_.size() > MaxHeadBytes)
            fail(QStringLiteral("a header longer than %1 bytes").arg(MaxHeadBytes));
        return;
    }

    // Chunked encoding wins over Content-Length. With neither, the body runs until the connection
    // closes.
    bool chunked = false;
    qint64 length = -1;
    if (!readHeaders(lines, &chunked, &length))
        return;
    answer_.headComplete = true;
    at_ = headEnd;
    if (chunked) {
        part_ = Part::ChunkSize;
    } else if (length >= 0) {
        part_ = Part::Length;
        remaining_ = length;
    } else {
        part_ = Part::ToClose;
    }
    // Content-Length: 0 finishes the answer at once, with an empty body.
    if (part_ == Part::Length && remaining_ == 0) {
        part_ = Part::Done;
        answer_.state = HttpAnswer::State::Complete;
    }
}

// Every line goes into head for display, including lines without a colon, which are otherwise
// ignored. Names are compared case-insensitively, and a repeated header overwrites the earlier
// value.
bool HttpAnswerReader::readHeaders(const QList<QByteArray>& lines, bool* chunked, qint64* length)
{
    QStringList head;
    for (const QByteArray& line : lines) {
        head.append(cleanNetworkText(cp1252::decode(line)));
        const qsizetype colon = line.indexOf(':');
        if (colon < 0)
            continue;
        const QByteArray name = line.left(colon).trimmed().toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (name == "transfer-encoding") {
            *chunked = value.toLower().contains("chunked");
        } else if (name == "content-length") {
            const auto number = decimal(value);
            if (!number) {
                fail(QStringLiteral("impossible Content-Length %1").arg(quoted(value)));
                return false;
            }
            *length = *number;
        } else if (name == "content-range") {
            // "bytes FIRST-LAST/TOTAL" or "bytes FIRST-LAST/*"; other forms say nothing about the window.
            const QByteArray range = value.simplified();
            if (!range.toLower().startsWith("bytes ") || range.mid(6).startsWith('*'))
                continue;
            // "bytes 100-199/1000" becomes "100-199-1000" and splits into ["100","199","1000"].
            const QList<QByteArray> parts = range.mid(6).replace('/', '-').split('-');
            if (parts.size() != 3 || !readRange(parts)) {
                fail(QStringLiteral("impossible Content-Range %1").arg(quoted(value)));
                return false;
            }
        }
    }
    answer_.head = head.join(QStringLiteral("\r\n"));
    return true;
}

// Requires first <= last and last < total when the total is known; "*" is stored as -1. So
// 100-199/1000 passes and 100-1000/1000 fails.
bool HttpAnswerReader::readRange(const QList<QByteArray>& parts)
{
    const auto first = decimal(parts[0]);
    const auto last = decimal(parts[1]);
    const auto total = parts[2] == "*" ? std::optional<qint64>(-1) : decimal(parts[2]);
    if (!first || !last || !total || *first > *last || (*total >= 0 && *last >= *total))
        return false;
    answer_.rangeStart = *first;
    answer_.rangeEnd = *last;
    answer_.rangeTotal = *total;
    return true;
}

void HttpAnswerReader::readBody()
{
    // Each case either advances part_ and loops again, or returns to wait for more bytes or after
    // finishing.
    while (part_ != Part::Done) {
        const qsizetype available = pending_.size() - at_;
        switch (part_) {
        case Part::ChunkSize: {
            const qsizetype end = pending_.indexOf('\n', at_);
            if (end < 0) {
                if (available > MaxChunkLineBytes)
                    fail(QStringLiteral("a chunk size line longer than %1 bytes").arg(MaxChunkLineBytes));
                return;
            }
            QByteArrayView line = QByteArrayView(pending_).sliced(at_, end - at_);
            if (line.size() > MaxChunkLineBytes) {
                fail(QStringLiteral("a chunk size line longer than %1 bytes").arg(MaxChunkLineBytes));
                return;
            }
            // Chunk extensions after ';' are ignored, and trimming removes the CR before the line
            // feed.
            const qsizetype extension = line.indexOf(';');
            if (extension >= 0)
                line = line.first(extension);
            line = line.trimmed();
            qint64 size = 0;
            bool ok = !line.isEmpty();
            for (const char c : line) {
                const int digit = hexDigit(c);
                // The check runs before the multiplication, so size * 16 + digit can never exceed
                // MaxChunkBytes or overflow.
                if (digit < 0 || size > (MaxChunkBytes - digit) / 16) {
                    ok = false;
                    break;
                }
                size = size * 16 + digit;
            }
            if (!ok) {
                fail(QStringLiteral("impossible chunk size %1").arg(quoted(line)));
                return;
            }
            at_ = end + 1;
            // A zero-size chunk ends the body. Trailer bytes after it are never read, because feed
            // returns early once Done.
            if (size == 0) {
                // The final chunk: the body is whole (trailers are not read).
                part_ = Part::Done;
                answer_.state = HttpAnswer::State::Complete;
                return;
            }
            remaining_ = size;
            part_ = Part::ChunkData;
            break;
        }
        case Part::ChunkData:
        case Part::Length: {
            // A partial chunk or length is appended now, and the rest comes on later feeds through
            // remaining_.
            const qint64 take = std::min<qint64>(remaining_, available);
            appendBody(QByteArrayView(pending_).sliced(at_, take));
            at_ += take;
            remaining_ -= take;
            if (remaining_ > 0)
                return;
            if (part_ == Part::Length) {
                part_ = Part::Done;
                answer_.state = HttpAnswer::State::Complete;
                return;
            }
            part_ = Part::ChunkDataEnd;
            break;
        }
        case Part::ChunkDataEnd: {
            // After the chunk data, either LF or CR LF is accepted. A lone CR at the end of the
            // buffer waits for the next byte.
            if (available == 0)
                return;
            if (pending_[at_] == '\n') {
                at_ += 1;
            } else if (pending_[at_] == '\r') {
                if (available < 2)
                    return;
                if (pending_[at_ + 1] != '\n') {
                    fail(QStringLiteral("a chunk longer than its size"));
                    return;
                }
                at_ += 2;
            } else {
                // Any other byte means the data ran past its declared size.
                fail(QStringLiteral("a chunk longer than its size"));
                return;
            }
            part_ = Part::ChunkSize;
            break;
        }
        case Part::ToClose:
            // Everything goes into the body; only close() marks this kind of body Complete.
            appendBody(QByteArrayView(pending_).sliced(at_));
            at_ = pending_.size();
            return;
        case Part::Head:
        case Part::Done:
            return;
        }
    }
}

// bodyBytes counts every body byte ever received. Example: at 1048577 bytes, 1038577 are dropped,
// 10000 are kept and droppedBytes grows by 1038577.
void HttpAnswerReader::appendBody(QByteArrayView data)
{
    answer_.body.append(data);
    answer_.bodyBytes += data.size();
    if (answer_.body.size() > bodyBound_) {
        const qsizetype drop = answer_.body.size() - keepTail_;
        answer_.body.remove(0, drop);
        answer_.droppedBytes += drop;
    }
}

// Example: range 1000-1999 with 1000 body bytes gives offsets starting at 1000 plus droppedBytes.
// With 999 body bytes, no offsets are used.
LogWindow logWindow(const HttpAnswer& answer, qint64 requestedBytes)
{
    LogWindow window;
    window.requestedBytes = requestedBytes;
    // Offsets only from a Content-Range that agrees with the body received.
    window.offsets = answer.rangeStart >= 0 && answer.rangeEnd - answer.rangeStart + 1 == answer.bodyBytes;
    if (window.offsets) {
        window.start = answer.rangeStart + answer.droppedBytes;
        window.logSize = answer.rangeTotal;
        window.startsInsideLog = window.start > 0;
    } else {
        // Without usable offsets, a range start, dropped bytes or a body that fills the request
        // all count as starting inside the log.
        window.startsInsideLog = answer.rangeStart > 0 || answer.droppedBytes > 0 || answer.bodyBytes >= requestedBytes;
    }

    // Lines end at CR LF, LF or CR alike. A CR that ends the body may be
    // half of a CR LF, so it does not end a line; nor does the text after
    // the last line end (a line still being written). The ends are found in
    // the bytes; a line of plain printable bytes (nearly all of a busy log)
    // is widened as it stands, any other is decoded and cleaned.
    const char* data = answer.body.constData();
    const qsizetype n = answer.body.size();
    qsizetype start = 0;
    bool plain = true;
    // The reserve is a guess only; the lists grow past it as needed.
    const qsizetype expectedLines = n / 64 + 1; // a guess: game log lines are rarely shorter
    window.lines.reserve(expectedLines);
    if (window.offsets)
        window.ends.reserve(expectedLines);
    for (qsizetype i = 0; i < n; ++i) {
        const auto c = static_cast<unsigned char>(data[i]);
        if (c >= 0x20) {
            if (c >= 0x7F && c <= 0x9F)
                plain = false; // DEL, or a byte Windows-1252 maps beyond Latin-1
            continue;
        }
        // Any byte below 0x20 other than LF or a non-final CR, tab included, sends the line
        // through decoding and cleaning.
        if (c != '\n' && !(c == '\r' && i + 1 < n)) {
            plain = false; // a control character (or the chat mark) to look at
            continue;
        }
        // lineEnd excludes the line-end bytes, and a CR LF pair is stepped over as one end.
        const qsizetype lineEnd = i;
        if (c == '\r' && data[i + 1] == '\n')
            ++i;
        const QByteArrayView bytes(data + start, lineEnd - start);
        // Windows-1252 matches Latin-1 outside 0x80-0x9F, so a plain line can be widened directly.
        window.lines.append(plain ? QString::fromLatin1(bytes)
                                  : cleanNetworkText(cp1252::decode(bytes), NetworkText::LogLine));
        // Each end is the absolute log offset just past the line end. From start 1000, "ab\r\n" at
        // body 0..3 gives 1004.
        if (window.offsets)
            window.ends.append(window.start + i + 1);
        start = i + 1;
        plain = true;
    }
    return window;
}

// When the window starts inside the log, its first line may be cut, so it is dropped. Empty lines
// are removed everywhere.
QStringList completeLogLines(const HttpAnswer& answer, qint64 requestedBytes)
{
    const LogWindow window = logWindow(answer, requestedBytes);
    QStringList lines = window.lines;
    if (window.startsInsideLog && !lines.isEmpty())
        lines.removeFirst();
    lines.removeAll(QString());
    return lines;
}

} // namespace zentravo
