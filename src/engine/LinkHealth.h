#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>

namespace zentravo {

class Clock;

// Whether the game server (RCON) and the log host are answering, and since
// when, so the window never shows a silent server's last players and map as
// current. Fed by the transport and the log downloader; times from the Clock.
class LinkHealth : public QObject {
    Q_OBJECT
public:
    enum class State { Waiting, Answering, Silent };
    struct Link {
        State state = State::Waiting;
        QDateTime since; // when the state began; invalid while waiting
        bool operator==(const Link&) const = default;
    };

    // Player-list requests left unanswered in a row (7 s each) before the
    // server counts as silent: one lost datagram is not an outage.
    static constexpr int RconMissesBeforeSilent = 2;

    explicit LinkHealth(const Clock& clock, QObject* parent = nullptr);

    void rconAnswered();
    void rconMissed();
    void logAnswered();
    void logFailed();
    // New game-log lines arrived.
    void logLinesArrived();

    const Link& rcon() const { return rcon_; }
    const Link& logFeed() const { return log_; }
    bool serverSilent() const { return rcon_.state == State::Silent; }
    QDateTime lastLogLines() const { return lastLogLines_; }

    // "connected since 21:30:05", "not answering since 21:31:12", "waiting for a first answer".
    static QString describe(const Link& link);

Q_SIGNALS:
    void changed();

private:
    void enter(Link& link, State state);

    const Clock& clock_;
    Link rcon_;
    Link log_;
    int rconMisses_ = 0;
    QDateTime lastLogLines_;
};

} // namespace zentravo
