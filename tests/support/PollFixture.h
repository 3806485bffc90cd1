#pragma once

// Status replies parsed by the program's wired parts, with the rules that
// act on listed players registered; what they queue, one line per command
// with its kind and the player it is bound to, and what they report.

#include "QueuedLines.h"
#include "enforcement/NameChecks.h"
#include "enforcement/PingKicker.h"
#include "enforcement/ReservedSlot.h"
#include "messages/WelcomeMessage.h"

#include "WiredParts.h"

#include <utility>

namespace zentravo::test {

// A player line of a "teamstatus" reply.
inline QString statusLine(int slot, const QString& guid, const QString& name, const QString& ping = QStringLiteral("50"),
                          const QString& score = QStringLiteral("10"))
{
    return QStringLiteral("%1 %2 %3 %4 %5 1 0 10.0.0.%1:3074 100 25000").arg(QString::number(slot), score, ping, guid, name);
}

struct PollFixture : WiredParts {

    // settings: "key" and the whole line that replaces it.
    explicit PollFixture(const QList<std::pair<QByteArray, QByteArray>>& settings = {})
    {
        for (const auto& [key, line] : settings)
            home.setLine(key, line);
        if (!parts.database.open(QStringLiteral("Data\\playerdb.sqlite"), home.path()).ok)
            qFatal("database not opened");
        if (!loadSettings())
            qFatal("settings not loaded");
        parts.slots.setMaxClients(parts.config.MaxClients);
        parts.online.createRows(parts.config.MaxClients);
        parts.parser.handleBatch({}); // the history: the log is live
        logReports();
    }

    template <class T>
    T& rule() { return *parts.registry.find<T>(); }

    // One reply (the queue holds afterwards): the map, the heading, the democlient (when recording) and the players.
    void poll(const QStringList& players, bool democlient = true)
    {
        QStringList lines{QStringLiteral("map: mp_nuked"),
                          QStringLiteral("num score ping guid   name            team lastmsg address               qport rate"),
                          QStringLiteral("--- ----- ---- ------ --------------- ---- ------- --------------------- ----- -----")};
        if (democlient)
            lines << QStringLiteral("  0     0    0      0 democlient 0 1 unknown 1 5000");
        parts.poller.parseReply(lines + players);
        // Held, so that what the rules queued stays to be seen while virtual time passes.
        parts.queue.stop();
    }

    // Every queued line in order: its kind, its text and the player it is bound to.
    QStringList queued() const
    {
        return queuedLines(parts.queue, false);
    }
    // What one reply queued, in queue order (lines put at the front too).
    QStringList pollQueued(const QStringList& players, bool democlient = true)
    {
        const QStringList before = queued();
        poll(players, democlient);
        QStringList added = queued();
        for (const QString& line : before)
            added.removeOne(line);
        return added;
    }
    // What one reply reported to the server log.
    QStringList pollLogged(const QStringList& players, bool democlient = true)
    {
        const qsizetype from = logged.size();
        poll(players, democlient);
        return logged.mid(from);
    }
};

} // namespace zentravo::test
