#pragma once

// The running game log: kept in memory for the log host and, on request,
// copied to a file as it grows.

#include <QByteArray>
#include <QFile>
#include <QObject>

namespace zentravo::gamesim {

class GameLog : public QObject {
    Q_OBJECT
public:
    explicit GameLog(QObject* parent = nullptr);

    bool openFile(const QString& path, QString* error);
    // Past this many bytes the older half is dropped from memory (8 MiB by default).
    void setKeepAtMost(qsizetype bytes) { m_keepAtMost = qMax<qsizetype>(bytes, 64 * 1024); }

    // Appends "STAMP EVENT\n".
    void write(const QByteArray& stamp, const QByteArray& event);

    // Bytes ever written, including any dropped from memory.
    qint64 size() const { return m_dropped + m_data.size(); }
    // Bytes [from, size()) still in memory; from is an absolute offset.
    QByteArray from(qint64 offset) const;
    QByteArray text() const { return m_data; }
    qint64 firstKept() const { return m_dropped; }

Q_SIGNALS:
    void lineWritten(const QByteArray& line);

private:
    QByteArray m_data;
    qint64 m_dropped = 0;
    qsizetype m_keepAtMost = 8 * 1024 * 1024;
    QFile m_file;
};

} // namespace zentravo::gamesim
