#pragma once

#include <QDate>
#include <QObject>
#include <QString>

#include <memory>

namespace zentravo {

class Clock;
class HttpFetch;
class Prompts;
class Timer;

// Asks the update server (the "Update Server" setting, http://HOST[:PORT][/PATH];
// empty: never) for its version text, on request and once a day when
// "AutoUpdate" is 1. A newer version (compared number by number) is offered;
// accepting fetches the new version's address from "new.html" and hands it
// on through updateChosen. Nothing blocks: the answers arrive on the event loop.
class UpdateCheck : public QObject {
    Q_OBJECT
public:
    static constexpr int AutomaticDelayMs = 1000;
    // How often a long-running program looks whether the day has changed.
    static constexpr int DayWatchMs = 60 * 60 * 1000;
    static constexpr auto ServerKey = "Update Server";

    enum class Outcome { Newer, Latest, Failed, Off };

    UpdateCheck(Clock& clock, Prompts& prompts, QString settingsPath, QObject* parent = nullptr);
    ~UpdateCheck() override;

    // The version compared with; the program's own unless a test sets another.
    void setRunningVersion(const QString& version) { running_ = version; }

    // Reads the server address, "AutoUpdate" and "Last Check" again (after
    // every settings load) and arms the automatic check.
    void reloadSettings();
    // The menu's "Check for Updates": every outcome is shown.
    void checkNow();
    // The automatic check: quiet, at most once per calendar day.
    void automaticCheck();
    // The menu's "Automatically Check"; saved under "AutoUpdate".
    void setAutomatic(bool on);
    bool automatic() const { return automatic_; }
    QString serverAddress() const { return server_; }
    QDate lastCheck() const { return lastCheck_; }
    bool busy() const;

Q_SIGNALS:
    void checked(zentravo::UpdateCheck::Outcome outcome, const QString& version);
    // The operator accepted the update: open this address at exit and shut down.
    void updateChosen(const QString& address);

private:
    void readSettings();
    void run(bool showMessages);
    void versionAnswered(bool showMessages, bool ok, const QByteArray& body);
    void offer(const QString& version);
    void fail(bool showMessages);
    bool splitServer(QString* host, quint16* port, QString* path) const;

    Clock& clock_;
    Prompts& prompts_;
    QString settingsPath_;
    QString running_;
    QString server_;
    bool automatic_ = false;
    QDate lastCheck_;
    std::unique_ptr<HttpFetch> fetch_;
    std::unique_ptr<Timer> firstCheck_;
    std::unique_ptr<Timer> dayWatch_;
};

} // namespace zentravo
