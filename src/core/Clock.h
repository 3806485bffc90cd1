#pragma once

#include <QDateTime>

#include <functional>
#include <memory>

namespace zentravo {

// A timer created by a Clock. Single-shot timers stop themselves before their
// callback runs, so a callback may restart its own timer.
class Timer {
public:
    virtual ~Timer() = default;

    virtual void start() = 0;              // (re)start with the current interval
    virtual void start(int intervalMs) = 0; // set the interval and (re)start
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
    virtual void setInterval(int intervalMs) = 0;
    virtual int interval() const = 0;
    virtual void setSingleShot(bool singleShot) = 0;
    virtual bool isSingleShot() const = 0;
    virtual void setCallback(std::function<void()> callback) = 0;
};

// Every reading of "now" and every timer of the program goes through a Clock,
// so tests can run minutes of schedule in microseconds.
class Clock {
public:
    virtual ~Clock() = default;

    virtual QDateTime now() const = 0;
    // The same instant as milliseconds since 1970, cheap enough for hot paths.
    virtual qint64 nowMs() const { return now().toMSecsSinceEpoch(); }
    virtual std::unique_ptr<Timer> createTimer() = 0;

    std::unique_ptr<Timer> createTimer(int intervalMs, bool singleShot, std::function<void()> callback)
    {
        auto timer = createTimer();
        timer->setInterval(intervalMs);
        timer->setSingleShot(singleShot);
        timer->setCallback(std::move(callback));
        return timer;
    }
};

} // namespace zentravo
