#pragma once

#include <QList>
#include <QString>

#include <utility>

namespace zentravo {

class Engine;

// How much the engine holds in the containers that follow the game (views,
// queue, buffers, look-ups): element counts, buffers in KiB (rounded up).
// Read-only; a long run shows whether something grows without bound.
struct EngineFootprint {
    QList<std::pair<QString, qint64>> parts; // name, items

    static EngineFootprint of(Engine& engine);
    qint64 total() const;
    QString describe() const; // "name=items ..." for a report line
};

} // namespace zentravo
