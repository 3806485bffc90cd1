/*
 * Wraps one named Qt SQL connection to the table playerdb, on SQLite or PostgreSQL, and turns each
 * failure into a reported state rather than an exception. open() parses the location and connects,
 * creating a SQLite file and the table when needed. Each later statement passes through
 * ensureConnection(), which notices a lost or replaced database and re-opens it at most once per
 * pause. failed() decides whether an error means the connection is gone or only a statement
 * failed, and reports each outage or repeated error once. Look-ups by GUID are cached for up to a
 * second, and every write empties the cache first.
 */
#include "players/PlayerDatabase.h"

#include "players/PlayerDatabaseSchema.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>

namespace zentravo {

namespace {

// Used for the counts, where a NULL or non-numeric kills or deaths value means 0.
int number(const QVariant& value)
{
    bool ok = false;
    const int n = value.toInt(&ok);
    return ok ? n : 0; // empty or non-numeric reads as 0
}

// Tries the stored format first, then ISO with milliseconds. When neither fits, the result is an
// invalid QDateTime.
QDateTime dateFrom(const QVariant& value)
{
    const QString text = value.toString();
    QDateTime date = QDateTime::fromString(text, QLatin1String(playerdb::DateFormat));
    if (!date.isValid())
        date = QDateTime::fromString(text, Qt::ISODateWithMs); // written by another tool
    return date;
}

// The column indexes follow playerdb::recordColumns: ID, UserName, Group, guid, FirstSeen,
// lastseen, Server, kills, deaths.
PlayerRecord recordFrom(const QSqlQuery& q)
{
    PlayerRecord r;
    r.id = q.value(0).toInt();
    r.userName = q.value(1).toString();
    r.group = q.value(2).toString();
    r.guid = q.value(3).toString();
    r.firstSeen = dateFrom(q.value(4));
    r.lastSeen = dateFrom(q.value(5));
    r.server = q.value(6).toString();
    r.kills = number(q.value(7));
    r.deaths = number(q.value(8));
    return r;
}

QString errorText(const QSqlError& error)
{
    // libpq messages run over several lines.
    const QString driver = error.driverText().simplified();
    const QString engine = error.databaseText().simplified();
    // When only one part has text it is returned alone; when neither has any, the result is an
    // empty string.
    if (driver.isEmpty() || engine.isEmpty())
        return driver + engine;
    return driver + QStringLiteral(": ") + engine;
}

QString text(const QString& value)
{
    return value.isNull() ? QStringLiteral("") : value; // a null QString would be bound as NULL
}

// Each instance gets its own connection name, so two instances never use or remove each other's Qt
// connection.
int nextInstance()
{
    static int count = 0;
    return ++count;
}

} // namespace

PlayerDatabase::PlayerDatabase(const Clock& clock, QObject* parent)
    : QObject(parent), clock_(clock), connectionName_(QStringLiteral("zentravo-playerdb-%1").arg(nextInstance()))
{
}

PlayerDatabase::~PlayerDatabase()
{
    // The named connection is closed and removed before the object goes.
    closeConnection();
}

PlayerDatabase::OpenResult PlayerDatabase::open(const QString& datapath, const QString& homeDir)
{
    // Any earlier location and outage state are dropped first, so a failed open leaves the object
    // closed.
    close();
    OpenResult result;
    location_ = PlayerDatabaseLocation::parse(datapath, homeDir, &result.error);
    // A datapath that does not parse leaves result.ok false, with the error from parse.
    if (!location_)
        return result;
    result.ok = connect(true, &result.error, &result.notes);
    // On failure nothing stays behind, neither the connection nor the location, so isOpen() is
    // false and ensureConnection() makes no attempt to reconnect.
    if (!result.ok) {
        closeConnection();
        location_.reset();
    }
    return result;
}

void PlayerDatabase::close()
{
    closeConnection();
    location_.reset();
    // The outage flags and the last statement error are cleared as well, so a database opened
    // again starts with no message held back.
    lost_ = false;
    lostReported_ = false;
    retryAt_ = QDateTime();
    lastStatementError_.clear();
}

bool PlayerDatabase::isOpen() const
{
    // A configured database that is in an outage counts as not open.
    return location_ && !lost_;
}

QString PlayerDatabase::describe() const
{
    return location_ ? location_->describe() : QString();
}

void PlayerDatabase::setServerName(const QString& name)
{
    serverName_ = name;
}

void PlayerDatabase::setErrorReporter(std::function<void(const QString&)> reporter)
{
    reporter_ = std::move(reporter);
}

// mayCreate: a first open may create a missing file; a re-open after an outage
// only takes the file back, so a removed database is not silently replaced by an empty one.
bool PlayerDatabase::connect(bool mayCreate, QString* error, QStringList* notes)
{
    // location_ must be set. Both callers, open() and ensureConnection(), call this only after a
    // location was parsed.
    const PlayerDatabaseLocation& where = *location_;
    QStringList newNotes;
    bool freshFile = false;
    QSqlDatabase db;
    if (where.engine == Engine::SQLite) {
        const QString& path = where.filePath;
        const PlayerDatabaseFileCheck check = PlayerDatabaseFileCheck::of(path);
        // Only a file that is already SQLite, or one that is missing or empty, is used. Any other
        // kind is refused with the check's own text.
        switch (check.kind) {
        case PlayerDatabaseFileCheck::Kind::SQLite:
            break;
        case PlayerDatabaseFileCheck::Kind::Missing:
        case PlayerDatabaseFileCheck::Kind::Empty: {
            if (!mayCreate) {
                *error = check.kind == PlayerDatabaseFileCheck::Kind::Missing
                             ? QStringLiteral("The player database file %1 no longer exists").arg(path)
                             : QStringLiteral("The player database file %1 is now empty").arg(path);
                return false;
            }
            const QString folder = QFileInfo(path).absolutePath();
            if (!QFileInfo::exists(folder)) {
                if (!QDir().mkpath(folder)) {
                    *error = QStringLiteral("Cannot create the folder %1 for the player database").arg(folder);
                    return false;
                }
                newNotes.append(QStringLiteral("Created the folder %1 for the player database").arg(folder));
            }
            newNotes.append(check.kind == PlayerDatabaseFileCheck::Kind::Missing
                                ? QStringLiteral("Created a new player database at %1").arg(path)
                                : QStringLiteral("Set up the empty file %1 as a new player database").arg(path));
            // freshFile makes ensureSchema leave out its note about creating the table, as the
            // note about the new file already says so.
            freshFile = true;
            break;
        }
        default:
            *error = check.refusal(path);
            return false;
        }
        // Registered under this instance's name. When a step below fails, the connection stays
        // registered until the callers remove it with closeConnection().
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName_);
        if (!db.isValid()) {
            *error = QStringLiteral("The Qt SQLite driver is missing (package libqt6sql6-sqlite)");
            return false;
        }
        db.setDatabaseName(path);
    } else {
        db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connectionName_);
        if (!db.isValid()) {
            *error = QStringLiteral("The Qt PostgreSQL driver is missing (package libqt6sql6-psql)");
            return false;
        }
        db.setHostName(where.host);
        db.setPort(where.port);
        db.setUserName(where.user);
        db.setPassword(where.password);
        db.setDatabaseName(where.database);
        db.setConnectOptions(QStringLiteral("connect_timeout=5")); // bounds the wait on a dead host
    }
    // The error gives the location as describe() words it, followed by the driver's text.
    if (!db.open()) {
        *error = QStringLiteral("Cannot open the player database (%1): %2")
                     .arg(where.describe(), errorText(db.lastError()));
        return false;
    }
    if (where.engine == Engine::PostgreSQL)
        QSqlQuery(db).exec(QStringLiteral("SET client_min_messages TO WARNING")); // no "already exists" notices
    // The schema is checked on every connect, re-opens after an outage included.
    if (!ensureSchema(freshFile, error, &newNotes))
        return false;
    if (where.engine == Engine::SQLite) {
        // Only a file known to be ours: a write-ahead log, so a commit (a
        // batch of kills, a visit) no longer waits for the disk; a crash of
        // the program loses nothing, a power cut at most the last moments,
        // and the file is never left damaged.
        QSqlQuery(db).exec(QStringLiteral("PRAGMA journal_mode=WAL"));
        QSqlQuery(db).exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
        // The file's identity is taken after a successful connect. ensureConnection and
        // connectionGone compare against it to notice a removed or replaced file.
        fileId_ = PlayerDatabaseFileId::of(where.filePath);
    }
    if (notes)
        notes->append(newNotes);
    return true;
}

bool PlayerDatabase::ensureSchema(bool freshFile, QString* error, QStringList* notes)
{
    // Uses the connection just opened, by name, without opening it again.
    QSqlQuery q(QSqlDatabase::database(connectionName_, false));
    const QString where = location_->describe();
    // When the column probe fails, createTable is tried and the probe is run again. A second
    // failure means a table of another shape, which is refused with advice rather than changed.
    if (!q.exec(playerdb::probeColumns())) {
        if (!q.exec(playerdb::createTable(engine()))) {
            *error = QStringLiteral("Cannot create table playerdb in the player database (%1): %2")
                         .arg(where, errorText(q.lastError()));
            return false;
        }
        if (!q.exec(playerdb::probeColumns())) {
            *error = QStringLiteral("The table playerdb in the player database (%1) lacks columns this program needs: "
                                    "%2. Point \"Datapath\" in [Advanced] to a new .sqlite file")
                         .arg(where, errorText(q.lastError()));
            return false;
        }
        if (!freshFile)
            notes->append(QStringLiteral("Created table playerdb in the player database (%1)").arg(where));
    }
    // Indexes are created on every connect. One that fails, which the message blames on a GUID
    // stored twice, stops the open.
    for (const QString& statement : playerdb::createIndexes()) {
        if (!q.exec(statement)) {
            *error = QStringLiteral("Cannot index table playerdb in the player database (%1); is a GUID stored "
                                    "twice? %2")
                         .arg(where, errorText(q.lastError()));
            return false;
        }
    }
    return true;
}

void PlayerDatabase::closeConnection()
{
    // The look-up cache and the prepared look-up query belong to this connection and must go
    // before it does.
    forget();
    lookupQuery_.reset();
    // No connection is registered under the name, so there is nothing to remove.
    if (!QSqlDatabase::contains(connectionName_))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
        db.close();
    } // the last handle must be gone before the connection is removed
    QSqlDatabase::removeDatabase(connectionName_);
}

// At most one re-open per operation, and after a failed one none for a pause:
// a dead server must not stall every look-up of a status poll in turn.
bool PlayerDatabase::ensureConnection()
{
    if (!location_)
        return false; // never opened: open() has already said why
    if (!lost_ && engine() == Engine::SQLite && PlayerDatabaseFileId::of(location_->filePath) != fileId_)
        lost_ = true; // removed or replaced: writes would go to the old, unlinked file
    if (!lost_)
        return true;
    // Within the pause after a failed re-open, every call returns false at once, without touching
    // the file or the network.
    if (retryAt_.isValid() && clock_.now() < retryAt_)
        return false;
    // The old connection is removed first, because connect() registers the same name again.
    closeConnection();
    QString error;
    // mayCreate is false: a missing or empty file counts as an outage, not as a new database.
    if (!connect(false, &error, nullptr)) {
        closeConnection();
        // A re-open that fails at time t blocks further attempts until t plus ReconnectPauseMs.
        retryAt_ = clock_.now().addMSecs(ReconnectPauseMs);
        reportLost(error);
        return false;
    }
    // The "restored" message waits for a statement that works, in reportRestored().
    lost_ = false;
    retryAt_ = QDateTime();
    return true;
}

void PlayerDatabase::reportLost(const QString& why)
{
    if (lostReported_)
        return; // an outage is said once
    lostReported_ = true;
    report(QStringLiteral("Player database connection lost: %1").arg(why));
}

// Said only once a statement works again, so a re-open that fails at once stays quiet.
void PlayerDatabase::reportRestored()
{
    if (!lostReported_)
        return;
    lostReported_ = false;
    report(QStringLiteral("Player database connection restored"));
}

bool PlayerDatabase::connectionGone(const QSqlError& error)
{
    // For SQLite, a changed file identity alone counts as a lost connection.
    if (engine() == Engine::SQLite) {
        if (PlayerDatabaseFileId::of(location_->filePath) != fileId_)
            return true;
        // SQLITE_IOERR, SQLITE_CANTOPEN, SQLITE_NOTADB (the low byte of extended codes)
        const int code = error.nativeErrorCode().toInt() & 0xff;
        return code == 10 || code == 14 || code == 26;
    }
    // For PostgreSQL, a connection error or a closed handle means the connection is gone;
    // otherwise the probe decides.
    const QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
    if (error.type() == QSqlError::ConnectionError || !db.isOpen())
        return true;
    // A failed statement on a live connection leaves it usable; a lost one fails even this.
    QSqlQuery probe(db);
    return !probe.exec(QStringLiteral("SELECT 1"));
}

void PlayerDatabase::failed(const QSqlError& error)
{
    // Cached look-ups are dropped on any failure, so no answer given later comes from before the
    // error.
    forget();
    const QString message = QStringLiteral("%1: %2").arg(describe(), errorText(error));
    if (connectionGone(error)) {
        lost_ = true;
        retryAt_ = QDateTime(); // a restarted server is taken back at the next operation
        reportLost(message);
        return;
    }
    // The same failure on every status poll is said once.
    if (message != lastStatementError_) {
        lastStatementError_ = message;
        report(QStringLiteral("Player database error: %1").arg(message));
    }
}

void PlayerDatabase::report(const QString& message)
{
    // Without a reporter, messages are dropped.
    if (reporter_)
        reporter_(message);
}

// Runs one prepared statement with positional values. On success the query is returned before its
// first row; on failure the result is nullopt, and failed() has already sorted and reported the
// error.
std::optional<QSqlQuery> PlayerDatabase::exec(const QString& sql, const QVariantList& values)
{
    if (!ensureConnection())
        return std::nullopt;
    QSqlQuery query(QSqlDatabase::database(connectionName_, false));
    // Rows are read once, in order, so the query need not keep earlier rows.
    query.setForwardOnly(true);
    bool ok = query.prepare(sql);
    if (ok) {
        for (const QVariant& value : values)
            query.addBindValue(value);
        ok = query.exec();
    }
    if (!ok) {
        failed(query.lastError());
        return std::nullopt;
    }
    // A success ends an outage message and clears the last error, so the same error, if it comes
    // back later, is reported again.
    reportRestored();
    lastStatementError_.clear();
    return query;
}

QString PlayerDatabase::nowText() const
{
    // Times are written in local time, in the stored format.
    return clock_.now().toLocalTime().toString(QLatin1String(playerdb::DateFormat));
}

int PlayerDatabase::intAt(const QString& column, int id)
{
    // ID 0 stands for no record, as findPlayerId returns it, so it is answered without a query.
    if (id == 0)
        return 0;
    // The column name is put into the text rather than bound; the callers pass fixed names.
    auto q = exec(QStringLiteral("SELECT %1 FROM playerdb WHERE ID = ?").arg(column), {id});
    return q && q->next() ? number(q->value(0)) : 0;
}

// Rows changed by an UPDATE or DELETE; -1 on error.
int PlayerDatabase::changeRecord(const QString& sql, const QVariantList& values)
{
    // The cache is dropped before any change, so a later look-up reads the changed row.
    forget();
    auto q = exec(sql, values);
    // numRowsAffected counts the rows the UPDATE or DELETE touched; 0 means no row had that ID.
    return q ? q->numRowsAffected() : -1;
}

namespace {

// Dates come back as text in the stored form already; only other shapes are parsed.
QString firstSeenText(const QVariant& value)
{
    const QString stored = value.toString();
    // A 19-character text with a dash at index 4 and a space at index 10 is taken as already in
    // the stored format. Anything else is parsed and re-formatted, or returned as it is when it
    // does not parse.
    if (stored.size() == 19 && stored[4] == u'-' && stored[10] == u' ')
        return stored;
    const QDateTime date = dateFrom(value);
    return date.isValid() ? date.toString(QLatin1String(playerdb::DateFormat)) : stored;
}

} // namespace

const PlayerDatabase::Lookup* PlayerDatabase::lookup(const QString& guid)
{
    // Expired entries go first, so a cached answer is never older than the limit set in
    // expireLookups.
    expireLookups();
    if (const auto known = lookups_.constFind(guid); known != lookups_.constEnd()) {
        // A cached answer is given only while the connection holds; a newly found outage empties
        // the cache.
        if (ensureConnection())
            return &*known;
        forget(); // the database is gone: no answers from memory
        return nullptr;
    }
    // Never opened: there is no look-up and no error report.
    if (!location_)
        return nullptr;
    if (!ensureConnection())
        return nullptr;
    // Asked for every player of every poll: prepared once per connection.
    if (!lookupQuery_) {
        lookupQuery_.emplace(QSqlDatabase::database(connectionName_, false));
        lookupQuery_->setForwardOnly(true);
        // FirstSeen is selected through playerdb::dateText for the current engine, and
        // firstSeenText then normalises the value.
        if (!lookupQuery_->prepare(QStringLiteral("SELECT ID, \"Group\", %1 FROM playerdb WHERE guid = ?")
                                       .arg(playerdb::dateText(engine(), QStringLiteral("FirstSeen"))))) {
            // A query that fails to prepare is discarded, so the next call prepares it afresh.
            failed(lookupQuery_->lastError());
            lookupQuery_.reset();
            return nullptr;
        }
    }
    QSqlQuery& q = *lookupQuery_;
    q.bindValue(0, text(guid));
    if (!q.exec()) {
        const QSqlError error = q.lastError();
        // The prepared query is dropped, so the next look-up prepares it again on whatever
        // connection is current.
        lookupQuery_.reset();
        failed(error);
        return nullptr;
    }
    reportRestored();
    Lookup found;
    found.guid = guid;
    // A GUID without a record is cached as well, with ID 0 and an empty group and date.
    if (q.next()) {
        found.id = q.value(0).toInt();
        found.group = text(q.value(1).toString());
        found.firstSeen = firstSeenText(q.value(2));
    }
    q.finish(); // no read lock is kept between polls
    // Emptying the cache at RememberedLookups entries keeps its size bounded.
    if (lookups_.size() >= RememberedLookups)
        forget(); // a crowd of one-off GUIDs: start afresh rather than grow
    // The expiry clock starts with the first entry of a new cache, so all entries go together, at
    // most a second later.
    if (lookups_.isEmpty())
        lookupsSinceMs_ = clock_.nowMs();
    // The pointer points into lookups_ and is valid only until lookups_ changes, by forget() or by
    // another insertion.
    return &*lookups_.insert(guid, found);
}

const PlayerDatabase::Lookup* PlayerDatabase::cachedId(int id)
{
    if (id == 0)
        return nullptr;
    expireLookups();
    // A linear scan of at most RememberedLookups entries. Only IDs already looked up by GUID
    // within the last second are found.
    for (const Lookup& known : std::as_const(lookups_)) {
        if (known.id != id)
            continue;
        if (ensureConnection())
            return &known;
        forget();
        return nullptr;
    }
    return nullptr;
}

void PlayerDatabase::expireLookups()
{
    if (lookups_.isEmpty())
        return;
    const qint64 now = clock_.nowMs();
    // A clock that went back, so that the start lies after now, also empties the cache.
    if (now - lookupsSinceMs_ >= 1000 || lookupsSinceMs_ > now)
        forget();
}

int PlayerDatabase::findPlayerId(const QString& guid)
{
    const Lookup* found = lookup(guid);
    // 0 both for no record and for any failure; callers tell the two apart by isOpen().
    return found ? found->id : 0;
}

QString PlayerDatabase::ReturnPlayerDB(int id)
{
    auto q = exec(QStringLiteral("SELECT UserName FROM playerdb WHERE ID = ?"), {id});
    return q && q->next() ? q->value(0).toString() : QString();
}

bool PlayerDatabase::addPlayer(const QString& name, const QString& guid, const QString& groupCode)
{
    forget();
    const QString now = nowText();
    // A GUID another server has just added (shared database) is left as it is.
    auto q = exec(QStringLiteral("INSERT INTO playerdb (UserName, \"Group\", guid, FirstSeen, lastseen, Server) "
                                 "VALUES (?, ?, ?, ?, ?, ?) ON CONFLICT (guid) DO NOTHING"),
                  {text(name), text(groupCode), text(guid), now, now, text(serverName_)});
    // True only when this call inserted the row. A GUID already present inserts 0 rows and gives
    // false.
    return q && q->numRowsAffected() == 1;
}

QString PlayerDatabase::GetLastID()
{
    auto q = exec(QStringLiteral("SELECT MAX(ID) FROM playerdb"));
    // MAX over an empty table is NULL and comes back as an empty string.
    if (!q || !q->next() || q->value(0).isNull())
        return QString();
    return QString::number(q->value(0).toLongLong());
}

int PlayerDatabase::recordCount()
{
    auto q = exec(QStringLiteral("SELECT COUNT(*) FROM playerdb"));
    return q && q->next() ? q->value(0).toInt() : 0;
}

void PlayerDatabase::recordVisit(int id, const QString& name)
{
    if (id == 0)
        return;
    // The stored name follows the latest name seen for the record.
    changeRecord(QStringLiteral("UPDATE playerdb SET UserName = ?, lastseen = ?, Server = ? WHERE ID = ?"),
                 {text(name), nowText(), text(serverName_), id});
}

void PlayerDatabase::touchLastSeen(const QString& idText)
{
    bool ok = false;
    const int id = idText.toInt(&ok);
    // Text that is not a number, and ID 0, change nothing.
    if (!ok || id == 0)
        return;
    changeRecord(QStringLiteral("UPDATE playerdb SET lastseen = ?, Server = ? WHERE ID = ?"),
                 {nowText(), text(serverName_), id});
}

QString PlayerDatabase::firstSeenOf(int id)
{
    if (id == 0 || !location_)
        return QString();
    // Served from the look-up cache when this ID was looked up by GUID within the last second.
    if (const Lookup* found = cachedId(id))
        return found->firstSeen;
    auto q = exec(QStringLiteral("SELECT %1 FROM playerdb WHERE ID = ?")
                      .arg(playerdb::dateText(engine(), QStringLiteral("FirstSeen"))),
                  {id});
    if (!q || !q->next())
        return QString();
    const QDateTime date = dateFrom(q->value(0));
    // A value that does not parse is returned as it was stored.
    return date.isValid() ? date.toString(QLatin1String(playerdb::DateFormat)) : q->value(0).toString();
}

int PlayerDatabase::getKillZ(int id)
{
    return intAt(QStringLiteral("kills"), id);
}

int PlayerDatabase::getDeathZ(int id)
{
    return intAt(QStringLiteral("deaths"), id);
}

void PlayerDatabase::SaveKD(int id, int value, int which)
{
    if (id == 0)
        return;
    // A which of 1 writes kills; any other value writes deaths.
    changeRecord(which == 1 ? QStringLiteral("UPDATE playerdb SET kills = ? WHERE ID = ?")
                            : QStringLiteral("UPDATE playerdb SET deaths = ? WHERE ID = ?"),
                 {value, id});
}

bool PlayerDatabase::deleteRecord(int id)
{
    // True only when a row was removed; a missing ID or an error gives false.
    return changeRecord(QStringLiteral("DELETE FROM playerdb WHERE ID = ?"), {id}) > 0;
}

std::optional<QString> PlayerDatabase::groupOf(int id)
{
    // The cached group comes first. Otherwise nullopt means either no such record or a failure.
    if (const Lookup* found = cachedId(id))
        return found->group;
    auto q = exec(QStringLiteral("SELECT \"Group\" FROM playerdb WHERE ID = ?"), {id});
    if (!q || !q->next())
        return std::nullopt;
    // A NULL group reads as an empty string.
    return text(q->value(0).toString());
}

bool PlayerDatabase::setGroup(int id, const QString& group)
{
    return changeRecord(QStringLiteral("UPDATE playerdb SET \"Group\" = ? WHERE ID = ?"), {text(group), id}) > 0;
}

std::optional<PlayerRecord> PlayerDatabase::record(int id)
{
    if (!location_)
        return std::nullopt;
    auto q = exec(QStringLiteral("SELECT %1 FROM playerdb WHERE ID = ?").arg(playerdb::recordColumns(engine())), {id});
    if (!q || !q->next())
        return std::nullopt;
    return recordFrom(*q);
}

QList<PlayerRecord> PlayerDatabase::allRecords()
{
    QList<PlayerRecord> records;
    if (!location_)
        return records;
    auto q = exec(QStringLiteral("SELECT %1 FROM playerdb ORDER BY ID").arg(playerdb::recordColumns(engine())));
    // Reading stops at the last row or at a failed exec, so a failure yields the records read up
    // to that point.
    while (q && q->next())
        records.append(recordFrom(*q));
    return records;
}

bool PlayerDatabase::eachRecord(const RecordFilter& filter, const std::function<void(const ListedRecord&)>& take)
{
    if (!location_)
        return false;
    QStringList conditions;
    QVariantList values;
    if (!filter.groups.isEmpty()) {
        // Groups are compared without regard to case, with one UPPER(?) placeholder for each
        // group. Example: the groups "A" and "b" give UPPER("Group") IN (UPPER(?), UPPER(?)) with
        // the two values bound in order.
        conditions.append(QStringLiteral("UPPER(\"Group\") IN (%1)")
                              .arg(QStringList(filter.groups.size(), QStringLiteral("UPPER(?)")).join(u", ")));
        for (const QString& group : filter.groups)
            values.append(text(group));
    }
    const QString piece = filter.namePiece;
    if (!piece.isEmpty()) {
        // The pattern may let through names that do not hold the piece, so the loop below tests
        // each row again.
        conditions.append(containsCondition(QStringLiteral("UserName")));
        values.append(containsPattern(piece));
    }
    const QString where = conditions.isEmpty() ? QString() : QStringLiteral(" WHERE ") + conditions.join(u" AND ");
    auto q = exec(QStringLiteral("SELECT %1 FROM playerdb%2 ORDER BY ID").arg(playerdb::recordColumns(engine()), where),
                  values);
    if (!q)
        return false;
    ListedRecord r;
    while (q->next()) {
        r.userName = q->value(1).toString();
        // Only userName is filled before the test; a row that is skipped costs no other
        // conversions.
        if (!piece.isEmpty() && !r.userName.contains(piece, Qt::CaseInsensitive))
            continue;
        r.id = q->value(0).toInt();
        r.group = q->value(2).toString();
        r.guid = q->value(3).toString();
        r.firstSeen = q->value(4).isNull() ? QString() : firstSeenText(q->value(4));
        r.lastSeen = q->value(5).isNull() ? QString() : firstSeenText(q->value(5));
        r.server = q->value(6).toString();
        r.kills = number(q->value(7));
        r.deaths = number(q->value(8));
        take(r);
    }
    // False when reading failed partway. Rows already given to take stay given.
    return !q->lastError().isValid();
}

QString PlayerDatabase::containsCondition(const QString& column) const
{
    // '!' is the escape character that containsPattern writes; PostgreSQL needs ILIKE to compare
    // without regard to case.
    return engine() == Engine::SQLite ? QStringLiteral("%1 LIKE ? ESCAPE '!'").arg(column)
                                      : QStringLiteral("%1 ILIKE ? ESCAPE '!'").arg(column);
}

// The engines fold only ASCII letters for LIKE (SQLite) or by their locale
// (ILIKE): another cased letter matches any one character here, and the
// caller tests the rows found exactly.
QString PlayerDatabase::containsPattern(const QString& piece)
{
    // Example: the piece "a_b" becomes "%a!_b%", and a cased non-ASCII letter such as "Ä" becomes
    // the one-character wildcard "_".
    QString pattern = QStringLiteral("%");
    for (const QChar c : piece) {
        if (c == u'!' || c == u'%' || c == u'_')
            pattern += u'!';
        pattern += c.unicode() > 0x7f && c.toLower() != c.toUpper() ? QChar(u'_') : c;
    }
    return pattern + u'%';
}

namespace {

QString orderColumn(PlayerDatabase::ListOrder::Column column)
{
    using Order = PlayerDatabase::ListOrder;
    // Id, and any value not listed, fall through to ID.
    switch (column) {
    case Order::Id:
        break;
    case Order::UserName:
        return QStringLiteral("UserName");
    case Order::Group:
        return QStringLiteral("\"Group\"");
    case Order::Guid:
        return QStringLiteral("guid");
    case Order::FirstSeen:
        return QStringLiteral("FirstSeen");
    case Order::LastSeen:
        return QStringLiteral("lastseen");
    case Order::Server:
        return QStringLiteral("Server");
    }
    return QStringLiteral("ID");
}

// Whether a listed row really holds the piece (the patterns may let a few more through).
bool holdsPiece(const PlayerDatabase::ListedRecord& r, const QString& piece)
{
    return piece.isEmpty() || r.userName.contains(piece, Qt::CaseInsensitive) || r.guid.contains(piece, Qt::CaseInsensitive);
}

} // namespace

QString PlayerDatabase::listWhere(const ListOrder& order, QVariantList* values) const
{
    // The name and the GUID take the same pattern, so it is bound twice, in the order of the
    // placeholders.
    if (order.piece.isEmpty())
        return QString();
    const QString pattern = containsPattern(order.piece);
    values->append(pattern);
    values->append(pattern);
    return QStringLiteral(" WHERE (%1 OR %2)").arg(containsCondition(QStringLiteral("UserName")),
                                                  containsCondition(QStringLiteral("guid")));
}

std::optional<PlayerDatabase::ListPage> PlayerDatabase::listPage(const ListOrder& order, int offset, int limit)
{
    // A negative offset, or a limit of 0 or less, is refused before any query.
    if (!location_ || offset < 0 || limit <= 0)
        return std::nullopt;
    QVariantList values;
    const QString where = listWhere(order, &values);
    const QString direction = order.descending ? QStringLiteral(" DESC") : QString();
    const QString column = orderColumn(order.column);
    // Ties by ID give every row one place, so pages neither repeat nor skip
    // rows; the GUID is unique and needs none.
    QString by = column + direction;
    if (order.column != ListOrder::Id && order.column != ListOrder::Guid)
        by += QStringLiteral(", ID") + direction;
    // LIMIT and OFFSET are bound after the pattern values, in the order their placeholders stand
    // in the text.
    values.append(limit);
    values.append(offset);
    auto q = exec(QStringLiteral("SELECT %1 FROM playerdb%2 ORDER BY %3 LIMIT ? OFFSET ?")
                      .arg(playerdb::recordColumns(engine()), where, by),
                  values);
    if (!q)
        return std::nullopt;
    ListPage page;
    ListedRecord r;
    while (q->next()) {
        // scanned counts every returned row, kept or not. records holds only the rows that pass
        // holdsPiece, so it can be shorter than limit while more rows remain.
        ++page.scanned;
        r.id = q->value(0).toInt();
        r.userName = q->value(1).toString();
        r.group = q->value(2).toString();
        r.guid = q->value(3).toString();
        if (!holdsPiece(r, order.piece))
            continue;
        r.firstSeen = q->value(4).isNull() ? QString() : firstSeenText(q->value(4));
        r.lastSeen = q->value(5).isNull() ? QString() : firstSeenText(q->value(5));
        r.server = q->value(6).toString();
        r.kills = number(q->value(7));
        r.deaths = number(q->value(8));
        page.records.append(r);
    }
    if (q->lastError().isValid())
        return std::nullopt;
    return page;
}

std::optional<int> PlayerDatabase::listCount(const ListOrder& order)
{
    if (!location_)
        return std::nullopt;
    QVariantList values;
    const QString where = listWhere(order, &values);
    // exact holds when the piece has no cased non-ASCII letter, the only kind containsPattern
    // widens; then COUNT(*) gives the true count.
    const bool exact = std::none_of(order.piece.cbegin(), order.piece.cend(),
                                    [](QChar c) { return c.unicode() > 0x7f && c.toLower() != c.toUpper(); });
    if (exact) {
        auto q = exec(QStringLiteral("SELECT COUNT(*) FROM playerdb%1").arg(where), values);
        if (!q || !q->next())
            return std::nullopt;
        return q->value(0).toInt();
    }
    // A piece the pattern cannot say exactly: the rows it lets through are tested one by one.
    auto q = exec(QStringLiteral("SELECT ID, UserName, \"Group\", guid FROM playerdb%1").arg(where), values);
    if (!q)
        return std::nullopt;
    int count = 0;
    ListedRecord r;
    while (q->next()) {
        r.userName = q->value(1).toString();
        r.guid = q->value(3).toString();
        count += holdsPiece(r, order.piece) ? 1 : 0;
    }
    if (q->lastError().isValid())
        return std::nullopt;
    return count;
}

QList<QPair<int, int>> PlayerDatabase::idsByKills()
{
    QList<QPair<int, int>> ranks;
    // COALESCE: PostgreSQL would otherwise sort empty kills before every number.
    auto q = exec(QStringLiteral("SELECT ID, kills FROM playerdb WHERE ID > 0 ORDER BY COALESCE(kills, 0) DESC, ID"));
    while (q && q->next())
        ranks.append({q->value(0).toInt(), number(q->value(1))});
    return ranks;
}

bool PlayerDatabase::addCounts(const QList<CountChange>& changes, QStringList* unknown)
{
    // An empty list counts as success without touching the connection.
    if (changes.isEmpty())
        return true;
    if (!ensureConnection())
        return false;
    QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
    if (!db.transaction()) {
        failed(db.lastError());
        return false;
    }
    QSqlQuery q(db);
    // Prepared once and run for each change inside one transaction; COALESCE lets a NULL count
    // start from 0.
    q.prepare(QStringLiteral("UPDATE playerdb SET kills = COALESCE(kills, 0) + ?, deaths = COALESCE(deaths, 0) + ? "
                             "WHERE guid = ?"));
    QStringList missing;
    for (const CountChange& change : changes) {
        q.bindValue(0, change.kills);
        q.bindValue(1, change.deaths);
        q.bindValue(2, text(change.guid));
        if (!q.exec()) {
            const QSqlError error = q.lastError();
            db.rollback();
            failed(error);
            return false;
        }
        // No row has this GUID: its counts are not in the commit and are returned in unknown.
        if (q.numRowsAffected() == 0)
            missing.append(change.guid);
    }
    // A failed commit is rolled back as well, so none of the increments stay.
    if (!db.commit()) {
        const QSqlError error = db.lastError();
        db.rollback();
        failed(error);
        return false;
    }
    reportRestored();
    // unknown is written only after a successful commit.
    if (unknown)
        *unknown = missing;
    return true;
}

std::optional<int> PlayerDatabase::rankOf(int id)
{
    // The rank is the number of records with more kills, plus those with as many kills and a lower
    // ID, plus 1. Example: 10 kills, three records above 10 and two with 10 and lower IDs gives
    // rank 6.
    if (id <= 0)
        return std::nullopt;
    auto own = exec(QStringLiteral("SELECT kills FROM playerdb WHERE ID = ?"), {id});
    if (!own || !own->next())
        return std::nullopt;
    const int kills = number(own->value(0));
    // finish() frees the result before the next statement runs.
    own->finish();
    // Counted on the kills index; an empty kills value counts as 0.
    auto more = exec(QStringLiteral("SELECT COUNT(*) FROM playerdb WHERE kills > ? AND ID > 0"), {kills});
    if (!more || !more->next())
        return std::nullopt;
    int ahead = more->value(0).toInt();
    more->finish();
    // With 0 kills, a NULL kills value ties too, matching the COALESCE order of idsByKills.
    auto tied = kills > 0 ? exec(QStringLiteral("SELECT COUNT(*) FROM playerdb WHERE kills = ? AND ID > 0 AND ID < ?"),
                                 {kills, id})
                          : exec(QStringLiteral("SELECT COUNT(*) FROM playerdb WHERE (kills IS NULL OR kills = 0) "
                                                "AND ID > 0 AND ID < ?"),
                                 {id});
    if (!tied || !tied->next())
        return std::nullopt;
    ahead += tied->value(0).toInt();
    return ahead + 1;
}

QList<QPair<QString, int>> PlayerDatabase::topPlayers(int count)
{
    QList<QPair<QString, int>> top;
    // NULL kills are left out here and added afterwards, in ID order, as 0. Records with a stored
    // 0 come before them.
    auto q = exec(QStringLiteral("SELECT UserName, kills FROM playerdb WHERE ID > 0 AND kills IS NOT NULL "
                                 "ORDER BY kills DESC, ID LIMIT ?"),
                  {count});
    while (q && q->next())
        top.append({text(q->value(0).toString()), number(q->value(1))});
    // Only as many NULL records are fetched as the list lacks. Example: a count of 10 with 7 found
    // fetches 3.
    if (top.size() < count) {
        // Records that never had a kills value rank after every number.
        auto rest = exec(QStringLiteral("SELECT UserName FROM playerdb WHERE ID > 0 AND kills IS NULL ORDER BY ID LIMIT ?"),
                         {count - static_cast<int>(top.size())});
        while (rest && rest->next())
            top.append({text(rest->value(0).toString()), 0});
    }
    return top;
}

} // namespace zentravo
