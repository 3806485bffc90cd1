/*
 * Appends stamped lines to an in-memory buffer, optionally mirrors them to an append-only file,
 * and signals each line. Offsets passed to from() count every byte ever written; m_dropped records
 * how much the buffer has shed.
 */
#include "GameLog.h"

namespace zentravo::gamesim {

GameLog::GameLog(QObject* parent)
    : QObject(parent)
{
}

bool GameLog::openFile(const QString& path, QString* error)
{
    m_file.setFileName(path);
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        if (error)
            *error = m_file.errorString();
        return false;
    }
    return true;
}

void GameLog::write(const QByteArray& stamp, const QByteArray& event)
{
    const QByteArray line = stamp + ' ' + event + '\n';
    m_data += line;
    // A long-running server keeps only the newer part in memory; readers only
    // ever ask for the tail.
    if (m_data.size() > m_keepAtMost) {
        // Cuts back to half the limit, not just below it: with an 8 MiB limit and 8 MiB + 100
        // bytes held, 4 MiB + 100 bytes are dropped.
        const qsizetype cut = m_data.size() - m_keepAtMost / 2;
        m_dropped += cut;
        m_data.remove(0, cut);
    }
    if (m_file.isOpen()) {
        m_file.write(line);
        // Flushing each line lets a file reader see it at once.
        m_file.flush();
    }
    Q_EMIT lineWritten(line);
}

QByteArray GameLog::from(qint64 offset) const
{
    // An offset older than firstKept() clamps to 0 and returns everything still kept.
    const qint64 at = qMax<qint64>(offset - m_dropped, 0);
    return m_data.mid(at);
}

} // namespace zentravo::gamesim
