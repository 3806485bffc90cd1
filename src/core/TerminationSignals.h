#pragma once

#include <QObject>

class QSocketNotifier;

namespace zentravo {

// Turns SIGINT and SIGTERM into a Qt signal on the event loop, so the
// orderly shut-down runs on the one thread like everything else.
class TerminationSignals : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

    // False when the handlers could not be installed (the signals then end the process).
    bool isInstalled() const { return installed_; }

Q_SIGNALS:
    void received(int signal);

private:
    void drain();

    QSocketNotifier* notifier_ = nullptr;
    bool installed_ = false;
};

} // namespace zentravo
