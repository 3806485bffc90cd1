#pragma once

#include "logfeed/HttpAnswer.h"

#include <QString>
#include <QStringList>

namespace zentravo {

// Finds the lines of a tail window that were not in the previous one. The end
// of the previous window marks where the new lines begin: its byte offset in
// the log when the host says where its windows lie, else its last complete
// lines, searched in the new window.
//
// When the log outran the window (the mark is no longer in it), the window is
// held back and a larger tail is asked for, up to MaxTailBytes, until the
// mark is found again; only then does the tail go back to TailBytes. Lines
// are lost only when even the largest tail does not reach the mark, and that
// is reported.
class LogTail {
public:
    static constexpr int MarkLines = 3;
    static constexpr qint64 TailBytes = 10000;
    static constexpr qint64 MaxTailBytes = 256 * 1024;

    struct Step {
        QStringList lines;       // the new lines, in order
        bool handOn = true;      // false: held back until a larger tail arrives
        qint64 nextTailBytes = TailBytes;
        QString report;          // for the operator, when not empty
    };

    Step take(const LogWindow& window);

    // The new lines of a window of complete log lines, by line match only
    // (for a host that does not say where its windows lie).
    QStringList newLines(const QStringList& window);

    // The last complete line of the previous window.
    QString LastLogLine() const { return mark_.isEmpty() ? QString() : mark_.last(); }
    qsizetype markLines() const { return mark_.size(); }

private:
    void remember(const QStringList& lines, const QList<qint64>& ends);

    QStringList mark_;
    qint64 markEnd_ = -1; // log offset just past the mark's last line; -1 unknown
    bool catchingUp_ = false;
};

} // namespace zentravo
