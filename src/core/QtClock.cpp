/*
 * Production clock: wall time comes from QDateTime, and each Timer wraps a QTimer plus a stored
 * callback, so it fires on the event loop of the thread that owns it.
 */
#include "core/QtClock.h"

#include <QTimer>

namespace zentravo {

namespace {

class QtTimer final : public Timer {
public:
    QtTimer()
    {
        // Asks Qt to keep millisecond accuracy instead of coarsening the interval.
        timer_.setTimerType(Qt::PreciseTimer);
        // The connection ends when timer_ is destroyed with this object, so the captured this
        // never dangles.
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            // A timer fired before any callback was set does nothing.
            if (callback_)
                callback_();
        });
    }

    void start() override { timer_.start(); }
    void start(int intervalMs) override { timer_.start(intervalMs); }
    void stop() override { timer_.stop(); }
    bool isActive() const override { return timer_.isActive(); }
    void setInterval(int intervalMs) override { timer_.setInterval(intervalMs); }
    int interval() const override { return timer_.interval(); }
    void setSingleShot(bool singleShot) override { timer_.setSingleShot(singleShot); }
    bool isSingleShot() const override { return timer_.isSingleShot(); }
    void setCallback(std::function<void()> callback) override { callback_ = std::move(callback); }

private:
    QTimer timer_;
    std::function<void()> callback_;
};

} // namespace

qint64 QtClock::nowMs() const
{
    // Skips building a QDateTime, which is what makes nowMs cheap.
    return QDateTime::currentMSecsSinceEpoch();
}

QDateTime QtClock::now() const
{
    return QDateTime::currentDateTime();
}

std::unique_ptr<Timer> QtClock::createTimer()
{
    return std::make_unique<QtTimer>();
}

} // namespace zentravo
