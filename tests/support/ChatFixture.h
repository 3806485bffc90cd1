#pragma once

// Chat lines typed by players seated in the slot table, through the parser
// of the program's wired parts; what the program queues in answer, described
// one line per queued command.

#include "engine/EngineParts.h"

#include "WiredParts.h"

namespace zentravo::test {


// Players seated in the slot table; their database groups differ per test.
struct Seat {
    int slot;
    const char* guid;
    const char* name;
    const char* onlineGroup; // the group the last status poll wrote into the slot
};
inline const Seat Rook{1, "11", "Rook", "Member"};
inline const Seat Viper{4, "44", "Viper", "Member"};
inline const Seat Wolf{7, "77", "big bad wolf", "Member"};

struct ChatFixture : WiredParts {
    int stamp = 1765432100;

    explicit ChatFixture(const QByteArray& commandWords = {})
    {
        if (!commandWords.isNull())
            home.setLine("Command Words", "Command Words = " + commandWords);
        parts.database.open(QStringLiteral("Data\\playerdb.sqlite"), home.path());
        if (!loadSettings())
            qFatal("settings did not load");
        for (const Seat& seat : {Rook, Viper, Wolf})
            sit(seat);
        parts.parser.handleBatch({}); // the history: from now on the log is live
    }
    void sit(const Seat& seat)
    {
        PlayerSlot& s = parts.slots[seat.slot];
        s.Name = QString::fromLatin1(seat.name);
        s.Guid = QString::fromLatin1(seat.guid);
        s.Group = QString::fromLatin1(seat.onlineGroup);
        s.StatusSlot = seat.slot;
        ++parts.slots.OccupiedSlots;
        ++parts.slots.OnlinePlayerCount;
    }
    void record(const Seat& seat, const QString& group)
    {
        parts.database.addPlayer(QString::fromLatin1(seat.name), QString::fromLatin1(seat.guid), group);
    }
    QString chatLine(const QString& guid, const QString& slot, const QString& name, const QString& message)
    {
        return QStringLiteral("%1 say;%2;%3;%4;\x15%5").arg(++stamp).arg(guid, slot, name, message);
    }
    QString chatLine(const Seat& seat, const QString& message)
    {
        return chatLine(QString::fromLatin1(seat.guid), QString::number(seat.slot), QString::fromLatin1(seat.name),
                        message);
    }
    // One log batch; returns what it queued.
    // What the batch queued, in queue order: lines put at the front count
    // as well as lines added at the end.
    QStringList batch(const QStringList& lines)
    {
        const QStringList before = queued();
        parts.parser.handleBatch(lines);
        QStringList added = queued();
        for (const QString& line : before)
            added.removeOne(line);
        return added;
    }
    QStringList queued(qsizetype from = 0) const;
};

// "text" then, when set, " -> slot/guid" for a bound line and " by slot" for
// a line sent on a player's behalf.
inline QString describe(const QueuedCommand& command)
{
    QString text = command.text;
    if (command.target)
        text += QStringLiteral(" -> %1/%2").arg(command.target->slot).arg(command.target->guid);
    if (command.requester.kind == Requester::Kind::Player)
        text += QStringLiteral(" by %1").arg(command.requester.player.slot);
    return text;
}

inline QStringList ChatFixture::queued(qsizetype from) const
{
    QStringList out;
    const QList<QueuedCommand>& all = parts.queue.commands();
    for (qsizetype i = from; i < all.size(); ++i)
        out << describe(all[i]);
    return out;
}

inline QString tell(const Seat& to, const QString& text)
{
    return QStringLiteral("tell %1 ^1PM: %2 -> %1/%3 by %1").arg(to.slot).arg(text, QString::fromLatin1(to.guid));
}
inline QString said(const Seat& by, const QString& text)
{
    return QStringLiteral("say %1 by %2").arg(text).arg(by.slot);
}

} // namespace zentravo::test
