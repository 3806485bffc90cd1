#pragma once

#include "core/Clock.h"
#include "players/PlayerDatabaseFile.h"
#include "players/PlayerDatabaseLocation.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QSqlQuery>
#include <QPair>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <optional>

class QSqlError;
class QSqlQuery;

namespace zentravo {

struct PlayerRecord {
    int id = 0;
    QString userName, group, guid;
    QDateTime firstSeen, lastSeen;
    QString server;
    int kills = 0, deaths = 0;
};

// The table of every player ever seen: one record per GUID, in an SQLite file
// or a PostgreSQL database. Every operation answers a harmless default when the
// database fails; a lost connection is reported once and re-opened by a later
// operation (the next one, or after a failed attempt the first one 10 s later).
class PlayerDatabase : public QObject {
    Q_OBJECT
public:
    explicit PlayerDatabase(const Clock& clock, QObject* parent = nullptr);
    ~PlayerDatabase() override;

    struct OpenResult {
        bool ok = false;
        QString error;
        QStringList notes; // things the operator should notice, such as a newly created file
    };
    // Opens the database named by a Datapath value (see PlayerDatabaseLocation),
    // replacing any earlier connection; creates the table and indexes if missing.
    OpenResult open(const QString& datapath, const QString& homeDir);
    void close(); // operations answer their defaults until the next open()
    bool isOpen() const;
    QString describe() const; // "" before a successful open
    void setServerName(const QString& name);
    // Told once when operations start failing, and once when they work again.
    void setErrorReporter(std::function<void(const QString&)> reporter);

    int findPlayerId(const QString& guid);
    QString ReturnPlayerDB(int id);
    // false when the GUID already has a record (nothing is added) or on error.
    bool addPlayer(const QString& name, const QString& guid, const QString& groupCode);
    QString GetLastID();
    int recordCount();
    void recordVisit(int id, const QString& name);
    void touchLastSeen(const QString& idText);
    QString firstSeenOf(int id); // "yyyy-MM-dd HH:mm:ss"
    int getKillZ(int id);
    int getDeathZ(int id);
    void SaveKD(int id, int value, int which);
    bool deleteRecord(int id); // true when a record was removed
    std::optional<QString> groupOf(int id);
    bool setGroup(int id, const QString& group); // true when the record exists
    std::optional<PlayerRecord> record(int id);
    QList<PlayerRecord> allRecords(); // by ID
    // Which records eachRecord() hands on; an empty part lets every record through.
    struct RecordFilter {
        QStringList groups; // values the Group column may hold, letter case ignored
        QString namePiece;  // a piece of UserName, letter case ignored, taken literally
    };
    // A record as listed: the dates as text ("yyyy-MM-dd HH:mm:ss", empty when
    // unset), so a long listing costs no date conversions.
    struct ListedRecord {
        int id = 0;
        QString userName, group, guid, firstSeen, lastSeen, server;
        int kills = 0, deaths = 0;
    };
    // Hands the matching records to take in ID order, one at a time, without
    // holding them all; false on a database error.
    bool eachRecord(const RecordFilter& filter, const std::function<void(const ListedRecord&)>& take);

    // One page of the records as a list shows them: ordered by a column (ties
    // by ID), optionally only those whose name or GUID holds a piece. The
    // order runs on an index, so a page costs the same at any table size.
    struct ListOrder {
        enum Column { Id, UserName, Group, Guid, FirstSeen, LastSeen, Server };
        Column column = Id;
        bool descending = false;
        QString piece; // a piece of UserName or guid, letter case ignored, taken literally; "" = all

        friend bool operator==(const ListOrder&, const ListOrder&) = default;
    };
    struct ListPage {
        QList<ListedRecord> records;
        int scanned = 0; // rows the page went through: the next page starts after them
    };
    // Records from place `offset` of the order on, at most `limit` rows
    // scanned; nothing on a database error.
    std::optional<ListPage> listPage(const ListOrder& order, int offset, int limit);
    // How many records the order lists; nothing on a database error.
    std::optional<int> listCount(const ListOrder& order);
    QList<QPair<int, int>> idsByKills(); // most kills first, ties by ID; empty kills count as 0

    // Kills and deaths to add to the record of each GUID.
    struct CountChange {
        QString guid;
        int kills = 0;
        int deaths = 0;
    };
    // Adds them all in one transaction, each as an increment of what the
    // record holds now (another server sharing the database loses nothing).
    // False, with nothing added, when the database did not take them.
    // unknown receives the GUIDs that have no record (nothing was added for them).
    bool addCounts(const QList<CountChange>& changes, QStringList* unknown = nullptr);
    // A record's place by kills: 1 + the records with more kills, or as many
    // kills and a lower ID. Nothing without such a record.
    std::optional<int> rankOf(int id);
    // The records with the most kills (ties by ID): name and kills.
    QList<QPair<QString, int>> topPlayers(int count);

    // Look-ups remembered for the current second (for the engine's footprint).
    qsizetype rememberedLookups() const { return lookups_.size(); }

private:
    using Engine = PlayerDatabaseLocation::Engine;

    bool connect(bool mayCreate, QString* error, QStringList* notes);
    bool ensureSchema(bool freshFile, QString* error, QStringList* notes);
    void closeConnection();
    bool ensureConnection();
    bool connectionGone(const QSqlError& error);
    void failed(const QSqlError& error);
    void report(const QString& message);
    void reportLost(const QString& why);
    void reportRestored();
    std::optional<QSqlQuery> exec(const QString& sql, const QVariantList& values = {});
    int intAt(const QString& column, int id);
    int changeRecord(const QString& sql, const QVariantList& values);
    QString nowText() const;
    // "column LIKE ?" in the engine's case-blind form, and its pattern for "holds piece".
    QString containsCondition(const QString& column) const;
    static QString containsPattern(const QString& piece);
    // " WHERE ..." of a listing, its values appended; "" when it lists every record.
    QString listWhere(const ListOrder& order, QVariantList* values) const;
    // The records looked up within the last second: a status poll asks for a
    // player's ID, group and first-seen time in turn, and chat commands ask
    // for the speaker's group, so one query answers each player once. Any
    // write forgets them all; so does a second of time (another server or
    // program sharing the database may change a record).
    struct Lookup {
        QString guid;
        int id = 0;
        std::optional<QString> group;
        QString firstSeen;
    };
    static constexpr int RememberedLookups = 256;
    const Lookup* lookup(const QString& guid);
    const Lookup* cachedId(int id);
    // Drops what is remembered once it is a second old.
    void expireLookups();
    void forget() { lookups_.clear(); }
    QHash<QString, Lookup> lookups_;
    qint64 lookupsSinceMs_ = 0; // when the oldest remembered lookup was made
    std::optional<QSqlQuery> lookupQuery_;
    Engine engine() const { return location_->engine; }

    const Clock& clock_;
    const QString connectionName_; // unique per instance
    std::optional<PlayerDatabaseLocation> location_; // set while a database is configured
    PlayerDatabaseFileId fileId_;                    // SQLite: the file that was opened
    QString serverName_;
    std::function<void(const QString&)> reporter_;
    static constexpr int ReconnectPauseMs = 10'000;

    bool lost_ = false;         // the connection must be re-opened before the next statement
    QDateTime retryAt_;         // after a failed re-open: no new attempt before this
    bool lostReported_ = false; // the outage was reported; its end will be too
    QString lastStatementError_;
};

} // namespace zentravo
