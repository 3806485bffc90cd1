#pragma once

#include "players/PlayerDatabaseLocation.h"

#include <QString>
#include <QStringList>

// The statement texts that differ between the engines. Column names are left
// unquoted (both engines then match them without regard to case) except
// "Group", a keyword, which is always quoted with that spelling.
namespace zentravo::playerdb {

using Engine = PlayerDatabaseLocation::Engine;

// How dates are written (local time, no zone): ISO order sorts as text too.
inline constexpr char DateFormat[] = "yyyy-MM-dd HH:mm:ss";

// CREATE TABLE, a no-op when the table is already there.
inline QString createTable(Engine engine)
{
    // AUTOINCREMENT: SQLite would otherwise hand a deleted highest ID to the next
    // player, and an old reference to it would then point at someone else.
    const QString id = engine == Engine::SQLite ? QStringLiteral("ID INTEGER PRIMARY KEY AUTOINCREMENT")
                                                : QStringLiteral("ID SERIAL PRIMARY KEY");
    return QStringLiteral("CREATE TABLE IF NOT EXISTS playerdb ("
                          "%1, "
                          "UserName TEXT, "
                          "\"Group\" TEXT, "
                          "guid TEXT, "
                          "FirstSeen TIMESTAMP, "
                          "lastseen TIMESTAMP, "
                          "Server TEXT, "
                          "Spare TEXT, " // unused; keeps kills and deaths at positions 8 and 9
                          "kills INTEGER NULL, "
                          "deaths INTEGER NULL)")
        .arg(id);
}

// The GUID index makes the per-poll look-up quick and refuses a second record
// for a GUID. The (column, ID) indexes let the player log page through the
// table in any column's order without sorting it.
inline QStringList createIndexes()
{
    return {QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS playerdb_guid ON playerdb (guid)"),
            QStringLiteral("CREATE INDEX IF NOT EXISTS playerdb_kills ON playerdb (kills)"),
            QStringLiteral("CREATE INDEX IF NOT EXISTS playerdb_list_name ON playerdb (UserName, ID)"),
            QStringLiteral("CREATE INDEX IF NOT EXISTS playerdb_list_group ON playerdb (\"Group\", ID)"),
            QStringLiteral("CREATE INDEX IF NOT EXISTS playerdb_list_first ON playerdb (FirstSeen, ID)"),
            QStringLiteral("CREATE INDEX IF NOT EXISTS playerdb_list_last ON playerdb (lastseen, ID)"),
            QStringLiteral("CREATE INDEX IF NOT EXISTS playerdb_list_server ON playerdb (Server, ID)")};
}

// Succeeds on a table offering every column the program reads or writes.
inline QString probeColumns()
{
    return QStringLiteral("SELECT ID, UserName, \"Group\", guid, FirstSeen, lastseen, Server, kills, deaths "
                          "FROM playerdb WHERE 1 = 0");
}

// A date column as "yyyy-MM-dd HH:mm:ss" text in both engines.
inline QString dateText(Engine engine, const QString& column)
{
    // SQLite keeps the text as written; PostgreSQL's own text form depends on DateStyle.
    if (engine == Engine::SQLite)
        return column;
    return QStringLiteral("to_char(%1, 'YYYY-MM-DD HH24:MI:SS')").arg(column);
}

// The select list of a whole record, in PlayerRecord order.
inline QString recordColumns(Engine engine)
{
    return QStringLiteral("ID, UserName, \"Group\", guid, %1, %2, Server, kills, deaths")
        .arg(dateText(engine, QStringLiteral("FirstSeen")), dateText(engine, QStringLiteral("lastseen")));
}

} // namespace zentravo::playerdb
