#pragma once

// Turns SIGINT and SIGTERM into a Qt signal through a self-pipe, so the
// event loop ends cleanly instead of the process dying mid-write.

#include <QObject>

class QSocketNotifier;

namespace zentravo::gamesim {

class UnixSignals : public QObject {
    Q_OBJECT
public:
    explicit UnixSignals(QObject* parent = nullptr);
    ~UnixSignals() override;

    bool install();

Q_SIGNALS:
    void terminationRequested(int signalNumber);

private:
    void drain();

    QSocketNotifier* m_notifier = nullptr;
};

} // namespace zentravo::gamesim
