/*
 * Lifts a ban from the command line in two stages: the player's database record moves from Banned
 * into the chosen group, then the game server named in the folder's settings is sent an unbanuser
 * line over RCON. parseUnbanArguments fills the request, unbanLine builds the server line, and
 * runUnban checks the folder, the group, the record and its current group before anything is
 * written, so a refusal leaves the database as it was. Once the record is written, trouble with
 * the server no longer refuses: the outcome carries ServerNotToldExit and, where there is a line,
 * the text to type by hand.
 */
#include "app/UnbanCommand.h"

#include "app/RconExchange.h"
#include "link/RconText.h"
#include "players/PlayerDatabase.h"

namespace zentravo {

namespace {

// Every refusal here goes through the shared refusal helper under the command name "unban", so all
// of them share one form.
CommandOutcome refused(const QString& why)
{
    return refusal(QStringLiteral("unban"), why);
}

// Appended after each of the three RCON failures, so the operator can finish the unban in the
// server console with the exact line that was tried.
QString byHand(const QString& line)
{
    return QStringLiteral("Type this in the game server's console (or send it over RCON) by hand:\n%1\n").arg(line);
}

} // namespace

UnbanRequest parseUnbanArguments(const QStringList& args, QString* error)
{
    UnbanRequest request;
    // --home is the only option declared as taking a value; everything else that is not common is
    // left as positional.
    const CommandArguments scanned = scanArguments(args, {QStringLiteral("--home")});
    // On a failure in the common options the request is returned as it stands; the caller looks at
    // help first and then at error.
    if (!takeCommonArguments(scanned, request, error))
        return request;
    // One or two positionals: the GUID, then an optional group. With only the GUID, group keeps
    // its default "Default"; zero or three arguments are refused with the count.
    if (scanned.positional.isEmpty() || scanned.positional.size() > 2) {
        *error = QStringLiteral("wants a GUID and at most one GROUP, got %1 argument(s)").arg(scanned.positional.size());
        return request;
    }
    request.guid = scanned.positional[0];
    if (scanned.positional.size() == 2)
        request.group = scanned.positional[1];
    // A malformed GUID is still stored in the request; only error marks it as unusable.
    if (const auto problem = guidProblem(request.guid))
        *error = *problem;
    return request;
}

QString unbanLine(const QString& userName)
{
    // rconSafe removes characters that could end the line; when only whitespace is left, the empty
    // result tells runUnban that there is nothing to send.
    const QString name = rconSafe(userName);
    if (name.trimmed().isEmpty())
        return {};
    return QStringLiteral("unbanuser \"%1\"").arg(name);
}

CommandOutcome runUnban(const UnbanRequest& request, Clock& clock)
{
    QString why;
    const std::optional<FolderSettings> folder = readFolderSettings(request.home, &why);
    if (!folder)
        return refused(why);
    const GroupTable& groups = folder->groups;
    const Config& config = folder->config;

    // storedGroupFor gives the form of the group to store, or nothing when the name is not a known
    // group; only the latter is refused here.
    const std::optional<QString> stored = storedGroupFor(groups, request.group);
    if (!stored)
        return refused(unknownGroup(groups, request.group));
    // Moving a banned player into Banned would change nothing. The message lists the configured
    // groups plus Owner and Default, the other names accepted.
    if (*stored == u"Banned")
        return refused(QStringLiteral("an unbanned player cannot go into the group Banned; choose one of: %1")
                           .arg((groups.names() + QStringList{QStringLiteral("Owner"), QStringLiteral("Default")})
                                    .join(QStringLiteral(", "))));
    // The server must be told as well; a folder that names none is refused
    // before anything changes.
    if (config.DisplayName == u"FIRST")
        return refused(QStringLiteral("the game server of %1 is not configured yet; run zentravo configure with "
                                      "this --home first")
                           .arg(folder->install.home));

    PlayerDatabase db(clock);
    QStringList problems;
    // Opened only after every settings check, so the refusals above never touch the database.
    if (!openPlayerDatabase(db, *folder, false, &problems, &why))
        return refused(why);
    // The database calls report trouble by filling problems, or by a false return from setGroup.
    // problems is therefore checked after each call, and failure turns everything collected into
    // one refusal.
    const auto failure = [&] { return refused(databaseTrouble(db, problems, QStringLiteral("did not take the change"))); };

    const int id = db.findPlayerId(request.guid);
    if (!problems.isEmpty())
        return failure();
    // An id of 0 means that no player has this GUID. record is then not queried, and before stays
    // empty.
    const std::optional<PlayerRecord> before = id == 0 ? std::nullopt : db.record(id);
    if (!problems.isEmpty())
        return failure();
    if (!before)
        return refused(QStringLiteral("no player with GUID %1 is in the player database (%2)")
                           .arg(request.guid, db.describe()));
    // The running program bans whatever reads as the group Banned, in any case.
    if (before->group.compare(u"Banned", Qt::CaseInsensitive) != 0)
        return refused(QStringLiteral("player %1 (\"%2\", record %3) is not banned; his group is %4")
                           .arg(request.guid, before->userName, QString::number(id),
                                shownGroup(groups, before->group)));
    // The only write. After it succeeds nothing is refused any more: each later problem ends with
    // ServerNotToldExit instead.
    if (!db.setGroup(id, *stored))
        return failure();

    CommandOutcome outcome;
    outcome.out = QStringLiteral("Unbanned player %1 (\"%2\", record %3): group %4, was Banned\n")
                      .arg(request.guid, before->userName, QString::number(id), shownGroup(groups, *stored));
    const QString line = unbanLine(before->userName);
    // A record without a usable name stays unbanned in the database. No RCON exchange is tried and
    // no line to type is offered, because there is none.
    if (line.isEmpty()) {
        outcome.exitCode = ServerNotToldExit;
        outcome.err = QStringLiteral("zentravo unban: the record has no name the game server could know him by, so "
                                     "nothing was sent; if the server's ban list holds him, remove him there by "
                                     "hand\n");
        return outcome;
    }
    // Used only in messages and trimmed for them; exchangeRcon receives config.ServerAddress as
    // stored.
    const QString server = QStringLiteral("%1:%2").arg(config.ServerAddress.trimmed()).arg(config.ServerPort);
    const RconAnswer answer =
        exchangeRcon(clock, config.ServerAddress, config.ServerPort, config.RconPassword, line, UnbanReplyTimeoutMs);
    // Answered is the only case that returns without setting exitCode. The other three start err
    // with a sentence that ends in ". ", so byHand's text follows on the same line.
    switch (answer.result) {
    case RconAnswer::Result::Answered:
        outcome.out += QStringLiteral("Sent to the game server %1: %2\n").arg(server, line);
        outcome.out += answer.reply.isEmpty()
                           ? QStringLiteral("The server answered without a message\n")
                           : QStringLiteral("The server answered: %1\n").arg(answer.reply);
        return outcome;
    case RconAnswer::Result::Refused:
        outcome.err = QStringLiteral("zentravo unban: the game server %1 refused the RCON password of the settings "
                                     "(\"%2\"). ")
                          .arg(server, answer.reply);
        break;
    case RconAnswer::Result::NoAnswer:
        outcome.err = QStringLiteral("zentravo unban: the game server %1 did not answer within %2 seconds, so it may "
                                     "still hold the ban. ")
                          .arg(server)
                          .arg(UnbanReplyTimeoutMs / 1000);
        break;
    case RconAnswer::Result::SendFailed:
        outcome.err = QStringLiteral("zentravo unban: nothing could be sent to the game server %1: %2. ")
                          .arg(server, answer.error);
        break;
    }
    outcome.exitCode = ServerNotToldExit;
    outcome.err += byHand(line);
    return outcome;
}

// The 3 seconds and the exit status 3 in this text repeat UnbanReplyTimeoutMs and
// ServerNotToldExit; changing either constant leaves this text behind.
QString unbanUsageText()
{
    return QStringLiteral(
        "Usage:\n"
        "  zentravo unban [--home DIR] GUID [GROUP]\n"
        "\n"
        "Lifts the ban of the player with this GUID: his record in the player database the program in DIR\n"
        "uses must be in the group Banned; it is put into GROUP (default: Default). Then the game server\n"
        "named in the settings (Server IP, Server Port, Rcon Password) is sent\n"
        "  unbanuser \"NAME\"\n"
        "(NAME is the record's name without double quotes, \";\" and line breaks) and given 3 seconds to\n"
        "answer. Safe while zentravo runs on the same database.\n"
        "\n"
        "GROUP is one of the groups in [Permissions] \"Groups\" (any letter case), Owner, or Default.\n"
        "\n"
        "Options:\n"
        "  --home DIR            the program's folder (default: the per-user folder)\n"
        "  --help                show this text\n"
        "\n"
        "Exit status: 0 done, the server answered (its answer is shown);\n"
        "  2 refused: bad arguments, an unknown GUID, a player who is not banned, an unknown group or\n"
        "    Banned, unusable settings or database; nothing is written and nothing sent then;\n"
        "  3 the record was changed but the server was not told (no answer, the password refused, or no\n"
        "    name left to send): standard error gives the line to type in the server's console.\n");
}

} // namespace zentravo
