#pragma once

#include "app/FolderCommand.h"

#include <QString>
#include <QStringList>

namespace zentravo {

class Clock;

// "zentravo unban [--home DIR] GUID [GROUP]": lifts a ban from outside the
// running program: the banned record's group becomes GROUP, then the game
// server is told to forget him ("unbanuser" and his name).
struct UnbanRequest {
    QString home; // empty: the per-user folder
    QString guid;
    QString group = QStringLiteral("Default");
    bool help = false;
};

// Exit status when the record was changed but the game server was not told
// (no answer, password refused, no name to tell it): the line to type by
// hand is on standard error.
inline constexpr int ServerNotToldExit = 3;
// How long the game server has to answer.
inline constexpr int UnbanReplyTimeoutMs = 3000;

UnbanRequest parseUnbanArguments(const QStringList& args, QString* error);

// The server's unban line for a record's name, or empty when nothing of the
// name is left once the characters that could end the line are removed.
QString unbanLine(const QString& userName);

CommandOutcome runUnban(const UnbanRequest& request, Clock& clock);

QString unbanUsageText();

} // namespace zentravo
