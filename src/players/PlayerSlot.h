#pragma once

#include <QString>

namespace zentravo {

// One server slot as the tool knows it.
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

    // Kept across polls until the occupant leaves or changes.
    QString LastDbIdText;
    QString WelcomeText;
    QString LastKillText;
    int Health = 0;
    int Downed = 0;
    QString LastDamageTime;
    int WeaponWarnings = 0;
    bool WeaponWarnedInBatch = false;
    int LanguageWarnings = 0;
    bool LanguageWarnedInBatch = false;
    int PingWarnings = 0;
    int PingCheckMinute = 0;
    bool RankShownInBatch = false;
};

} // namespace zentravo
