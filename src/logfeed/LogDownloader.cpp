/*
 * Downloads the tail of the game log over a raw QTcpSocket, with one HTTP request per download.
 * startDownload resolves the Log URL, resets the per-download flags, creates a fresh
 * HttpAnswerReader and connects. The sender timer then writes the request once the socket is
 * connected, and the answer time-out takes over from the connect time-out. Arriving bytes pass
 * through onReadyRead or onClosed into the reader and then to evaluate. On a complete 200 or 206,
 * evaluate hands the window to the LogTail; otherwise it judges an error page, a 403 wait or a
 * malformed answer. answered_, overdue_ and errorReported_ belong to one download, while
 * connectionLost_, dropped_ and the once-flags for URL and wait messages carry across downloads.
 */
#include "logfeed/LogDownloader.h"

#include "core/Clock.h"
#include "core/Config.h"
#include "core/Cp1252.h"
#include "core/NetworkText.h"
#include "core/Version.h"
#include "logfeed/HttpAnswer.h"
#include "logs/ActivityLog.h"

#include <QTcpSocket>

namespace zentravo {

LogDownloader::LogDownloader(Clock& clock, const Config& config, ActivityLog& log, QObject* parent)
    : QObject(parent), clock_(clock), config_(config), log_(log)
{
    address_.host = QLatin1String(DefaultLogHost);
    firstDownload_ = clock_.createTimer(FirstDownloadMs, true, [this] { startDownload(); });
    // Polled rather than tied to the socket's connected signal: sendRequest itself checks that a
    // socket is connected and that its request has not gone out yet.
    sender_ = clock_.createTimer(SenderMs, false, [this] { sendRequest(); });
    // Sets connectionLost_ so that the next request that goes out logs the connection as
    // re-established.
    connectTimeout_ = clock_.createTimer(ConnectTimeoutMs, true, [this] {
        log_.report(Severity::Warning, QStringLiteral("Connection timeout while connecting to ") + address_.host);
        closeConnection();
        connectionLost_ = true;
        Q_EMIT failed();
    });
    answerTimeout_ = clock_.createTimer(AnswerTimeoutMs, true, [this] { onAnswerTimeout(); });
}

LogDownloader::~LogDownloader()
{
    closeConnection();
}

void LogDownloader::setHostOverride(const QString& host, quint16 port)
{
    overrideHost_ = host;
    overridePort_ = port;
}

void LogDownloader::start()
{
    firstDownload_->start();
    sender_->start();
}

void LogDownloader::stop()
{
    firstDownload_->stop();
    sender_->stop();
    connectTimeout_->stop();
    closeConnection();
}

std::optional<LogAddress> LogDownloader::resolveLogAddress(const QString& logUrl, const QString& buildHost,
                                                           const QString& overrideHost, quint16 overridePort)
{
    QString rest = logUrl.trimmed();
    if (rest.startsWith(u"http://", Qt::CaseInsensitive))
        rest.remove(0, 7);
    LogAddress address;
    if (rest.startsWith(u'/')) {
        address.host = buildHost;
        address.path = rest;
    } else {
        const qsizetype slash = rest.indexOf(u'/');
        QString authority = slash < 0 ? rest : rest.left(slash);
        address.path = slash < 0 ? QStringLiteral("/") : rest.mid(slash);
        authority.remove(0, authority.lastIndexOf(u'@') + 1); // user information is not sent
        QString portText;
        bool hasPort = false;
        // A bracketed IPv6 literal: its own colons are not port separators, so only a ':' right
        // after ']' starts a port.
        if (authority.startsWith(u'[')) {
            const qsizetype close = authority.indexOf(u']');
            if (close < 0)
                return std::nullopt;
            const QString after = authority.mid(close + 1);
            if (!after.isEmpty() && !after.startsWith(u':'))
                return std::nullopt;
            hasPort = !after.isEmpty();
            portText = after.mid(1);
            authority = authority.mid(1, close - 1);
        } else if (const qsizetype colon = authority.lastIndexOf(u':'); colon >= 0) {
            hasPort = true;
            portText = authority.mid(colon + 1);
            authority.truncate(colon);
        }
        if (hasPort) {
            bool ok = false;
            const uint port = portText.toUInt(&ok);
            if (!ok || port < 1 || port > 65535)
                return std::nullopt;
            address.port = quint16(port);
        }
        if (authority.isEmpty() || authority.contains(u' '))
            return std::nullopt;
        address.host = authority;
    }
    // The override is applied after parsing, so a Log URL that cannot be parsed is rejected even
    // when an override is set.
    if (!overrideHost.isEmpty()) {
        address.host = overrideHost;
        address.port = overridePort;
    }
    // Only spaces are escaped; every other character goes into the request line as it is.
    address.path.replace(u' ', QStringLiteral("%20"));
    return address;
}

QByteArray LogDownloader::requestText() const
{
    // A host holding ':' is an IPv6 literal and is put back into brackets. Port 80 is left out, so
    // host "::1" on port 8080 gives "Host: [::1]:8080".
    QString host = address_.host.contains(u':') ? u'[' + address_.host + u']' : address_.host;
    if (address_.port != 80)
        host += u':' + QString::number(address_.port);
    // %1 and %2 are filled together; each later arg() then fills the lowest placeholder left, so
    // %3 is the requested tail size and %4 and %5 the version.
    const QString text = QStringLiteral("GET %1 HTTP/1.1\r\nHost: %2\r\nRange: bytes=-%3 \r\nUser-Agent: Zentravo "
                                        "%4.%5\r\n\r\n")
                             .arg(address_.path, host)
                             .arg(requestedBytes_)
                             .arg(VersionMajor)
                             .arg(VersionMinor);
    return cp1252::encode(text);
}

void LogDownloader::closeConnection()
{
    answerTimeout_->stop();
    if (!socket_)
        return;
    // Disconnected first so that the abort cannot call back into onClosed or the error handler.
    // The socket is released from socket_, so socket_ is null from here on.
    socket_->disconnect(this);
    socket_->abort();
    socket_.release()->deleteLater(); // we may be inside one of its signals
}

qint64 LogDownloader::heldBytes() const
{
    return reader_ ? reader_->bytesHeld() : 0;
}

bool LogDownloader::inFlight() const
{
    // An overdue download no longer counts as in flight, so after the answer time-out the next
    // startDownload drops it and starts over.
    return socket_ && !answered_ && !overdue_ && socket_->state() == QAbstractSocket::ConnectedState;
}

void LogDownloader::startDownload()
{
    // While the host is still being looked up or connected to, the connect time-out decides; a new
    // cycle does not restart the attempt.
    if (socket_ && (socket_->state() == QAbstractSocket::ConnectingState ||
                    socket_->state() == QAbstractSocket::HostLookupState))
        return;
    // A slow host's answer is waited for (up to the answer time-out), not
    // aborted by the next cycle: else a host slower than one cycle is never read.
    if (inFlight())
        return;
    // Started before closeConnection, which stops only the answer time-out.
    connectTimeout_->start();
    closeConnection();
    // The URL is checked again after the signal, in case a slot reloaded the settings at once.
    if (config_.LogUrl.isEmpty())
        Q_EMIT settingsReloadRequested();
    if (config_.LogUrl.isEmpty()) {
        // Nothing to fetch until the server is configured.
        connectTimeout_->stop();
        // Reported once until a usable URL is seen; a bad URL below is handled the same way.
        if (!noUrlReported_)
            log_.report(Severity::Error, QStringLiteral("No Log URL is set: the game log is not followed"));
        noUrlReported_ = true;
        return;
    }
    noUrlReported_ = false;
    const auto address = resolveLogAddress(config_.LogUrl, QLatin1String(DefaultLogHost), overrideHost_, overridePort_);
    if (!address) {
        connectTimeout_->stop();
        if (!badUrlReported_)
            log_.report(Severity::Error, QStringLiteral("The Log URL \"%1\" cannot be used: it must be http://HOST[:PORT]/PATH")
                         .arg(config_.LogUrl));
        badUrlReported_ = true;
        return;
    }
    badUrlReported_ = false;
    address_ = *address;
    // Each download starts with its own flags and a fresh reader. The reader keeps at most
    // MaxAnswerBytes of body and, past that, only the last requestedBytes_ bytes, which is the
    // tail size asked for.
    errorReported_ = false;
    answered_ = false;
    overdue_ = false;
    requestSent_ = false;
    // Fixed for this download, so the window is judged against what this request actually asked
    // for, even after evaluate changes tailBytes_.
    requestedBytes_ = tailBytes_;
    reader_ = std::make_unique<HttpAnswerReader>(MaxAnswerBytes, requestedBytes_);

    socket_ = std::make_unique<QTcpSocket>();
    QTcpSocket* socket = socket_.get();
    connect(socket, &QTcpSocket::readyRead, this, &LogDownloader::onReadyRead);
    connect(socket, &QTcpSocket::disconnected, this, &LogDownloader::onClosed);
    connect(socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
        // A reset reads as the host closing; both are judged in onClosed.
        if (error == QAbstractSocket::RemoteHostClosedError) {
            onClosed();
            return;
        }
        if (socket_)
            log_.report(Severity::Error, cleanNetworkText(socket_->errorString()));
        // Any other socket error ends the download at once, without going through evaluate.
        closeConnection();
        Q_EMIT failed();
    });
    socket->connectToHost(address_.host, address_.port);
}

void LogDownloader::sendRequest()
{
    // Writes at most one request per connection, and only after the socket is connected.
    if (!socket_ || socket_->state() != QAbstractSocket::ConnectedState || requestSent_)
        return;
    if (connectionLost_) {
        connectionLost_ = false;
        log_.report(Severity::Info, QStringLiteral("Connection to GameServers re-established"));
    }
    // From here on, the answer time-out and not the connect time-out bounds the download.
    connectTimeout_->stop();
    answerTimeout_->start();
    requestSent_ = true;
    socket_->write(requestText());
}

void LogDownloader::onReadyRead()
{
    if (!socket_)
        return;
    const QByteArray data = socket_->readAll();
    // Bytes that come after the answer was handled are read out of the socket and dropped.
    if (data.isEmpty() || answered_)
        return; // the rest of an answer already handled
    reader_->feed(data);
    evaluate(false);
}

void LogDownloader::onClosed()
{
    if (!socket_)
        return;
    if (!answered_) {
        // Bytes still buffered in the socket are fed first; close() then lets a body that runs to
        // the close end, and evaluate judges the answer with closed set.
        reader_->feed(socket_->readAll());
        reader_->close();
        evaluate(true);
    }
    // Still unanswered: the host closed before a usable answer. The message tells a silent close
    // apart from one in the middle of an answer.
    if (!answered_) {
        finish();
        reportDropped(reader_->bytesReceived() == 0
                          ? QStringLiteral("The log host dropped the connection without answering")
                          : QStringLiteral("The log host dropped the connection in the middle of its answer"));
    }
    closeConnection();
}

void LogDownloader::onAnswerTimeout()
{
    if (answered_ || !socket_)
        return;
    // Said now; an answer that still comes before the next cycle is read.
    overdue_ = true;
    Q_EMIT failed();
    // With no bytes at all, this message is logged on every time-out, not gated by errorReported_;
    // a partial answer goes through report and is logged once per download.
    if (reader_->bytesReceived() == 0)
        log_.report(Severity::Error, QStringLiteral("Error retrieving the log file, check the LOG URL is correct or it may be GameServers "
                                "problem..."));
    else
        report(QStringLiteral("The log host's answer did not end within %1 seconds").arg(AnswerTimeoutMs / 1000));
}

void LogDownloader::finish()
{
    // From here on, onReadyRead and onClosed ignore any data that still arrives.
    answered_ = true;
    answerTimeout_->stop();
}

void LogDownloader::answerRead()
{
    if (dropped_) {
        dropped_ = false;
        log_.report(Severity::Info, QStringLiteral("Connection to GameServers re-established"));
    }
}

void LogDownloader::report(const QString& message)
{
    // Every call emits failed, but only the first message of a download is logged; startDownload
    // clears errorReported_.
    Q_EMIT failed();
    if (errorReported_)
        return;
    errorReported_ = true;
    log_.report(Severity::Error, message);
}

void LogDownloader::reportDropped(const QString& message)
{
    // Unlike report, this once-rule spans downloads: dropped_ stays set until answerRead sees an
    // answer again.
    Q_EMIT failed();
    errorReported_ = true;
    if (dropped_)
        return; // said once until an answer is read again
    dropped_ = true;
    log_.report(Severity::Warning, message);
}

namespace {

// The line of a body that holds the page title, once its line end is in.
bool titleLine(const QByteArray& body, QByteArray* line)
{
    // toLower keeps the byte array's length, so an index in the lowered copy is valid in body. For
    // a body "<html>\n<head><title>400 Bad Request</title></head>\n", the line found is
    // "<head><title>400 Bad Request</title></head>", which evaluate compares against.
    const qsizetype title = body.toLower().indexOf("<title");
    if (title < 0)
        return false;
    const qsizetype end = body.indexOf('\n', title);
    if (end < 0)
        return false;
    // lastIndexOf gives -1 when the title is on the body's first line, so start becomes 0.
    const qsizetype start = body.lastIndexOf('\n', title) + 1;
    *line = body.mid(start, end - start).trimmed();
    return true;
}

} // namespace

void LogDownloader::evaluate(bool closed)
{
    const HttpAnswer& answer = reader_->answer();
    if (answer.state == HttpAnswer::State::Malformed) {
        finish();
        report(QStringLiteral("The log host sent an unreadable answer (%1); the download was given up").arg(answer.problem));
        closeConnection();
        return;
    }
    // Without a status line there is nothing to judge yet, and more data is awaited.
    if (answer.statusLine.isEmpty())
        return;
    // A 200 or 206 is used only once its whole body is in.
    if (answer.statusCode == 200 || answer.statusCode == 206) {
        if (answer.state != HttpAnswer::State::Complete)
            return;
        finish();
        answerRead();
        cappedWaitReported_ = false;
        // LogTail picks out the lines that are new since the previous window and sets the tail
        // size for the next request; the connection is closed before any signal goes out.
        const LogTail::Step step = tail_.take(logWindow(answer, requestedBytes_));
        closeConnection();
        tailBytes_ = step.nextTailBytes;
        if (!step.report.isEmpty())
            log_.report(Severity::Warning, step.report);
        Q_EMIT answered();
        if (step.handOn)
            Q_EMIT linesReceived(step.lines);
        return;
    }
    // A status line ending in "Not Found" counts as a 404, whatever its code.
    if (answer.statusLine.endsWith(u"Not Found") || answer.statusCode == 404) {
        finish();
        answerRead();
        report(QStringLiteral("Invalid GameServer URL - please fix!"));
        closeConnection();
        return;
    }
    // Other answers are judged as soon as the status line and the page's
    // title line (or a plain first line) are in: a host may keep the
    // connection open after an error page.
    QByteArray title;
    QString firstLine;
    const bool titled = answer.headComplete && titleLine(answer.body, &title);
    const bool plain = answer.headComplete && answer.firstBodyLine(&firstLine) && !firstLine.startsWith(u'<');
    // A verdict needs a complete answer, a closed connection, a title line or a plain first line;
    // until one of these is present, evaluate keeps waiting.
    if (answer.state != HttpAnswer::State::Complete && !closed && !titled && !plain)
        return;
    finish();
    answerRead();
    // A 403 whose text names a wait emits only waitRequested, neither answered nor failed; a 403
    // without a usable wait is reported like any other status.
    if (answer.statusCode == 403 && !handleWait())
        report(QStringLiteral("Log URL problem - ") + answer.statusLine);
    else if (answer.statusCode != 403 && title == "<head><title>400 Bad Request</title></head>")
        report(QStringLiteral("Invalid GameServer URL - Error 400 (Bad Request)"));
    else if (answer.statusCode != 403)
        report(QStringLiteral("Log URL problem - ") + answer.statusLine);
    closeConnection();
}

// The wait is the run of digits right after the first "wait" in the status line, headers and body,
// with only spaces allowed in between. "Please wait 45 seconds" gives 45; "wait: 45" gives no
// number, so the result is false.
bool LogDownloader::handleWait()
{
    const HttpAnswer& answer = reader_->answer();
    const QString text = answer.statusLine + QStringLiteral("\r\n") + answer.head + QStringLiteral("\r\n") +
                         cp1252::decode(answer.body);
    const qsizetype wait = text.indexOf(QStringLiteral("wait"), 0, Qt::CaseInsensitive);
    if (wait < 0)
        return false;
    qsizetype at = wait + 4;
    while (at < text.size() && text[at] == u' ')
        ++at;
    qsizetype end = at;
    // Only ASCII digits are taken, so toInt below can read every one of them.
    while (end < text.size() && text[end].isDigit() && text[end].unicode() < 0x80)
        ++end;
    if (end == at)
        return false;
    // Read as text first: the host's number may be longer than any integer.
    const QString digits = text.mid(at, end - at);
    // Up to nine digits always fit an int. For example, "120" gives 120, which is over
    // MaxWaitSeconds and is capped below.
    const int seconds = digits.size() > 9 ? MaxWaitSeconds + 1 : digits.toInt();
    if (seconds < 1)
        return true; // no wait at all would stop the downloads for good
    if (seconds <= MaxWaitSeconds) {
        Q_EMIT waitRequested(seconds);
        return true;
    }
    // The capped-wait warning is logged once; taking a 200 or 206 answer clears the flag.
    if (!cappedWaitReported_)
        log_.report(Severity::Warning, QStringLiteral("The log host asked to wait %1 seconds; the next download is in %2 seconds")
                     .arg(digits.left(20))
                     .arg(MaxWaitSeconds));
    cappedWaitReported_ = true;
    Q_EMIT waitRequested(MaxWaitSeconds);
    return true;
}

} // namespace zentravo
