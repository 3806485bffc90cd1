/*
 * Serves the game log's tail over HTTP on loopback, one request per connection. accept gives each
 * socket an empty buffer in m_pending, and readRequest fills it until the head ends or grows too
 * large. It then drops the entry and applies the stall, reset and delay faults before answer.
 * answer checks the method, path and rate limit, and sendTail builds the head and chunks from
 * GameLog, sending one piece per event-loop turn or streaming without end. All timing comes from
 * the injected clock function, so a manual server clock drives delays and limits.
 */
#include "LogHost.h"

#include "GameLog.h"
#include "HttpAnswers.h"

#include <QTcpSocket>
#include <QTimer>

#ifdef Q_OS_UNIX
#include <sys/socket.h>
#endif

namespace zentravo::gamesim {

namespace {
// Past 16 KiB with no blank line yet, whatever has arrived is treated as the head instead of
// waiting longer.
constexpr qsizetype maxHeadBytes = 16 * 1024;
// Sets how often a delayed answer checks the server clock.
constexpr int delayPollMs = 2;

// Closing with linger 0 sends a reset instead of an orderly end.
void resetConnection(QTcpSocket* socket)
{
#ifdef Q_OS_UNIX
    // l_onoff 1 with l_linger 0. On other platforms only abort runs.
    const linger hard{1, 0};
    ::setsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
#endif
    socket->abort();
}
} // namespace

LogHost::LogHost(const GameLog& log, const Faults& faults, std::function<qint64()> now, QObject* parent)
    : QObject(parent)
    , m_log(log)
    , m_faults(faults)
    , m_now(std::move(now))
{
    connect(&m_server, &QTcpServer::newConnection, this, &LogHost::accept);
}

LogHost::~LogHost()
{
    // Open connections must not call back into a half-destroyed host.
    const QList<QTcpSocket*> sockets = m_server.findChildren<QTcpSocket*>();
    for (QTcpSocket* socket : sockets) {
        // Cutting the socket's connections to this host first stops its disconnected handler from
        // touching m_pending during the delete.
        socket->disconnect(this);
        delete socket;
    }
}

bool LogHost::listen(quint16 port, QString* error)
{
    if (m_server.listen(QHostAddress::LocalHost, port))
        return true;
    if (error)
        *error = QStringLiteral("HTTP port %1: %2").arg(port).arg(m_server.errorString());
    return false;
}

void LogHost::accept()
{
    // Every waiting connection is taken in one go. An entry in m_pending means that connection's
    // head is still incomplete.
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        m_pending.insert(socket, {});
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readRequest(socket); });
        // deleteLater, not delete, because the socket is still emitting this signal.
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_pending.remove(socket);
            socket->deleteLater();
        });
    }
}

void LogHost::readRequest(QTcpSocket* socket)
{
    auto it = m_pending.find(socket);
    if (it == m_pending.end()) {
        // Once the entry has been erased, later bytes, including a second request, are read and
        // discarded.
        socket->readAll(); // already answered; one request per connection
        return;
    }
    it.value() += socket->readAll();
    const QByteArray& buffer = it.value();
    // Either CR LF CR LF or LF LF ends the head.
    qsizetype end = buffer.indexOf("\r\n\r\n");
    if (end < 0)
        end = buffer.indexOf("\n\n");
    if (end < 0 && buffer.size() <= maxHeadBytes)
        return;
    const QByteArray head = end < 0 ? buffer : buffer.left(end);
    // The entry is erased before any fault or answer runs, so nothing more sent on this connection
    // is parsed.
    m_pending.erase(it);

    // The socket stays open until the peer closes it or the host is destroyed.
    if (m_faults.httpStall)
        return; // keep the connection open and say nothing
    if (m_faults.httpReset) {
        resetConnection(socket);
        return;
    }
    if (m_faults.httpDelayMs > 0) {
        // Due on the server's clock, so a manual clock runs the delay without
        // waiting; a short poll notices when that clock has got there.
        const qint64 due = m_now() + m_faults.httpDelayMs;
        // The timer is a child of the socket, so it dies with the connection. Example: httpDelayMs
        // 500 at clock 1000 answers at the first poll on or after 1500, which with a manual clock
        // happens only once advance gets there.
        auto* poll = new QTimer(socket);
        connect(poll, &QTimer::timeout, socket, [this, socket, head, due, poll] {
            if (m_now() < due)
                return;
            poll->stop();
            poll->deleteLater();
            answer(socket, head);
        });
        poll->start(delayPollMs);
        return;
    }
    answer(socket, head);
}

void LogHost::answer(QTcpSocket* socket, const QByteArray& head)
{
    const std::optional<HttpRequest> request = parseHttpRequest(head);
    if (!request || request->method != "GET") {
        writeInTurns(socket, {badRequestAnswer()}, true);
        return;
    }
    if (request->path != m_path) {
        writeInTurns(socket, {notFoundAnswer()}, true);
        return;
    }
    const qint64 now = m_now();
    // The limit applies only after a tail has been served. Example: a 10 s limit, last served at
    // 2000 and now 4500 leaves 7500 ms, which rounds up to 8 seconds.
    if (m_faults.rateLimitSeconds > 0 && m_lastServedMs >= 0) {
        const qint64 left = m_lastServedMs + m_faults.rateLimitSeconds * 1000LL - now;
        if (left > 0) {
            writeInTurns(socket, {waitAnswer(int((left + 999) / 1000))}, true);
            return;
        }
    }
    // Refused requests do not move m_lastServedMs, so only a served tail restarts the window.
    m_lastServedMs = now;
    sendTail(socket, request->range);
}

void LogHost::sendTail(QTcpSocket* socket, const QByteArray& rangeHeader)
{
    const qint64 total = m_log.size();
    ByteRange range = resolveRange(rangeHeader, total);
    // Bytes before firstKept are no longer held, so the start is raised, and the head reports that
    // raised range.
    range.first = qMax(range.first, m_log.firstKept());
    // The length is last - first + 1, floored at 0 so an empty or inverted range sends no body.
    const QByteArray body = m_log.from(range.first).left(qMax<qint64>(range.last - range.first + 1, 0));

    QList<QByteArray> pieces{tailAnswerHead(range, total, m_now())};
    for (const QByteArray& chunk : chunkBody(body, m_chunkSize))
        pieces.append(encodeChunk(chunk));
    // In this fault the final chunk is never sent and the connection is never closed by the host.
    if (m_faults.httpStreamForever) {
        writeInTurns(socket, pieces, false);
        streamForever(socket, body);
        return;
    }
    pieces.append(lastChunk());
    writeInTurns(socket, pieces, true);
}

// Each piece leaves in its own event-loop turn, so a reader usually sees the
// head and the first chunks before the final one.
void LogHost::writeInTurns(QTcpSocket* socket, QList<QByteArray> pieces, bool close)
{
    // The recursion ends here, and the close happens only after the last piece has been written.
    if (pieces.isEmpty()) {
        if (close)
            socket->disconnectFromHost();
        return;
    }
    socket->write(pieces.takeFirst());
    socket->flush();
    // The remaining pieces travel by value in the lambda. Because the socket is the context, the
    // call is dropped if the socket is deleted first.
    QTimer::singleShot(0, socket, [this, socket, pieces, close] { writeInTurns(socket, pieces, close); });
}

void LogHost::streamForever(QTcpSocket* socket, const QByteArray& body)
{
    // The same chunk repeats every 20 ms: the whole body, or a lone newline when the body is
    // empty. A tick is skipped while 64 KiB or more is still waiting to go out.
    const QByteArray chunk = encodeChunk(body.isEmpty() ? QByteArray("\n") : body);
    auto* timer = new QTimer(socket);
    connect(timer, &QTimer::timeout, socket, [socket, chunk] {
        if (socket->bytesToWrite() < 64 * 1024)
            socket->write(chunk);
    });
    timer->start(20);
}

} // namespace zentravo::gamesim
