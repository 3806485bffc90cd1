#pragma once

#include "logs/LogView.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace zentravo::rtf {

// The chat view as a small RTF document (bold, colours, Windows-1252
// escapes) that a word processor opens.
QByteArray write(const QList<LogLine>& lines);

// Reads back a document written by write(); anything else gives no lines.
QList<LogLine> read(const QByteArray& document);

// write() to a file through a temporary file and a rename.
bool save(const QString& path, const QList<LogLine>& lines, QString* error = nullptr);
QList<LogLine> load(const QString& path);

} // namespace zentravo::rtf
