#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class QTcpSocket;

namespace zentravo {

class ActivityLog;
class Clock;
class Timer;
struct Config;

// Fetches the tail of the game log from the log host once per log cycle
// (plain HTTP/1.1, "Range: bytes=-10000") and hands on the complete lines
// of the window.
class LogDownloader : public QObject {
    Q_OBJECT
public:
    static constexpr int TailBytes = 10000;
    static constexpr int FirstDownloadMs = 500;
    static constexpr int SenderMs = 100;
    static constexpr int ConnectTimeoutMs = 7000;
    static constexpr int AnswerTimeoutMs = 21000;
    // A host that streams without end is cut off here.
    static constexpr qsizetype MaxAnswerBytes = 1024 * 1024;

    LogDownloader(Clock& clock, const Config& config, ActivityLog& log, QObject* parent = nullptr);
    ~LogDownloader() override;

    void setHost(const QString& host, quint16 port);
    const QString& host() const { return host_; }

    // Arms the first download (500 ms) and the request sender.
    void start();
    void stop();
    void startDownload();

    // The path asked for: the log address without "http://" and the host.
    static QString LogRequestPath(const QString& logUrl, const QString& host, quint16 port);
    QByteArray requestText() const;

    bool connectionLost() const { return connectionLost_; }

Q_SIGNALS:
    // The complete lines of a downloaded tail window.
    void windowReceived(const QStringList& lines);
    // The host asked to wait this many seconds before the next download.
    void waitRequested(int seconds);
    // The log address is empty: the settings should be read again.
    void settingsReloadRequested();

private:
    void sendRequest();
    void onReadyRead();
    void evaluate(bool closed);
    void report(const QString& message);
    void closeConnection();

    Clock& clock_;
    const Config& config_;
    ActivityLog& log_;
    QString host_;
    quint16 port_ = 80;
    QString path_;
    std::unique_ptr<QTcpSocket> socket_;
    QByteArray answer_;
    bool LogConnected = false;
    bool LogRequestSent = false;
    bool LogRequestComplete = false;
    bool connectionLost_ = false;
    bool errorReported_ = false;
    bool noUrlReported_ = false;
    bool answered_ = false; // this download's answer was handled
    std::unique_ptr<Timer> firstDownload_;
    std::unique_ptr<Timer> sender_;
    std::unique_ptr<Timer> connectTimeout_;
    std::unique_ptr<Timer> answerTimeout_;
};

} // namespace zentravo
