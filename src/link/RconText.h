#pragma once

#include <QString>

namespace zentravo {

// Text that came from players (names, chat, reasons typed in game) put into
// an RCON line: the characters the game's console reads as a command
// separator, a quote or a line end are removed, so the text cannot end the
// command or start another one.
inline QString rconSafe(QString text)
{
    text.remove(u';');
    text.remove(u'"');
    text.remove(u'\r');
    text.remove(u'\n');
    text.remove(QChar(u'\0'));
    return text;
}

} // namespace zentravo
