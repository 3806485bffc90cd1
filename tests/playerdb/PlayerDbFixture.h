#pragma once

// A fresh player database on one engine for each test.

#include "VirtualClock.h"
#include "players/PlayerDatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

namespace zentravo::test {

// The PostgreSQL server of the test run (scripts/postgres.sh); empty when there is none.
inline QString testPostgresUrl()
{
    return qEnvironmentVariable("ZENTRAVO_TEST_PG_URL");
}

// SQLite: a file in a temporary folder. PostgreSQL: a schema of its own on the
// test server, chosen through libpq's PGOPTIONS, so tests running in parallel
// never see each other's tables.
class EngineFixture {
public:
    VirtualClock clock;
    PlayerDatabase db{clock};
    QStringList reports;
    PlayerDatabase::OpenResult opened;

    explicit EngineFixture(const QString& engine) : postgres_(engine == u"postgresql")
    {
        db.setErrorReporter([this](const QString& message) { reports.append(message); });
        db.setServerName(QStringLiteral("Alpha"));
        if (!postgres_) {
            opened = db.open(QStringLiteral("Data\\playerdb.sqlite"), home_.path());
            return;
        }
        static int count = 0;
        schema_ = QStringLiteral("zt_%1_%2").arg(QCoreApplication::applicationPid()).arg(++count);
        admin_ = QStringLiteral("admin-") + schema_;
        QString error;
        const auto where = PlayerDatabaseLocation::parse(testPostgresUrl(), QString(), &error);
        if (!where) {
            opened.error = error;
            return;
        }
        QSqlDatabase admin = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), admin_);
        admin.setHostName(where->host);
        admin.setPort(where->port);
        admin.setUserName(where->user);
        admin.setPassword(where->password);
        admin.setDatabaseName(where->database);
        if (!admin.open() || !QSqlQuery(admin).exec(QStringLiteral("CREATE SCHEMA ") + schema_)) {
            opened.error = QStringLiteral("test server: ") + admin.lastError().text();
            return;
        }
        qputenv("PGOPTIONS", QByteArray("-c search_path=") + schema_.toLatin1());
        qputenv("PGAPPNAME", schema_.toLatin1()); // lets breakConnection() find the backend
        opened = db.open(testPostgresUrl(), QString());
    }

    ~EngineFixture()
    {
        if (admin_.isEmpty())
            return;
        db.close(); // its connection must be gone before the schema is
        qunsetenv("PGOPTIONS");
        qunsetenv("PGAPPNAME");
        {
            QSqlDatabase admin = QSqlDatabase::database(admin_, false);
            if (admin.isOpen()) {
                QSqlQuery drop(admin);
                drop.exec(QStringLiteral("SET client_min_messages TO WARNING")); // no "drop cascades" notice
                drop.exec(QStringLiteral("DROP SCHEMA %1 CASCADE").arg(schema_));
            }
            admin.close();
        }
        QSqlDatabase::removeDatabase(admin_);
    }

    bool isPostgres() const { return postgres_; }
    QString home() const { return home_.path(); }
    QString sqlitePath() const { return home_.filePath(QStringLiteral("Data/playerdb.sqlite")); }

    // SQLite: the file is deleted (a copy is kept for restore()). PostgreSQL:
    // the server ends the connection, as on a restart.
    bool breakConnection()
    {
        if (!postgres_)
            return QFile::copy(sqlitePath(), keptCopy()) && QFile::remove(sqlitePath());
        QSqlQuery kill(QSqlDatabase::database(admin_, false));
        kill.prepare(QStringLiteral("SELECT pg_terminate_backend(pid, 5000) FROM pg_stat_activity "
                                    "WHERE application_name = ? AND pid <> pg_backend_pid()"));
        kill.addBindValue(schema_);
        return kill.exec() && kill.next() && kill.value(0).toBool();
    }

    // SQLite: the file comes back. PostgreSQL: the server is there all along.
    bool restore() { return postgres_ || QFile::rename(keptCopy(), sqlitePath()); }

private:
    QString keptCopy() const { return home_.filePath(QStringLiteral("kept.sqlite")); }

    bool postgres_;
    QTemporaryDir home_;
    QString schema_;
    QString admin_;
};

} // namespace zentravo::test
