#pragma once

// Recorded server output the simulated server is held against.

#include <QByteArray>
#include <QFile>

inline QByteArray sampleData(const char* name)
{
    QFile file(QStringLiteral(GAMESIM_TEST_DATA "/") + QLatin1String(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
