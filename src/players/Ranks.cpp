/*
 * Answers the rank, top-list and statistics chat commands bound in the constructor, reading
 * figures from the player database and putting the replies on the command queue. batchStarted
 * clears rankShown_ and topShown_, so within one log batch a slot gets at most one rank reply and
 * the top list goes out at most once; statistics have no such limit. PMSettings decides whether a
 * rank or top list goes to the speaker alone or to everyone.
 */
#include "players/Ranks.h"

#include "core/AnnounceModes.h"
#include "core/ChatCommands.h"
#include "core/Config.h"
#include "core/SubsystemContext.h"
#include "link/CommandQueue.h"
#include "link/RconText.h"
#include "players/PlayerDatabase.h"

namespace zentravo {

Ranks::Ranks(SubsystemContext& context) : config_(context.config), database_(context.database), queue_(context.queue)
{
    ChatCommands& commands = context.commands;
    commands.bind(CommandAction::Rank, [this](const ChatCommand& c) { showRank(c); });
    commands.bind(CommandAction::TopPlayers, [this](const ChatCommand& c) { showTopPlayers(c); });
    commands.bind(CommandAction::Statistics, [this](const ChatCommand& c) { showStatistics(c); });
}

void Ranks::batchStarted()
{
    rankShown_.fill(false);
    topShown_ = false;
}

void Ranks::showRank(const ChatCommand& command)
{
    const int slot = command.speaker.slot;
    // at() throws std::out_of_range for a slot outside 0..50, the size of rankShown_.
    if (rankShown_.at(slot))
        return;
    // Only a player with a record has a rank.
    const int id = database_.findPlayerId(command.speaker.guid);
    const auto rank = id > 0 ? database_.rankOf(id) : std::nullopt;
    if (!rank)
        return;
    rankShown_.at(slot) = true;
    // The total as players have always been shown it: the records plus one.
    const QString figures = QStringLiteral("%1\\%2 ^2with ^7%3 ^2kills")
                                .arg(*rank)
                                .arg(database_.recordCount() + 1)
                                .arg(database_.getKillZ(id));
    // For rank 3 with 41 records and 120 kills the figures read 3\42 ^2with ^7120 ^2kills; the
    // doubled backslash in the literal is a single backslash in the text.
    const bool toSpeaker = AnnounceModes::fromValues(config_.PMSettings).of(AnnounceKind::Rank) == Announcement::Private;
    // Private sends a tell to the speaker's slot; anything else says it to everyone under his
    // name, passed through rconSafe.
    const QString text = toSpeaker ? QStringLiteral("tell %1 ^1PM: ^2You are ranked: ^7").arg(slot) + figures
                                   : QStringLiteral("say ^1%1 ^2is ranked: ^7").arg(rconSafe(command.speakerName)) + figures;
    queue_.enqueueGuarded(
        QueuedCommand{QueuedCommand::Kind::Message, text, command.speaker, Requester::of(command.speaker)});
}

void Ranks::showTopPlayers(const ChatCommand& command)
{
    if (topShown_)
        return;
    // The flag is set before the record count is checked, so a request refused for too few records
    // still uses up the batch's one top list.
    topShown_ = true;
    // Fewer than three players make no top list.
    if (database_.recordCount() + 1 < 4)
        return;
    // With two records the sum above is 3 and nothing is sent; from three records on, up to
    // TopCount entries are listed, numbered from 1 by i + 1.
    QStringList lines{QStringLiteral("^2=====Top Players ======")};
    const auto top = database_.topPlayers(TopCount);
    for (qsizetype i = 0; i < top.size(); ++i)
        lines << QStringLiteral("^1#%1: ^2%2 - %3 kills")
                     .arg(QString::number(i + 1), rconSafe(top[i].first), QString::number(top[i].second));
    const bool toSpeaker =
        AnnounceModes::fromValues(config_.PMSettings).of(AnnounceKind::TopPlayers) == Announcement::Private;
    // A private list goes line by line to the speaker; a public one is appended as say commands
    // with no target player.
    for (const QString& line : lines) {
        if (toSpeaker)
            queue_.sendPrivate(command.speaker, line);
        else
            queue_.append({QueuedCommand::Kind::Message, QStringLiteral("say ") + line, std::nullopt,
                           Requester::of(command.speaker)});
    }
}

void Ranks::showStatistics(const ChatCommand& command)
{
    const int id = database_.findPlayerId(command.speaker.guid);
    const int kills = database_.getKillZ(id);
    const int deaths = database_.getDeathZ(id);
    QString text;
    if (kills == 0 && deaths == 0)
        text = QStringLiteral("^2You have no kills or deaths");
    else
        text = QStringLiteral("^3KILLS: ^7%1  ^3DEATHS: ^7%2  ^3K/D: ^7%3").arg(kills).arg(deaths).arg(ratioText(kills, deaths));
    queue_.sendPrivate(command.speaker, text);
}

QString Ranks::ratioText(int kills, int deaths)
{
    if (deaths == 0)
        return QString::number(kills);
    if (kills == 0)
        return QStringLiteral("0");
    // In hundredths, exactly: no binary fraction to round wrongly.
    const qint64 scaled = qint64(kills) * 100;
    qint64 hundredths = scaled / deaths;
    const qint64 rest = scaled % deaths;
    // Rounds up past a half, and at exactly a half only when that makes the hundredths even: 5 and
    // 3 give 166 rest 2, rounded to 167; 1 and 8 give 12 rest 4, kept at 12; 3 and 8 give 37 rest
    // 4, rounded to 38.
    if (2 * rest > deaths || (2 * rest == deaths && hundredths % 2 != 0))
        ++hundredths;
    QString text = QString::number(hundredths / 100);
    const qint64 fraction = hundredths % 100;
    if (fraction != 0) {
        // The fraction is padded to two digits and trailing zeros are chopped: 21 and 20 give 105,
        // so "1.05"; 3 and 2 give 150, so "50" becomes "5" and the text "1.5"; 4 and 2 give 200
        // and no point at all.
        QString digits = QStringLiteral("%1").arg(fraction, 2, 10, QLatin1Char('0'));
        while (digits.endsWith(u'0'))
            digits.chop(1);
        text += u'.' + digits;
    }
    return text;
}

} // namespace zentravo
