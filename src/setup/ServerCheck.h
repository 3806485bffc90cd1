#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QTcpSocket;
class QUdpSocket;

namespace zentravo {

class Clock;
class HttpAnswerReader;
class Timer;

// What the operator types in for the game server.
struct ServerEntry {
    QString displayName;
    QString address;
    QString port;
    QString password;
    QString logUrl;
};

// What the checks learn from the server.
struct ServerFindings {
    QString hostName;
    int slots = 0;
    QString ranked;
    QString mapExclusions;
    QString gametypeExclusions;
};

// How a progress line is shown: default, a good note (blue), a problem (red).
enum class CheckTone { Plain, Good, Bad };

// The message box a failed check ends with.
struct CheckFailure {
    QString title;
    QString text;
};

// The entry as the settings file holds it ("FIRST" reads as no name); the
// empty entry's defaults when the file has no server block.
ServerEntry storedServerEntry(const QString& settingsPath);

// Proves a server entry before anything is saved: RCON login by
// "serverinfo" (host name, slot count, ranked state), the server's map and
// game-type exclusions, then one fetch of the game log's tail. Only when
// every step passed is the server block written (when a settings path is
// given). Every wait ends on the clock's time-out; any failure or cancel
// returns to Idle with nothing written.
class ServerCheck : public QObject {
    Q_OBJECT
public:
    static constexpr int TimeoutMs = 15000;
    // The pause between two RCON queries, so the server does not drop one.
    static constexpr int QueryPauseMs = 600;
    static constexpr int LogTailBytes = 1000;

    enum class Step { Idle, Login, MapExclusion, GametypeExclusion, LogUrl, Passed };
    Q_ENUM(Step)

    explicit ServerCheck(Clock& clock, QObject* parent = nullptr);
    ~ServerCheck() override;

    // Where a passed check writes the server block; empty: nowhere.
    void setSettingsPath(const QString& path) { settingsPath_ = path; }
    // Fetch the log from this host and port whatever host the Log URL names
    // (the program's "--log-host").
    void setLogHostOverride(const QString& host, quint16 port)
    {
        overrideHost_ = host;
        overridePort_ = port;
    }

    // Why an entry cannot be checked at all (before any traffic), or nothing.
    static std::optional<CheckFailure> entryProblem(const ServerEntry& entry);

    void start(const ServerEntry& entry);
    void cancel();

    Step step() const { return step_; }
    bool running() const { return step_ != Step::Idle && step_ != Step::Passed; }
    const ServerEntry& entry() const { return entry_; }
    const ServerFindings& findings() const { return findings_; }
    // The nine [Server Settings] values in file order.
    QStringList serverBlock() const;

Q_SIGNALS:
    void progress(const QString& line, zentravo::CheckTone tone);
    void stepChanged(zentravo::ServerCheck::Step step);
    void failed(const zentravo::CheckFailure& failure);
    void passed();

private:
    void setStep(Step step);
    void fail(const QString& title, const QString& text, const QString& report = QString());
    void reset();
    void sendRcon(const QString& command, bool login);
    void readRcon();
    void handleLogin(const QString& text);
    void handleExclusion(const QString& text);
    void startLogTest();
    void readLog(bool closed);
    void finishLog();
    void timedOut();

    Clock& clock_;
    QString settingsPath_;
    QString overrideHost_;
    quint16 overridePort_ = 80;
    ServerEntry entry_;
    ServerFindings findings_;
    Step step_ = Step::Idle;
    QHostAddress address_;
    quint16 port_ = 0;
    int generation_ = 0; // a host look-up answering after a reset is dropped
    std::unique_ptr<QUdpSocket> rcon_;
    std::unique_ptr<QTcpSocket> log_;
    std::unique_ptr<HttpAnswerReader> reader_;
    bool logAnswered_ = false;
    std::unique_ptr<Timer> timeout_;
    std::unique_ptr<Timer> queryPause_;
};

} // namespace zentravo
