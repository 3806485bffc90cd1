#pragma once

#include <QString>
#include <QStringList>

namespace zentravo {

// Finds the lines of a tail window that were not in the previous one. The
// last complete lines of the previous window mark where the new ones begin.
class LogTail {
public:
    static constexpr int MarkLines = 3;

    // The new lines of a window of complete log lines; remembers the window's end.
    QStringList newLines(const QStringList& window);

    // The last complete line of the previous window.
    QString LastLogLine() const { return mark_.isEmpty() ? QString() : mark_.last(); }

private:
    QStringList mark_;
};

} // namespace zentravo
