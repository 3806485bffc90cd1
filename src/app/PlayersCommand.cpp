/*
 * Implements the players command. Arguments become a PlayersRequest, and runPlayers reads the
 * folder's settings and turns an optional group into a record filter. It then opens the player
 * database and streams a header plus one tab-separated line per record to the caller's write
 * function. Every text value passes through field, so that no value can split a line. A failure
 * found while reading or after it is reported as a refusal, even though some lines may already
 * have been written.
 */
#include "app/PlayersCommand.h"


namespace zentravo {

namespace {

CommandOutcome refused(const QString& why)
{
    return refusal(QStringLiteral("players"), why);
}

// Replaces each control character (below 0x20, or 0x7f) with "?", tab, line feed and carriage
// return included: "a\tb" becomes "a?b". The value parameter is a copy, so the caller's string is
// not changed.
QString field(QString value)
{
    for (QChar& c : value) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            c = u'?';
    }
    return value;
}

} // namespace

PlayersRequest parsePlayersArguments(const QStringList& args, QString* error)
{
    PlayersRequest request;
    const CommandArguments scanned =
        scanArguments(args, {QStringLiteral("--home"), QStringLiteral("--group"), QStringLiteral("--name")});
    if (!takeCommonArguments(scanned, request, error))
        return request;
    // Any positional word is refused, and the message quotes the first one: "players Owner" names
    // "Owner".
    if (!scanned.positional.isEmpty()) {
        *error = QStringLiteral("takes no arguments besides its options, got \"%1\"").arg(scanned.positional.first());
        return request;
    }
    request.group = scanned.values.value(QStringLiteral("--group"));
    request.namePiece = scanned.values.value(QStringLiteral("--name"));
    // A --group that is given but blank is an error. An absent --group leaves group empty, which
    // means every group. The request is returned either way, with *error telling the two apart.
    if (scanned.values.contains(QStringLiteral("--group")) && request.group.trimmed().isEmpty())
        *error = QStringLiteral("--group needs a group, not an empty name");
    return request;
}

QString playersHeader()
{
    // The columns are in the same order that playerLine writes the fields; the mixed letter case
    // of the names is kept as written.
    return QStringLiteral("ID\tUserName\tGroup\tguid\tFirstSeen\tlastseen\tServer\tkills\tdeaths\n");
}

QString playerLine(const PlayerDatabase::ListedRecord& r)
{
    QString line;
    // reserve only preallocates space; a longer line still grows as needed.
    line.reserve(96);
    // ID, kills and deaths are numbers and need no cleaning. Every text field goes through field,
    // so each line ends only at its final line feed.
    line += QString::number(r.id) + u'\t' + field(r.userName) + u'\t' + field(r.group) + u'\t' + field(r.guid)
        + u'\t' + field(r.firstSeen) + u'\t' + field(r.lastSeen) + u'\t' + field(r.server) + u'\t'
        + QString::number(r.kills) + u'\t' + QString::number(r.deaths) + u'\n';
    return line;
}

CommandOutcome runPlayers(const PlayersRequest& request, const Clock& clock,
                          const std::function<void(const QString&)>& write)
{
    QString why;
    const std::optional<FolderSettings> folder = readFolderSettings(request.home, &why);
    if (!folder)
        return refused(why);
    const GroupTable& groups = folder->groups;

    PlayerDatabase::RecordFilter filter;
    filter.namePiece = request.namePiece;
    // An empty group adds no group filter, and only filter.namePiece narrows the listing then.
    if (!request.group.isEmpty()) {
        const std::optional<QString> stored = storedGroupFor(groups, request.group);
        if (!stored)
            return refused(unknownGroup(groups, request.group));
        // A record may also hold the name the stored code stands for, as the
        // running program reads it: "Owner" for "0", the default group's name for "D".
        filter.groups = QStringList{*stored};
        // With Owner requested, the filter holds "0" and the owner entry's name. With Default it
        // holds "D" and the default group's name. Any other group matches its stored code alone.
        if (*stored == u"0")
            filter.groups.append(groups.entry(GroupTable::OwnerGroup).Name);
        else if (*stored == u"D")
            filter.groups.append(groups.entry(groups.DefaultGroup()).Name);
    }

    PlayerDatabase db(clock);
    QStringList problems;
    // Opened with false, where setgroup passes true for its write.
    if (!openPlayerDatabase(db, *folder, false, &problems, &why))
        return refused(why);
    // The header is written before the first record, so a filter that matches nothing still prints
    // one line and returns the plain success outcome.
    write(playersHeader());
    // eachRecord calls the lambda for each record as it is read; write is captured by reference
    // and is valid for the whole call.
    const bool ok = db.eachRecord(filter, [&write](const PlayerDatabase::ListedRecord& record) { write(playerLine(record)); });
    // A failed read, or a problem reported into problems, still gives a refusal, so the caller can
    // get a refusal after a partial listing.
    if (!ok || !problems.isEmpty())
        return refused(databaseTrouble(db, problems, QStringLiteral("could not be read to the end")));
    return {};
}

QString playersUsageText()
{
    return QStringLiteral(
        "Usage:\n"
        "  zentravo players [--home DIR] [--group GROUP] [--name PIECE]\n"
        "\n"
        "Prints the records of the player database the program in DIR uses, by record ID, as\n"
        "tab-separated text: a header line, then one line per record with its ID, UserName, Group (as\n"
        "stored: 0 is Owner, D the default group), guid, FirstSeen, lastseen, Server, kills and deaths.\n"
        "A tab or line break inside a value is shown as \"?\". Safe while zentravo runs.\n"
        "\n"
        "Options:\n"
        "  --home DIR            the program's folder (default: the per-user folder)\n"
        "  --group GROUP         only this group: one of [Permissions] \"Groups\" (any letter case), Owner,\n"
        "                        Banned or Default (the default group, however it is stored)\n"
        "  --name PIECE          only names holding PIECE, letter case ignored; % and _ are plain\n"
        "                        characters here\n"
        "  --help                show this text\n"
        "\n"
        "Exit status: 0 done (also when no record matches), 2 refused: bad arguments, an unknown group,\n"
        "unusable settings or database.\n");
}

} // namespace zentravo
