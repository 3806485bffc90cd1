#pragma once

#include "core/Prompts.h"
#include "logs/ActivityLog.h"

#include <QByteArray>
#include <QString>

#include <cstdio>

namespace zentravo {

// Whether the stream is connected to the systemd journal: systemd names the
// stream it connected in JOURNAL_STREAM ("DEVICE:INODE"). An output the
// operator redirected elsewhere inherits the variable but is not that
// stream, so the variable alone does not decide.
bool isJournalStream(std::FILE* stream);

// A report as one line of plain text: colour codes ^0..^7 removed, its lines
// joined with " | ", other control characters shown as '?'.
QString plainLine(const QString& text);

// The line as printed, with its line end; for the journal led by the
// priority journald reads from a stream ("<3>" error, "<4>" warning,
// "<5>" notice, "<6>" info).
QByteArray consoleLine(const QString& text, Severity severity, bool journal);

// How much a box printed without a window matters, by its icon.
Severity promptSeverity(PromptIcon icon);

// Prints a line made by consoleLine and flushes it at once: a daemon's
// output is read as it happens.
void printLine(std::FILE* stream, const QString& text, Severity severity, bool journal);

} // namespace zentravo
