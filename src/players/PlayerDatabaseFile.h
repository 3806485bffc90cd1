#pragma once

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <sys/stat.h>

namespace zentravo {

// What lies at the SQLite path, judged from its first bytes before any SQLite
// code touches it: a file of another kind must never be altered.
struct PlayerDatabaseFileCheck {
    enum class Kind { Missing, Empty, SQLite, Folder, Unreadable, Foreign };

    Kind kind = Kind::Missing;
    QString detail; // Foreign: what the file appears to be; Unreadable: why

    static PlayerDatabaseFileCheck of(const QString& path);
    // Why the file at path is refused and what to do; for Folder, Unreadable and Foreign.
    QString refusal(const QString& path) const;
};

// Tells the open file from one removed or put in its place while the program runs.
struct PlayerDatabaseFileId {
    bool exists = false;
    unsigned long long device = 0;
    unsigned long long inode = 0;

    static PlayerDatabaseFileId of(const QString& path);
    bool operator==(const PlayerDatabaseFileId&) const = default;
};

namespace playerdb_file {

inline constexpr char SqliteHeader[] = "SQLite format 3"; // followed by a NUL: 16 bytes

inline QString appearance(const QByteArray& head)
{
    // Access files carry their engine's name at offset 4.
    if (head.mid(4, 15) == "Standard Jet DB")
        return QStringLiteral("a Microsoft Access database (Standard Jet DB)");
    if (head.mid(4, 15) == "Standard ACE DB")
        return QStringLiteral("a Microsoft Access database (Standard ACE DB)");
    if (head.size() < 16)
        return QStringLiteral("too short to be an SQLite database (%1 bytes)").arg(head.size());
    return QStringLiteral("not an SQLite database (it lacks the \"SQLite format 3\" header)");
}

} // namespace playerdb_file

inline PlayerDatabaseFileCheck PlayerDatabaseFileCheck::of(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return {Kind::Missing, {}};
    if (info.isDir())
        return {Kind::Folder, {}};
    if (info.size() == 0)
        return {Kind::Empty, {}};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {Kind::Unreadable, file.errorString()};
    const QByteArray head = file.read(100);
    const QByteArray magic(playerdb_file::SqliteHeader, sizeof playerdb_file::SqliteHeader);
    if (head.startsWith(magic))
        return {Kind::SQLite, {}};
    return {Kind::Foreign, playerdb_file::appearance(head)};
}

inline QString PlayerDatabaseFileCheck::refusal(const QString& path) const
{
    switch (kind) {
    case Kind::Folder:
        return QStringLiteral("The player database path %1 is a folder, not a file. Point \"Datapath\" in [Advanced] "
                              "to a .sqlite file, such as Data\\playerdb.sqlite")
            .arg(path);
    case Kind::Unreadable:
        return QStringLiteral("Cannot read the player database %1: %2").arg(path, detail);
    case Kind::Foreign:
        return QStringLiteral("The player database file %1 is %2. Point \"Datapath\" in [Advanced] to a new .sqlite "
                              "file, such as Data\\playerdb.sqlite; the old file is left as it is")
            .arg(path, detail);
    default:
        return {};
    }
}

inline PlayerDatabaseFileId PlayerDatabaseFileId::of(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return {true, static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino)};
}

} // namespace zentravo
