#pragma once

#include "core/Clock.h"

namespace zentravo {

// Production clock: the local wall clock and QTimer on the Qt event loop.
class QtClock final : public Clock {
public:
    QDateTime now() const override;
    qint64 nowMs() const override;
    std::unique_ptr<Timer> createTimer() override;
    using Clock::createTimer;
};

} // namespace zentravo
