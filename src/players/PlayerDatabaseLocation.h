#pragma once

#include <QDir>
#include <QRegularExpression>
#include <QString>
#include <QUrl>

#include <optional>

namespace zentravo {

// Where the player database lives, as named by the "Datapath" setting: an
// SQLite file, or a PostgreSQL database shared by several servers.
struct PlayerDatabaseLocation {
    enum class Engine { SQLite, PostgreSQL };

    Engine engine = Engine::SQLite;
    QString filePath; // SQLite: absolute path of the file

    // PostgreSQL
    QString host;
    int port = 5432;
    QString user;
    QString password;
    QString database;

    // "SQLite /path" or "PostgreSQL host:port/db"; never shows the password.
    QString describe() const;

    // Reads a Datapath value: "Data\playerdb.sqlite" (relative paths are taken
    // from homeDir, backslashes become slashes), an absolute path, or
    // "postgresql://user:password@host:port/dbname". nullopt with *error set
    // when the value names nothing usable; the error never shows the password.
    static std::optional<PlayerDatabaseLocation> parse(const QString& datapath, const QString& homeDir,
                                                       QString* error);
};

namespace playerdb_location {

inline bool isPostgresUrl(const QString& text)
{
    return text.startsWith(u"postgresql://", Qt::CaseInsensitive)
        || text.startsWith(u"postgres://", Qt::CaseInsensitive);
}

// The Datapath value as it may appear in a message: the password blanked out.
inline QString withoutPassword(const QString& url)
{
    static const QRegularExpression userInfo(QStringLiteral("^([^:/]+://[^:/@]*:).*@"));
    QString shown = url;
    shown.replace(userInfo, QStringLiteral("\\1***@"));
    return shown;
}

inline std::optional<PlayerDatabaseLocation> parsePostgres(const QString& text, QString* error)
{
    const auto fail = [&](const QString& why) {
        *error = QStringLiteral("Datapath \"%1\" is not a usable PostgreSQL address: %2. "
                                "Expected postgresql://user:password@host:port/dbname")
                     .arg(withoutPassword(text), why);
        return std::nullopt;
    };
    const QUrl url(text, QUrl::StrictMode);
    // QUrl's own error text repeats the address, password included.
    if (!url.isValid())
        return fail(QStringLiteral("malformed address (a bad port, or a reserved character not percent-encoded)"));
    if (url.host().isEmpty())
        return fail(QStringLiteral("no host name"));
    if (url.hasQuery() || url.hasFragment())
        return fail(QStringLiteral("options after \"?\" or \"#\" are not supported"));
    const QString path = url.path(QUrl::FullyDecoded);
    const QString database = path.mid(1);
    if (!path.startsWith(u'/') || database.isEmpty() || database.contains(u'/'))
        return fail(QStringLiteral("no database name after the host"));
    const int port = url.port(5432);
    if (port < 1 || port > 65535)
        return fail(QStringLiteral("port out of range"));

    PlayerDatabaseLocation location;
    location.engine = PlayerDatabaseLocation::Engine::PostgreSQL;
    location.host = url.host(QUrl::FullyDecoded);
    location.port = port;
    location.user = url.userName(QUrl::FullyDecoded);
    location.password = url.password(QUrl::FullyDecoded);
    location.database = database;
    return location;
}

} // namespace playerdb_location

inline QString PlayerDatabaseLocation::describe() const
{
    if (engine == Engine::SQLite)
        return QStringLiteral("SQLite ") + filePath;
    const QString shownHost = host.contains(u':') ? u'[' + host + u']' : host; // IPv6 literal
    return QStringLiteral("PostgreSQL %1:%2/%3").arg(shownHost, QString::number(port), database);
}

inline std::optional<PlayerDatabaseLocation>
PlayerDatabaseLocation::parse(const QString& datapath, const QString& homeDir, QString* error)
{
    const QString text = datapath.trimmed();
    if (text.isEmpty()) {
        *error = QStringLiteral("No database is named by Datapath in [Advanced]");
        return std::nullopt;
    }
    if (playerdb_location::isPostgresUrl(text))
        return playerdb_location::parsePostgres(text, error);

    QString path = text;
    path.replace(u'\\', u'/');
    // "C:/..." would otherwise become a folder named "C:" inside the program folder.
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:(/|$)"));
    if (drive.match(path).hasMatch()) {
        *error = QStringLiteral("Datapath \"%1\" is a Windows drive path. Point \"Datapath\" in [Advanced] to a file "
                                "in the program folder, such as Data\\playerdb.sqlite, or to an absolute path")
                     .arg(text);
        return std::nullopt;
    }
    // Relative paths ("Data\...") belong to the program folder, never to the working directory.
    if (QDir::isRelativePath(path))
        path = QDir(homeDir).absoluteFilePath(path);

    PlayerDatabaseLocation location;
    location.filePath = QDir::cleanPath(path);
    return location;
}

} // namespace zentravo
