#pragma once

// Text of the two informational RCON replies, laid out column for column
// as live servers print them.

#include "SimTypes.h"

#include <QByteArray>

#include <map>

namespace zentravo::gamesim {

// "teamstatus": map line, heading, dashes, one line per occupied slot.
// lastmsg of a connecting player counts from its connect; the democlient's
// from the server start.
QByteArray teamStatusText(const QByteArray& map, const std::map<int, Player>& players, qint64 nowMs,
                          qint64 serverStartMs);

// One player line of the above, without its line feed.
QByteArray teamStatusLine(const Player& player, qint64 lastMsg);

struct ServerInfo {
    int slots = 18;
    QByteArray hostname;
    QByteArray gametype;
    QByteArray map;
    int playlist = 1;
    int ranked = 2;
};

// "serverinfo": a title line, then one "key value" line per setting in a
// fixed order, so readers can pick values by line number.
QByteArray serverInfoText(const ServerInfo& info);

} // namespace zentravo::gamesim
