/*
 * Keeps the program's reports, the RCON console and the chat in three line-limited views, and
 * mirrors them into text files under the logs folder, one Windows-1252 line with a CRLF ending per
 * call. report() writes Server.txt first and only then emits reported() and adds the line to the
 * server view, so a failed write leaves the signal and view untouched. stamp() is shared by every
 * file write and is formatted at most once per clock second. Console file failures come back
 * through report() once until a write succeeds again.
 */
#include "logs/ActivityLog.h"

#include "core/Clock.h"
#include "core/Config.h"
#include "core/Cp1252.h"
#include "core/RunState.h"

#include <QDir>
#include <QFile>
#include <QLocale>

#include <limits>

namespace zentravo {

ActivityLog::ActivityLog(const Clock& clock, const Config& config, const RunState& state, QString logsDir)
    : clock_(clock), config_(config), state_(state), logsDir_(std::move(logsDir)),
      serverView_(LogView::Trim::DropRepeats, QLatin1String(Banner), LogView::Lookup::None),
      consoleView_(LogView::Trim::DropRepeats, {}, LogView::Lookup::None),
      chatView_(LogView::Trim::OldestFirst)
{
    applyLimits();
}

void ActivityLog::applyLimits()
{
    // The console keeps one line more than its setting says, the other two
    // exactly their setting.
    serverView_.setLimit(config_.ServerTime);
    const int console = config_.ConsoleTime;
    // The check keeps console + 1 from overflowing a signed int when the setting is already at its
    // maximum; for example, a setting of 500 passes 500 and 501.
    consoleView_.setLimit(console, console < std::numeric_limits<int>::max() ? console + 1 : console);
    chatView_.setLimit(config_.ChatTime);
}

QString ActivityLog::serverLogPath() const
{
    return logsDir_ + QStringLiteral("/Server.txt");
}

QString ActivityLog::consoleLogPath() const
{
    return logsDir_ + QStringLiteral("/Console.txt");
}

QString ActivityLog::chatArchivePath() const
{
    return logsDir_ + QStringLiteral("/ChatArchive.txt");
}

QString ActivityLog::chatRtfPath() const
{
    return logsDir_ + QStringLiteral("/Chat.rtf");
}

QString ActivityLog::timeText() const
{
    return QLocale::system().toString(clock_.now().time(), QLocale::LongFormat);
}

QString ActivityLog::stamp() const
{
    // A flood of reports (a warning on every kill of a busy batch) falls in
    // the same second: the local time is formatted once for all of them.
    const qint64 second = clock_.nowMs() / 1000;
    // The empty check covers the first call, when stampSecond_ still holds 0; for example, nowMs
    // 12,345,678 and 12,345,999 both give second 12345 and share one text.
    if (stampText_.isEmpty() || second != stampSecond_) {
        const QDateTime now = clock_.now();
        const QLocale locale = QLocale::system();
        stampText_ = QStringLiteral("[%1 %2] ").arg(locale.toString(now.date(), QLocale::ShortFormat),
                                                    locale.toString(now.time(), QLocale::LongFormat));
        stampSecond_ = second;
    }
    return stampText_;
}

bool ActivityLog::appendToFile(const QString& path, const QString& line, QString* error) const
{
    QFile file(path);
    // Append mode creates the file when it is missing and never truncates one that exists.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    QByteArray bytes = cp1252::encode(line);
    bytes += "\r\n";
    // A short write counts as a failure, even though part of the line may already be in the file.
    if (file.write(bytes) != bytes.size()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

int colourOf(Severity severity)
{
    switch (severity) {
    case Severity::Warning:
    case Severity::Error:
        return colour::Red;
    case Severity::Notice:
        return colour::Blue;
    case Severity::Info:
        break;
    }
    // Info breaks out of the switch and ends here with the other default, black.
    return colour::Black;
}

void ActivityLog::report(Severity severity, const QString& message)
{
    // While the configuration is in error, a report reaches neither the file, the signal nor the
    // view.
    if (state_.ConfigError)
        return;
    const QString line = stamp() + message;
    // In server mode the file is skipped, but the signal and the view still get the line.
    if (!config_.ServerMode) {
        QString error;
        if (!appendToFile(serverLogPath(), line, &error)) {
            // Without a handler the failure goes unseen; either way the return skips the signal
            // and the view.
            if (critical_)
                critical_(QStringLiteral("Unable to write %1: %2").arg(QDir::toNativeSeparators(serverLogPath()), error));
            return;
        }
    }
    Q_EMIT reported(line, severity);
    serverView_.append(LogLine::plain(line, colourOf(severity)));
    serverView_.trim();
}

void ActivityLog::reportConsole(const QString& text)
{
    const bool command = text.startsWith(u']');
    // A command starts with ']'; in server mode it is kept out of the view, and the file is
    // skipped too, so nothing records it.
    if (!(config_.ServerMode && command))
        consoleView_.append(LogLine::plain(timeText() + QStringLiteral(": ") + text));
    if (!config_.ServerMode) {
        // A console file that cannot be written never holds up the command
        // that was reported; it is reported once until it works again.
        QString error;
        // The file line carries the dated stamp(), while the view line carries only timeText().
        const bool ok = appendToFile(consoleLogPath(), stamp() + text, &error);
        if (!ok && !consoleFileFailing_) {
            consoleFileFailing_ = true;
            report(Severity::Error, QStringLiteral("Unable to write %1: %2").arg(QDir::toNativeSeparators(consoleLogPath()), error));
        } else if (ok) {
            consoleFileFailing_ = false;
        }
    }
    consoleView_.trim();
}

void ActivityLog::archiveChat(const QString& line)
{
    // The write result is dropped, so a failing archive file is not reported.
    if (!config_.ServerMode)
        appendToFile(chatArchivePath(), stamp() + line);
}

void ActivityLog::removeFile(const QString& path)
{
    QFile::remove(path);
}

} // namespace zentravo
