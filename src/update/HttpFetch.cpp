/*
 * Runs one non-blocking HTTP GET over a raw QTcpSocket. get() builds the request, wires the
 * socket's signals and starts the timeout. read() feeds arriving bytes to an HttpAnswerReader
 * until the answer is whole or the connection ends. finish() tears everything down and calls the
 * stored callback. abort() is the shared teardown used by get, finish and the destructor, so each
 * get starts with no socket or reader.
 */
#include "update/HttpFetch.h"

#include "core/Clock.h"
#include "core/Cp1252.h"
#include "core/NetworkText.h"
#include "core/Version.h"
#include "logfeed/HttpAnswer.h"

#include <QTcpSocket>

namespace zentravo {

HttpFetch::HttpFetch(Clock& clock, QObject* parent) : QObject(parent), clock_(clock)
{
    timeout_ = clock_.createTimer(TimeoutMs, true, [this] {
        // Started by each get and stopped by abort, so it only fires for a fetch still waiting;
        // 15000 ms reads as "15 seconds".
        finish({false, QStringLiteral("no answer within %1 seconds").arg(TimeoutMs / 1000), {}});
    });
}

HttpFetch::~HttpFetch()
{
    abort();
}

void HttpFetch::get(const QString& host, quint16 port, const QString& path, Callback done)
{
    // A fetch still running is dropped and its callback is never called, since done_ is
    // overwritten on the next line.
    abort();
    done_ = std::move(done);
    reader_ = std::make_unique<HttpAnswerReader>(MaxBodyBytes, MaxBodyBytes);
    socket_ = std::make_unique<QTcpSocket>();
    // IPv6 literals hold colons and need brackets in Host: "::1" on port 8080 gives "[::1]:8080",
    // and port 80 is left out.
    QString hostLine = host.contains(u':') ? u'[' + host + u']' : host;
    if (port != 80)
        hostLine += u':' + QString::number(port);
    const QByteArray request = cp1252::encode(
        QStringLiteral("GET %1 HTTP/1.1\r\nHost: %2\r\nUser-Agent: Zentravo %3\r\nConnection: close\r\n\r\n")
            .arg(path, hostLine, QLatin1String(VersionText)));
    connect(socket_.get(), &QTcpSocket::connected, this, [this, request] { socket_->write(request); });
    connect(socket_.get(), &QTcpSocket::readyRead, this, [this] { read(false); });
    connect(socket_.get(), &QTcpSocket::disconnected, this, [this] { read(true); });
    connect(socket_.get(), &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
        // A server that closes after sending its answer raises this error, so it is read like a
        // normal disconnect and the answer is kept.
        if (error == QAbstractSocket::RemoteHostClosedError)
            read(true);
        else if (socket_)
            finish({false, cleanNetworkText(socket_->errorString()), {}});
    });
    timeout_->start();
    socket_->connectToHost(host, port);
}

void HttpFetch::abort()
{
    timeout_->stop();
    if (socket_) {
        socket_->disconnect(this);
        socket_->abort();
        socket_.release()->deleteLater(); // we may be inside one of its signals
    }
    reader_.reset();
}

void HttpFetch::read(bool closed)
{
    if (!socket_ || !reader_)
        return;
    reader_->feed(socket_->readAll());
    if (closed)
        reader_->close();
    const HttpAnswer& answer = reader_->answer();
    // A partial answer waits for more data unless the connection has closed, in which case
    // whatever arrived is judged.
    if (answer.state == HttpAnswer::State::Incomplete && !closed)
        return;
    Result result;
    // Order matters: a malformed answer reports the reader's own problem, and a 301 or 404 counts
    // as a failure since redirects are not followed.
    if (answer.state == HttpAnswer::State::Malformed)
        result.problem = answer.problem;
    else if (!answer.headComplete || answer.state != HttpAnswer::State::Complete)
        result.problem = QStringLiteral("the answer was cut off");
    else if (answer.statusCode < 200 || answer.statusCode > 299)
        result.problem = QStringLiteral("the server answered \"%1\"").arg(answer.statusLine);
    else if (answer.droppedBytes > 0)
        result.problem = QStringLiteral("the answer is longer than %1 bytes").arg(MaxBodyBytes);
    else {
        result.ok = true;
        result.body = answer.body;
    }
    finish(result);
}

void HttpFetch::finish(const Result& result)
{
    abort();
    // The callback may start the next fetch.
    const Callback done = std::exchange(done_, nullptr);
    // done_ was cleared before this call, so a get started from inside the callback keeps its
    // fresh done_, and each callback runs at most once.
    if (done)
        done(result);
}

} // namespace zentravo
