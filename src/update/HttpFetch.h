#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QTcpSocket;

namespace zentravo {

class Clock;
class HttpAnswerReader;
class Timer;

// One plain HTTP/1.1 GET that never blocks: the answer (or why there is
// none) is handed to the callback once, from the event loop. Answers are
// bounded in size; the wait ends on the clock.
class HttpFetch : public QObject {
    Q_OBJECT
public:
    static constexpr int TimeoutMs = 15000;
    static constexpr qsizetype MaxBodyBytes = 64 * 1024;

    struct Result {
        bool ok = false;    // a complete 2xx answer
        QString problem;    // why not
        QByteArray body;
    };
    using Callback = std::function<void(const Result&)>;

    explicit HttpFetch(Clock& clock, QObject* parent = nullptr);
    ~HttpFetch() override;

    // Starts a GET of path on host:port; an earlier one still running is dropped.
    void get(const QString& host, quint16 port, const QString& path, Callback done);
    void abort();
    bool running() const { return socket_ != nullptr; }

private:
    void read(bool closed);
    void finish(const Result& result);

    Clock& clock_;
    std::unique_ptr<QTcpSocket> socket_;
    std::unique_ptr<HttpAnswerReader> reader_;
    std::unique_ptr<Timer> timeout_;
    Callback done_;
};

} // namespace zentravo
