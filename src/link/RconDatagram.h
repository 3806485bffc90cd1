#pragma once

#include <QByteArray>
#include <QString>

namespace zentravo::rcon {

// A first status datagram this long or longer is followed by a second one.
constexpr qsizetype FullDatagramBytes = 1167;

// Four 0xFF bytes, 0x00, the password, one blank, the command (Windows-1252,
// no terminator).
QByteArray buildRequest(const QString& password, const QString& command);

// Whether a datagram carries the reply header (four 0xFF bytes).
bool isReply(const QByteArray& datagram);

// Reply cleaning: colour codes ^0..^7, 0xFF runs and 0x01 removed, for
// command replies "print" becomes "Command Executed", line feeds become CR LF,
// other control characters become '?'.
QString cleanReply(const QByteArray& datagram, bool commandReply);

} // namespace zentravo::rcon
