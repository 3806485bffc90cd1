#pragma once

#include <QString>

namespace zentravo {

// One server slot as the last status poll listed it. Subsystems keep their
// own per-slot state (warnings, timers) in tables of their own.
struct PlayerSlot {
    // Refilled by every status parse.
    QString Name;   // "" = free
    QString Guid;
    QString Group;
    QString Ip;
    QString Ping;
    QString Score = QStringLiteral("0");
    int StatusSlot = 0; // the slot number once listed in this reply; MaxClients + 1 = not listed
    int DbId = 0;
    QString DbIdText;

    // The record of the occupant seen at the previous poll; differs from
    // DbIdText exactly when a new occupant has arrived. "0" once vacated.
    QString LastDbIdText;
};

} // namespace zentravo
