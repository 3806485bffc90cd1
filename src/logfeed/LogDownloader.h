#pragma once

#include "logfeed/LogTail.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QTcpSocket;

namespace zentravo {

class ActivityLog;
class Clock;
class HttpAnswerReader;
class Timer;
struct Config;

// Where the game log is fetched from.
struct LogAddress {
    QString host;
    quint16 port = 80;
    QString path;
};

// Fetches the tail of the game log from the log host once per log cycle
// (plain HTTP/1.1, "Range: bytes=-10000", larger while catching up) and hands
// on the lines that are new since the previous download.
class LogDownloader : public QObject {
    Q_OBJECT
public:
    static constexpr int FirstDownloadMs = 500;
    static constexpr int SenderMs = 100;
    static constexpr int ConnectTimeoutMs = 7000;
    // Also how long the next cycle waits for a download still in flight.
    static constexpr int AnswerTimeoutMs = 21000;
    // The body kept in memory; a longer one keeps only its last tail.
    static constexpr qsizetype MaxAnswerBytes = 1024 * 1024;
    // The longest wait a log host may ask for.
    static constexpr int MaxWaitSeconds = 99;

    LogDownloader(Clock& clock, const Config& config, ActivityLog& log, QObject* parent = nullptr);
    ~LogDownloader() override;

    // Fetch from this host and port whatever the Log URL names ("--log-host").
    void setHostOverride(const QString& host, quint16 port);
    // The host of the current (or last) download.
    const QString& host() const { return address_.host; }
    quint16 port() const { return address_.port; }

    // Arms the first download (500 ms) and the request sender.
    void start();
    void stop();
    void startDownload();

    // The Log URL "http://HOST[:PORT]/PATH" names the host, port and path; a
    // bare path is on the build's log host. An override replaces the host and
    // port either way. Nothing when the address cannot be used.
    static std::optional<LogAddress> resolveLogAddress(const QString& logUrl, const QString& buildHost,
                                                       const QString& overrideHost = QString(),
                                                       quint16 overridePort = 80);
    QByteArray requestText() const;
    qint64 tailBytes() const { return tailBytes_; }

    bool connectionLost() const { return connectionLost_; }
    // What the download holds in memory: answer bytes, and the lines kept to
    // find the next window's new lines.
    qint64 heldBytes() const;
    qsizetype markLines() const { return tail_.markLines(); }

Q_SIGNALS:
    // The new lines of a downloaded window (the first window: the log's history).
    void linesReceived(const QStringList& lines);
    // The host asked to wait this many seconds before the next download.
    void waitRequested(int seconds);
    // The log address is empty: the settings should be read again.
    void settingsReloadRequested();
    // A download ended with the log (answered) or without it (failed).
    void answered();
    void failed();

private:
    bool inFlight() const;
    void sendRequest();
    void onReadyRead();
    void onClosed();
    void onAnswerTimeout();
    void evaluate(bool closed);
    void finish();
    void answerRead();
    bool handleWait();
    void report(const QString& message);
    void reportDropped(const QString& message);
    void closeConnection();

    Clock& clock_;
    const Config& config_;
    ActivityLog& log_;
    QString overrideHost_;
    quint16 overridePort_ = 80;
    LogAddress address_;
    qint64 tailBytes_ = LogTail::TailBytes;
    qint64 requestedBytes_ = LogTail::TailBytes; // asked for by the current download
    LogTail tail_;
    std::unique_ptr<QTcpSocket> socket_;
    std::unique_ptr<HttpAnswerReader> reader_;
    bool requestSent_ = false;
    bool answered_ = false;       // this download is over: its answer was handled, or it was given up
    bool overdue_ = false;        // past the answer time-out: the next cycle starts over
    bool errorReported_ = false;  // this download reported its answer already
    bool connectionLost_ = false; // a connect time-out was reported; no connection since
    bool dropped_ = false;        // a dropped connection was reported; no answer read since
    bool cappedWaitReported_ = false;
    bool noUrlReported_ = false;
    bool badUrlReported_ = false;
    std::unique_ptr<Timer> firstDownload_;
    std::unique_ptr<Timer> sender_;
    std::unique_ptr<Timer> connectTimeout_;
    std::unique_ptr<Timer> answerTimeout_;
};

} // namespace zentravo
