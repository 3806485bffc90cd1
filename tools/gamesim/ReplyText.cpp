/*
 * Builds the teamstatus and serverinfo reply texts byte for byte. teamStatusText writes the map,
 * heading and dash lines, works out each player's lastmsg, and hands each player to
 * teamStatusLine. teamStatusLine pads fixed-width columns with rjust and applies the player's
 * LineShape. serverInfoText prints a fixed list of settings, filling a few of them from the
 * ServerInfo argument.
 */
#include "ReplyText.h"

#include "SimText.h"

namespace zentravo::gamesim {

QByteArray teamStatusLine(const Player& p, qint64 lastMsg)
{
    QByteArray ping = QByteArray::number(p.ping);
    // ZMBI wins over CNCT, so the zombie shape shows ZMBI even while the player is connecting.
    if (p.shape == LineShape::Zombie)
        ping = "ZMBI";
    else if (p.connecting)
        ping = "CNCT";

    const QByteArray address = p.demo ? QByteArray("unknown") : p.ip + ':' + QByteArray::number(p.port);
    const QByteArray qport = QByteArray::number(p.qport);
    // The qport ends in a fixed column, one further right on the democlient's
    // line; live servers lose one more blank of padding when the port is
    // negative.
    qsizetype gap = (p.demo ? 28 : 27) - address.size() - qport.size() - (p.port < 0 ? 1 : 0);
    // An overlong address still keeps one blank before the qport; only the PortsRunTogether shape
    // removes it.
    if (gap < 1)
        gap = 1;
    if (p.shape == LineShape::PortsRunTogether)
        gap = 0;

    // rjust never truncates, so oversized values push later columns right. The name, with ^7
    // appended, is left-justified to 16 bytes and is not cut either.
    QByteArray line = rjust(p.slot, 3) + ' ' + rjust(p.score, 5) + ' ' + rjust(ping, 4) + ' '
        + rjust(p.guid, 10) + ' ' + (p.name + "^7").leftJustified(16) + rjust(p.team, 4) + ' '
        + rjust(lastMsg, 7) + ' ' + address + QByteArray(gap, ' ') + qport;
    // The NineColumns shape leaves out the trailing rate column entirely.
    if (p.shape != LineShape::NineColumns)
        line += ' ' + rjust(p.rate, 5);
    return line;
}

QByteArray teamStatusText(const QByteArray& map, const std::map<int, Player>& players, qint64 nowMs,
                          qint64 serverStartMs)
{
    QByteArray text = "map: " + map + '\n';
    text += "num score ping guid       name            team lastmsg address               qport rate\n";
    text += "--- ----- ---- ---------- --------------- ---- ------- --------------------- ----- -----\n";
    // std::map iterates in ascending key order, so the lines come out sorted by slot.
    for (const auto& [slot, player] : players) {
        // Players who are neither the democlient nor connecting show lastmsg 0.
        qint64 lastMsg = 0;
        if (player.demo)
            lastMsg = nowMs - serverStartMs;
        else if (player.connecting)
            lastMsg = nowMs - player.connectStartMs;
        // The value is capped at 9999999 so it fits the seven-character column.
        text += teamStatusLine(player, qMin<qint64>(lastMsg, 9999999)) + '\n';
    }
    return text;
}

QByteArray serverInfoText(const ServerInfo& info)
{
    const QList<QPair<QByteArray, QByteArray>> settings = {
        {"sv_maxclients", QByteArray::number(info.slots)},
        {"g_compassShowEnemies", "0"},
        {"g_gametype", info.gametype},
        {"gamename", "Call of Duty: Black Ops"},
        {"mapname", info.map},
        {"playlist", QByteArray::number(info.playlist)},
        {"playlist_enabled", "1"},
        {"playlist_entry", "1"},
        {"protocol", "2117"},
        {"scr_team_fftype", "0"},
        {"shortversion", "7"},
        {"sv_hostname", info.hostname},
        {"sv_maxPing", "0"},
        {"sv_minPing", "0"},
        {"sv_privateClients", "0"},
        {"sv_privateClientsForClients", "0"},
        {"sv_pure", "1"},
        {"sv_ranked", QByteArray::number(info.ranked)},
        {"sv_security", "1"},
        {"sv_voice", "1"},
    };
    // leftJustified(28) pads each key without cutting it, so values start in one column.
    // sv_privateClientsForClients, at 27 bytes, still gets one blank.
    QByteArray text = "Server info settings:\n";
    for (const auto& [key, value] : settings)
        text += key.leftJustified(28) + value + '\n';
    return text;
}

} // namespace zentravo::gamesim
