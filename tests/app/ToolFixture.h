#pragma once

// The command-line tools run as the real binary over a test folder whose
// database is an EngineFixture's (SQLite or PostgreSQL), beside an
// in-process simulated server when the tool talks to one.

#include "core/SettingsFile.h"
#include "players/PlayerDatabaseSchema.h"

#include "../playerdb/PlayerDbFixture.h"
#include "TestSupport.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTest>

namespace zentravo::test {

struct ToolRun {
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs the binary while this thread's event loop goes on, so an in-process
// simulator can answer it.
// input, when given, is what the tool reads on standard input.
inline ToolRun runTool(const QStringList& args, const QByteArray& input = {})
{
    QProcess process;
    QSignalSpy finished(&process, &QProcess::finished);
    process.start(QStringLiteral(ZENTRAVO_BIN), args);
    if (!input.isNull()) {
        process.write(input);
        process.closeWriteChannel();
    }
    ToolRun run;
    if (!finished.wait(30000)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    run.err = QString::fromLocal8Bit(process.readAllStandardError());
    return run;
}

// One record as a line; a date within [from, to] reads "now".
inline QString rowText(const PlayerRecord& r, const QDateTime& from = {}, const QDateTime& to = {})
{
    const auto date = [&](const QDateTime& d) {
        if (from.isValid() && d >= from && d <= to)
            return QStringLiteral("now");
        return d.toString(QLatin1String(playerdb::DateFormat));
    };
    return QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8|%9")
        .arg(r.id)
        .arg(r.userName, r.group, r.guid, date(r.firstSeen), date(r.lastSeen), r.server)
        .arg(r.kills)
        .arg(r.deaths);
}

inline QStringList tableText(PlayerDatabase& db, const QDateTime& from = {}, const QDateTime& to = {})
{
    QStringList rows;
    for (const PlayerRecord& r : db.allRecords())
        rows.append(rowText(r, from, to));
    return rows;
}

// The test folder: the shipped settings, configured for a game server on
// loopback, on the fixture's database.
inline bool prepareToolHome(EngineFixture& fx, quint16 rconPort = 3074, const QString& password = QStringLiteral("secret"))
{
    if (!QDir(fx.home()).mkpath(QStringLiteral("Data")) || !QDir(fx.home()).mkpath(QStringLiteral("Logs"))
        || !writeAll(fx.home() + QStringLiteral("/Data/Settings.txt"), shippedSettings()))
        return false;
    SettingsFile settings(fx.home() + QStringLiteral("/Data/Settings.txt"));
    bool ok = settings.saveValue(QStringLiteral("Server DName"), QStringLiteral("Test Server"))
        && settings.saveValue(QStringLiteral("Server Port"), QString::number(rconPort))
        && settings.saveValue(QStringLiteral("Rcon Password"), password);
    if (fx.isPostgres())
        ok = ok && settings.saveValue(QStringLiteral("Datapath"), testPostgresUrl());
    return ok;
}

} // namespace zentravo::test
