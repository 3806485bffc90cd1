/*
 * Tracks the RCON server and the log host, each as a state and the moment it began. Every
 * transition passes through enter, which stamps the clock's time and emits changed only on a real
 * change. RCON turns silent only after repeated misses, while one log failure marks the log feed
 * silent.
 */
#include "engine/LinkHealth.h"

#include "core/Clock.h"

namespace zentravo {

LinkHealth::LinkHealth(const Clock& clock, QObject* parent) : QObject(parent), clock_(clock) {}

void LinkHealth::enter(Link& link, State state)
{
    // Repeats keep the first moment: "since" is when it began.
    if (link.state == state)
        return;
    link.state = state;
    link.since = clock_.now();
    Q_EMIT changed();
}

void LinkHealth::rconAnswered()
{
    rconMisses_ = 0;
    enter(rcon_, State::Answering);
}

void LinkHealth::rconMissed()
{
    // With a threshold of 2, the second miss in a row turns RCON silent; further misses keep
    // counting, but enter ignores the repeat, so since stays at that second miss.
    if (++rconMisses_ >= RconMissesBeforeSilent)
        enter(rcon_, State::Silent);
}

void LinkHealth::logAnswered()
{
    enter(log_, State::Answering);
}

void LinkHealth::logFailed()
{
    enter(log_, State::Silent);
}

void LinkHealth::logLinesArrived()
{
    lastLogLines_ = clock_.now();
    logAnswered();
}

QString LinkHealth::describe(const Link& link)
{
    const QString time = link.since.toString(QStringLiteral("HH:mm:ss"));
    switch (link.state) {
    case State::Answering:
        return QStringLiteral("connected since ") + time;
    case State::Silent:
        return QStringLiteral("not answering since ") + time;
    case State::Waiting:
        break;
    }
    return QStringLiteral("waiting for a first answer");
}

} // namespace zentravo
