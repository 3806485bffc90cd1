#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace zentravo {

// CR LF stays; a lone LF or CR becomes CR LF, except a CR that is the very
// last character (its LF may still be on the way).
QString normaliseLineEnds(const QString& text);

// The log host's answer to one ranged GET, as far as it has arrived.
struct HttpAnswer {
    enum class State { Incomplete, Complete, Malformed };

    State state = State::Incomplete;
    QString problem;         // why the answer is Malformed
    bool headComplete = false;
    QString statusLine;      // control characters replaced
    int statusCode = 0;      // the status line's second word
    QString head;            // the header lines, as text
    QByteArray body;         // de-chunked; only its last bytes once it grew past the bound
    qint64 bodyBytes = 0;    // every body byte received, kept or not
    qint64 droppedBytes = 0; // body bytes no longer kept, from its front
    qint64 rangeStart = -1;  // first byte of the window in the log, when the host said so
    qint64 rangeEnd = -1;    // last byte of the window, when the host said so
    qint64 rangeTotal = -1;  // the log's length, when the host said so

    // The whole answer read at once (the reader below, fed one piece).
    static HttpAnswer parse(const QByteArray& received, bool connectionClosed);

    // The body's first line, once its line end is in.
    bool firstBodyLine(QString* line) const;
};

// Reads an answer piece by piece as it arrives. Chunked bodies are de-chunked
// on the raw bytes, so chunk sizes and boundaries never split or inject a
// line. Every number the host sends (chunk sizes, Content-Length, Content-
// Range) is checked before it is used: an impossible one makes the answer
// Malformed. Memory stays bounded: a body past bodyBound keeps only its last
// keepTail bytes, and the reader goes on following it.
class HttpAnswerReader {
public:
    static constexpr qsizetype MaxHeadBytes = 16 * 1024;
    static constexpr qsizetype MaxChunkLineBytes = 1024;
    static constexpr qint64 MaxChunkBytes = qint64(1) << 30;

    HttpAnswerReader(qsizetype bodyBound, qsizetype keepTail);

    void feed(QByteArrayView data);
    // The host closed the connection: a body that runs to the close ends here.
    void close();

    const HttpAnswer& answer() const { return answer_; }
    qint64 bytesReceived() const { return received_; }
    // Bytes held: the kept body and what was received but not yet read.
    qint64 bytesHeld() const { return answer_.body.size() + pending_.size(); }

private:
    enum class Part { Head, ChunkSize, ChunkData, ChunkDataEnd, Length, ToClose, Done };

    void readHead();
    bool readHeaders(const QList<QByteArray>& lines, bool* chunked, qint64* length);
    // FIRST, LAST and TOTAL (or "*") of a Content-Range.
    bool readRange(const QList<QByteArray>& parts);
    void readBody();
    void appendBody(QByteArrayView data);
    void fail(const QString& problem);

    HttpAnswer answer_;
    qsizetype bodyBound_;
    qsizetype keepTail_;
    QByteArray pending_; // received, not yet read
    qsizetype at_ = 0;   // read position in pending_
    Part part_ = Part::Head;
    qint64 remaining_ = 0; // of the current chunk or of Content-Length
    qint64 received_ = 0;
};

// One downloaded window of the game log, split into lines.
struct LogWindow {
    QStringList lines;          // every line that has its line end, in order, empty ones included
    QList<qint64> ends;         // with offsets: the log offset just past each line's end
    bool offsets = false;       // the host said where the window lies (a consistent Content-Range)
    qint64 start = 0;           // with offsets: the log offset of the window's first byte
    qint64 logSize = -1;        // the log's length, when the host said it
    bool startsInsideLog = false; // the first line may be the cut-off end of an older one
    qint64 requestedBytes = 0;  // the tail size that was asked for
};

// The lines of a complete answer's body: line ends normalised, control
// characters replaced (the game's chat mark kept).
LogWindow logWindow(const HttpAnswer& answer, qint64 requestedBytes);

// The complete log lines of a tail window: a first line dropped when the
// window does not start at the log's beginning, a last line dropped when it
// has no line end yet, empty lines left out.
QStringList completeLogLines(const HttpAnswer& answer, qint64 requestedBytes);

} // namespace zentravo
