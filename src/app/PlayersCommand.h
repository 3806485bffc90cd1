#pragma once

#include "app/FolderCommand.h"
#include "players/PlayerDatabase.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace zentravo {

class Clock;

// "zentravo players [--home DIR] [--group G] [--name PIECE]": the player
// database as tab-separated text, a header line first, by record ID.
struct PlayersRequest {
    QString home; // empty: the per-user folder
    QString group; // empty: every group
    QString namePiece;
    bool help = false;
};

PlayersRequest parsePlayersArguments(const QStringList& args, QString* error);

// The header line and one record's line, each ending in "\n". A tab or line
// break inside a value is shown as "?" so every record stays one line.
QString playersHeader();
QString playerLine(const PlayerDatabase::ListedRecord& record);

// Lines go to write as they are read, so a large database is never held in
// memory; the outcome carries only a refusal or a failure.
CommandOutcome runPlayers(const PlayersRequest& request, const Clock& clock,
                          const std::function<void(const QString&)>& write);

QString playersUsageText();

} // namespace zentravo
