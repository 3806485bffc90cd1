#include "logfeed/LogDownloader.h"

#include "core/Clock.h"
#include "core/Config.h"
#include "core/Cp1252.h"
#include "core/Version.h"
#include "logfeed/HttpAnswer.h"
#include "logs/ActivityLog.h"

#include <QRegularExpression>
#include <QTcpSocket>

namespace zentravo {

LogDownloader::LogDownloader(Clock& clock, const Config& config, ActivityLog& log, QObject* parent)
    : QObject(parent), clock_(clock), config_(config), log_(log), host_(QLatin1String(DefaultLogHost))
{
    firstDownload_ = clock_.createTimer(FirstDownloadMs, true, [this] { startDownload(); });
    sender_ = clock_.createTimer(SenderMs, false, [this] { sendRequest(); });
    connectTimeout_ = clock_.createTimer(ConnectTimeoutMs, true, [this] {
        connectTimeout_->stop();
        log_.SMS(QStringLiteral("Connection timeout while connecting to ") + host_, colour::Red);
        closeConnection();
        connectionLost_ = true;
    });
    answerTimeout_ = clock_.createTimer(AnswerTimeoutMs, true, [this] {
        log_.SMS(QStringLiteral("Error retrieving the log file, check the LOG URL is correct or it may be GameServers "
                                "problem..."),
                 colour::Red);
    });
}

LogDownloader::~LogDownloader()
{
    closeConnection();
}

void LogDownloader::setHost(const QString& host, quint16 port)
{
    host_ = host;
    port_ = port;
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
    answerTimeout_->stop();
    closeConnection();
}

QString LogDownloader::LogRequestPath(const QString& logUrl, const QString& host, quint16 port)
{
    QString path = logUrl;
    path.remove(QStringLiteral("http://") + host);
    // An address that names the log host's port as well.
    static const QRegularExpression portPrefix(QStringLiteral("^:(\\d+)(?=/)"));
    const auto match = portPrefix.match(path);
    if (match.hasMatch() && match.captured(1).toUInt() == port)
        path.remove(0, match.capturedLength());
    return path;
}

QByteArray LogDownloader::requestText() const
{
    const QString hostHeader = port_ == 80 ? host_ : QStringLiteral("%1:%2").arg(host_).arg(port_);
    const QString text = QStringLiteral("GET %1 HTTP/1.1\r\nHost: %2\r\nRange: bytes=-%3 \r\nUser-Agent: Zentravo "
                                        "%4.%5\r\n\r\n")
                             .arg(path_, hostHeader)
                             .arg(TailBytes)
                             .arg(VersionMajor)
                             .arg(VersionMinor);
    return cp1252::encode(text);
}

void LogDownloader::closeConnection()
{
    if (!socket_)
        return;
    socket_->disconnect(this);
    socket_->abort();
    socket_.release()->deleteLater(); // we may be inside one of its signals
}

void LogDownloader::startDownload()
{
    if (socket_ && (socket_->state() == QAbstractSocket::ConnectingState ||
                    socket_->state() == QAbstractSocket::HostLookupState))
        return;
    connectTimeout_->start();
    LogConnected = false;
    closeConnection();
    if (config_.LogUrl.isEmpty())
        Q_EMIT settingsReloadRequested();
    if (config_.LogUrl.isEmpty()) {
        // Nothing to fetch until the server is configured.
        connectTimeout_->stop();
        if (!noUrlReported_)
            log_.SMS(QStringLiteral("No Log URL is set: the game log is not followed"), colour::Red);
        noUrlReported_ = true;
        return;
    }
    noUrlReported_ = false;
    path_ = LogRequestPath(config_.LogUrl, host_, port_);
    errorReported_ = false;
    answered_ = false;
    LogRequestComplete = false;
    LogRequestSent = false;
    answer_.clear();

    socket_ = std::make_unique<QTcpSocket>();
    QTcpSocket* socket = socket_.get();
    connect(socket, &QTcpSocket::readyRead, this, &LogDownloader::onReadyRead);
    connect(socket, &QTcpSocket::bytesWritten, this, [this] {
        if (socket_ && socket_->bytesToWrite() == 0)
            LogRequestComplete = true;
    });
    connect(socket, &QTcpSocket::disconnected, this, [this] {
        LogConnected = false;
        if (!answered_ && !answer_.isEmpty())
            evaluate(true);
    });
    connect(socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
        if (error == QAbstractSocket::RemoteHostClosedError)
            return; // an answer ended by closing is handled as "disconnected"
        if (socket_)
            log_.SMS(socket_->errorString(), colour::Red);
        closeConnection();
    });
    socket->connectToHost(host_, port_);
}

void LogDownloader::sendRequest()
{
    if (!socket_ || socket_->state() != QAbstractSocket::ConnectedState || LogRequestSent || LogRequestComplete)
        return;
    if (connectionLost_) {
        connectionLost_ = false;
        log_.SMS(QStringLiteral("Connection to GameServers re-established"));
    }
    LogConnected = true;
    connectTimeout_->stop();
    answer_.clear();
    // A pending answer time-out keeps running: a host that accepts and never
    // answers is reported even when downloads start more often than 21 s.
    if (!answerTimeout_->isActive())
        answerTimeout_->start();
    LogRequestSent = true;
    socket_->write(requestText());
}

void LogDownloader::onReadyRead()
{
    if (!socket_)
        return;
    LogRequestSent = false;
    const QByteArray data = socket_->readAll();
    if (data.isEmpty())
        return;
    answerTimeout_->stop();
    if (answered_)
        return; // the rest of an answer already handled
    answer_ += data;
    if (answer_.size() > MaxAnswerBytes) {
        answered_ = true;
        report(QStringLiteral("The log host sent more than %1 bytes; the download was abandoned").arg(MaxAnswerBytes));
        closeConnection();
        return;
    }
    evaluate(false);
}

void LogDownloader::report(const QString& message)
{
    if (errorReported_)
        return;
    errorReported_ = true;
    log_.SMS(message, colour::Red);
}

void LogDownloader::evaluate(bool closed)
{
    const HttpAnswer answer = HttpAnswer::parse(answer_, closed);
    if (answer.statusLine.isEmpty())
        return;
    if (answer.state == HttpAnswer::State::Malformed) {
        answered_ = true;
        report(QStringLiteral("Log URL problem - ") + answer.statusLine);
        closeConnection();
        return;
    }
    if (answer.statusCode == 200 || answer.statusCode == 206) {
        if (answer.state != HttpAnswer::State::Complete)
            return;
        answered_ = true;
        closeConnection();
        Q_EMIT windowReceived(completeLogLines(answer, TailBytes));
        return;
    }
    if (answer.statusCode == 403) {
        static const QRegularExpression wait(QStringLiteral("wait\\s*(\\d+)"), QRegularExpression::CaseInsensitiveOption);
        const auto match = wait.match(HttpAnswer::text(answer_));
        if (match.hasMatch()) {
            answered_ = true;
            const int seconds = match.captured(1).left(5).toInt();
            // Less than a second would stop the downloads for good.
            if (seconds >= 1)
                Q_EMIT waitRequested(seconds);
        }
        return;
    }
    if (answer.statusLine.endsWith(u"Not Found") || answer.statusCode == 404) {
        answered_ = true;
        report(QStringLiteral("Invalid GameServer URL - please fix!"));
        return;
    }
    // Other answers are judged once they are whole.
    if (answer.state != HttpAnswer::State::Complete && !closed)
        return;
    answered_ = true;
    if (HttpAnswer::text(answer_).contains(QStringLiteral("<head><title>400 Bad Request</title></head>")))
        report(QStringLiteral("Invalid GameServer URL - Error 400 (Bad Request)"));
    else
        report(QStringLiteral("Log URL problem - ") + answer.statusLine);
}

} // namespace zentravo
