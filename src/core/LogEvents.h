#pragma once

#include <QString>
#include <QStringList>

namespace zentravo {

// What the game log says, one value type per kind of line. Each keeps the
// raw line, so a listener can log exactly what the server wrote.

// A chat line ("say" or "sayteam"): "time say;GUID;slot;name;<0x15>message".
struct ChatMessage {
    QString line;
    QString stamp;       // the time stamp, as the log writes it
    QString time;        // the stamp as the chat view shows it ("Chat Format", time zone)
    QString guid;
    QString slotText;    // as written; not always a number
    QString name;        // clan tag removed
    QString message;     // without the leading marker
    bool teamOnly = false;
    // The line split on ";": name without tag in [3], message with one leading marker in [4].
    QStringList fields;

    bool isCommand() const { return message.startsWith(u'!'); }
    // The chat view's line for this message: "time: name: message".
    QString shownText() const { return time + QStringLiteral(": ") + name + QStringLiteral(": ") + message; }
};

// A join ("J") or quit ("Q") line: "time J;GUID;slot;name".
struct PresenceChange {
    QString line;
    QString guid;
    QString slotText;
    QString name; // clan tag removed
    QString writtenName; // as the log writes it, clan tag included
};

// One side of a kill or damage line.
struct Combatant {
    QStringView guid;
    QStringView slotText;
    QStringView team;
    QStringView name; // as written, clan tag included
};

// A kill ("K") or damage ("D") line; both have the same thirteen fields.
// They are most of a busy log, so the fields are views into the event's own
// line, not copies: valid while the event lives (keep toString() of what
// must outlive the call).
struct CombatEvent {
    QString line;
    QString time; // kills only: the stamp as the chat view shows it
    Combatant victim;
    Combatant attacker;
    QStringView weapon;
    QStringView damage;
    QStringView meansOfDeath;
    QStringView hitLocation;

    CombatEvent() = default;
    // The fields point into line: a copy must point into its own.
    CombatEvent(const CombatEvent& other) = delete;
    CombatEvent& operator=(const CombatEvent&) = delete;
};

// A map started ("Init" line after a level exit).
struct MapStart {
    QString line;
    int playlist = 0; // 0 when the line names none
    QString mapName;
};

} // namespace zentravo
