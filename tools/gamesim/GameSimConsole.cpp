// The console commands a game server answers over RCON.

#include "GameSim.h"

#include "DvarTable.h"
#include "MapRotation.h"
#include "ReplyText.h"
#include "SimText.h"

namespace zentravo::gamesim {

// Trims the line and splits it at its first space into the command word and the rest, then tries
// each known command in turn. A word that matches no command but names an existing dvar reads or
// sets that dvar. Example: "tempbanclient 3  cheating" gives word "tempbanclient" and args "3
// cheating".
QByteArray GameSim::runCommand(const QByteArray& command)
{
    const QByteArray line = command.trimmed();
    const qsizetype blank = line.indexOf(' ');
    const QByteArray word = blank < 0 ? line : line.left(blank);
    const QByteArray args = blank < 0 ? QByteArray() : line.mid(blank + 1).trimmed();

    // status and teamstatus produce the same text.
    if (sameWord(word, "teamstatus") || sameWord(word, "status"))
        return teamStatusText(m_map, m_players, nowMs(), m_startMs);
    if (sameWord(word, "serverinfo"))
        return serverInfoText({m_options.slots, hostname(), m_gametype, m_map, m_playlist,
                               m_dvars->value("sv_ranked").toInt()});
    if (sameWord(word, "say"))
        return consoleSay(args);
    if (sameWord(word, "tell"))
        return consoleTell(args);
    // The three slot commands differ only in banSeconds: 0 only kicks, tempBanSeconds bans for
    // that long, and -1 bans for good.
    if (sameWord(word, "clientkick"))
        return consoleKick(args, 0);
    if (sameWord(word, "tempbanclient"))
        return consoleKick(args, m_options.tempBanSeconds);
    if (sameWord(word, "banclient"))
        return consoleKick(args, -1);
    if (sameWord(word, "kick"))
        return consoleKickByName(args, 0);
    if (sameWord(word, "tempbanuser"))
        return consoleKickByName(args, m_options.tempBanSeconds);
    if (sameWord(word, "banuser"))
        return consoleKickByName(args, -1);
    if (sameWord(word, "unbanuser"))
        return consoleUnban(args);
    if (sameWord(word, "map_rotate")) {
        endMap();
        return {};
    }
    // A code that isMapCode refuses is answered with the unchanged text. An accepted code is
    // lowercased before changeMap, so "MP_Crash" starts "mp_crash".
    if (sameWord(word, "map")) {
        const QByteArray map = unquote(args);
        if (!isMapCode(map))
            return "Can't find map " + map + '\n';
        changeMap(map.toLower());
        return {};
    }
    // A missing dvar is first created with the given value, and hasArgs is forced true, so "set
    // name" with no value still goes down the set path and stores an empty value.
    if (sameWord(word, "set") || sameWord(word, "seta")) {
        QByteArray rest = args;
        const QByteArray name = takeWord(rest);
        if (name.isEmpty())
            return "usage: set <variable> <value>\n";
        if (!m_dvars->contains(name))
            m_dvars->add(name, unquote(rest), "");
        return consoleDvar(name, rest, true);
    }
    // A bare dvar name with nothing after it is described; with arguments it is set.
    if (m_dvars->contains(word))
        return consoleDvar(word, args, !args.isEmpty());
    return "Unknown command \"" + word + "\"\n";
}

QByteArray GameSim::consoleSay(const QByteArray& args)
{
    // The server's own chat: no GUID, no slot.
    writeLog("say;0;-1;Console;\x15" + unquote(args));
    return {};
}

QByteArray GameSim::consoleTell(const QByteArray& args)
{
    QByteArray rest = args;
    const QByteArray slotWord = takeWord(rest);
    int slot = -1;
    // Both an unreadable slot and an empty slot give nullptr, and the demo client is treated as
    // not active either.
    const Player* p = toInt(slotWord, &slot) ? player(slot) : nullptr;
    if (!p || p->demo)
        return "Client " + slotWord + " is not active.\n";
    writeLog("tell;" + p->guid + ';' + QByteArray::number(slot) + ';' + logName(p->name) + ";\x15" + unquote(rest));
    return {};
}

// banSeconds: 0 kick only, -1 for good. The reason, quoted or not, and even
// with its closing quote missing, is only shown to the player.
QByteArray GameSim::consoleKick(const QByteArray& args, int banSeconds)
{
    QByteArray rest = args;
    const QByteArray slotWord = takeWord(rest);
    int slot = -1;
    if (!toInt(slotWord, &slot))
        return "Bad client slot: " + slotWord + '\n';
    const Player* p = player(slot);
    if (!p)
        return "Client " + slotWord + " is not active.\n";
    if (p->demo)
        return "Cannot kick the democlient.\n";
    // The ban reads *p, so it is recorded while the player is still listed. untilMs 0 means for
    // good. Example: tempBanSeconds 300 at nowMs 1000 bans until 301000.
    if (banSeconds != 0)
        ban(*p, banSeconds < 0 ? 0 : nowMs() + qint64(banSeconds) * 1000);
    removePlayer(slot);
    return {};
}

QByteArray GameSim::consoleKickByName(const QByteArray& args, int banSeconds)
{
    QByteArray rest = args;
    const QByteArray name = takeWord(rest);
    int slot = -1;
    // Both names pass through logName before comparing. The loop keeps the last match, so with two
    // equal names the higher slot is kicked.
    for (const auto& [s, p] : m_players) {
        if (!p.demo && sameWord(logName(p.name), logName(name)))
            slot = s;
    }
    if (slot < 0)
        return "Player " + name + " is not on the server\n";
    // Goes back through consoleKick with the slot as text, so the demo check and ban handling stay
    // in one place.
    return consoleKick(QByteArray::number(slot), banSeconds);
}

QByteArray GameSim::consoleUnban(const QByteArray& args)
{
    const QByteArray name = logName(unquote(args));
    // Bans are matched by name here, and every matching entry is removed at once.
    const qsizetype removed = m_bans.removeIf([&](const Ban& b) { return sameWord(b.name, name); });
    if (!removed)
        return name + " is not banned.\n";
    return {};
}

QByteArray GameSim::consoleDvar(const QByteArray& name, const QByteArray& args, bool hasArgs)
{
    // With no arguments the dvar is described; a read-only dvar is refused; otherwise the unquoted
    // value is stored.
    if (!hasArgs)
        return m_dvars->describe(name);
    if (m_dvars->isReadOnly(name))
        return name + " is read only.\n";
    m_dvars->set(name, unquote(args));
    return {};
}

} // namespace zentravo::gamesim
