#pragma once

// The log host's answers, byte for byte in the shape of the web server the
// hosting providers put in front of the game log.

#include <QByteArray>
#include <QList>

#include <optional>

namespace zentravo::gamesim {

struct HttpRequest {
    QByteArray method;
    QByteArray path; // origin-form; an absolute URL is reduced to its path
    QByteArray range;
};

// Parses the request head (up to the empty line); nothing when malformed.
std::optional<HttpRequest> parseHttpRequest(const QByteArray& head);

struct ByteRange {
    qint64 first = 0;
    qint64 last = -1; // inclusive; last < first means empty
};

// "bytes=-N", "bytes=A-" or "bytes=A-B" against a body of total bytes;
// a missing or unreadable range means the whole body.
ByteRange resolveRange(const QByteArray& range, qint64 total);

// "Fri, 12 Dec 2025 05:48:20 GMT"
QByteArray httpDate(qint64 msSinceEpoch);

QByteArray badRequestAnswer();
QByteArray notFoundAnswer();
QByteArray waitAnswer(int seconds);

// Status line and headers of a chunked partial answer, ending in CR LF CR LF.
QByteArray tailAnswerHead(const ByteRange& range, qint64 total, qint64 nowMs);

// Splits body into chunks, none of whose boundaries falls right after a line
// end, so every chunk after the first starts mid-line.
QList<QByteArray> chunkBody(const QByteArray& body, qsizetype chunkSize);

// One chunk in transfer-coding: hex size, CR LF, data, CR LF.
QByteArray encodeChunk(const QByteArray& data);
QByteArray lastChunk();

} // namespace zentravo::gamesim
