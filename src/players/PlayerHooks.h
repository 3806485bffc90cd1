#pragma once

#include <QString>

#include <functional>

namespace zentravo {

// One accepted line of a status reply, as the rules and the database see it.
struct StatusLine {
    int slot = 0;
    QString slotText;
    QString name;
    QString guid;
    QString ip;
    QString score;
    QString team;
    QString ping;    // "999" while connecting
    QString rawPing; // as the server wrote it
};

// Where the status parse hands each player to the rest of the program. Every
// hook is optional; the subsystems that own them plug in here.
struct PlayerHooks {
    std::function<void(const StatusLine&)> CheckBadNames; // unknown-soldier names
    std::function<void(const StatusLine&)> CheckBadxBox;  // console-style names
    std::function<void(const StatusLine&)> checkping;
    std::function<QString(const QString& guid)> CheckAdminGroup; // group name of a GUID
    std::function<void(const StatusLine&)> CheckPlayerDB;
    std::function<void(int slot)> checkDban;
    std::function<void()> refreshPlayerLog;
    std::function<void()> DoWelcomeCheck;
};

} // namespace zentravo
