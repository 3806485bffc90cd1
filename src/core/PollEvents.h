#pragma once

#include <QString>

namespace zentravo {

// One accepted player line of a status reply.
struct StatusLine {
    int slot = 0;
    QString slotText;
    QString name;    // colour codes removed, words joined by single blanks
    QString guid;
    QString ip;
    QString score;
    QString team;
    QString ping;    // "999" while connecting
    QString rawPing; // as the server wrote it
};

} // namespace zentravo
