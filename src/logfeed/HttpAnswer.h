#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace zentravo {

// CR LF stays; a lone LF or CR becomes CR LF, except a CR that is the very
// last character (its LF may still be on the way).
QString FormatLineEndings(const QString& text);

// The log host's answer to one ranged GET, read from the bytes received so
// far. Chunked bodies are de-chunked on the raw bytes, so chunk sizes and
// chunk boundaries never split or inject a line.
struct HttpAnswer {
    enum class State { Incomplete, Complete, Malformed };

    State state = State::Incomplete;
    QString statusLine;
    int statusCode = 0;      // the status line's second word
    QByteArray body;         // de-chunked
    qint64 rangeStart = -1;  // first byte of the window in the log, when the host said so
    qint64 rangeTotal = -1;  // the log's length, when the host said so

    static HttpAnswer parse(const QByteArray& received, bool connectionClosed);

    // The whole answer as text (for searches such as the 400 title).
    static QString text(const QByteArray& received);
};

// The complete log lines of a tail window: line ends normalised over the
// whole body, a first line dropped when the window does not start at the
// log's beginning, a last line dropped when it has no line end yet.
QStringList completeLogLines(const HttpAnswer& answer, qint64 requestedBytes);

} // namespace zentravo
