/*
 * Reads and rewrites the settings file as a list of lines in Windows-1252 with CR LF endings.
 * Every public operation reads the whole file afresh, edits the lines in memory and writes them
 * all back through QSaveFile. Values are split from keys on the separator. The server block is
 * nine consecutive value lines from "Server IP" inside [Server Settings]. The "Remote" line in
 * [Server Mode] marks where saveValue ends the file. Failures reach the optional reporter and are
 * also signalled by the return value.
 */
#include "core/SettingsFile.h"

#include "core/Cp1252.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>

namespace zentravo {

namespace {

// Built once, so the many key and value splits do not convert the separator each time.
const QString Sep = QString::fromLatin1(SettingsFile::Separator);
constexpr int ServerBlockLines = 9;

// Index of the first line equal to the header after trimming, searching from from; -1 when there
// is none.
qsizetype headerIndex(const QStringList& lines, const char* header, qsizetype from = 0)
{
    for (qsizetype i = from; i < lines.size(); ++i) {
        if (SettingsFile::isHeader(lines[i], QLatin1String(header)))
            return i;
    }
    return -1;
}

// Any bracketed line counts, even an unknown section, so scans stop at every section border.
bool looksLikeHeader(const QString& line)
{
    const QString trimmed = line.trimmed();
    return trimmed.startsWith(u'[') && trimmed.endsWith(u']');
}

// Index of the "Remote" line that closes the [Server Mode] section, or -1.
qsizetype endLineIndex(const QStringList& lines)
{
    const qsizetype header = headerIndex(lines, "[Server Mode]");
    if (header < 0)
        return -1;
    for (qsizetype i = header + 1; i < lines.size(); ++i) {
        if (looksLikeHeader(lines[i]))
            return -1; // another section: the file does not end with Remote
        // A line without a separator is its own key, so a bare "Remote" line also closes the file.
        if (SettingsFile::keyOf(lines[i]).trimmed().compare(u"Remote", Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

} // namespace

SettingsFile::SettingsFile(QString path) : path_(std::move(path)) {}

void SettingsFile::report(const QString& message) const
{
    // Without a reporter, failures show only in the return values.
    if (report_)
        report_(message);
}

std::optional<QStringList> SettingsFile::readLines() const
{
    QFile file(path_);
    // A missing file (and its folder) is created empty, so a fresh install reads as one empty line
    // instead of failing.
    if (!file.exists()) {
        QDir().mkpath(QFileInfo(path_).absolutePath());
        if (!file.open(QIODevice::WriteOnly)) {
            report(QStringLiteral("Unable to create %1: %2").arg(QDir::toNativeSeparators(path_), file.errorString()));
            return std::nullopt;
        }
        file.close();
    }
    if (!file.open(QIODevice::ReadOnly)) {
        report(QStringLiteral("Unable to read %1: %2").arg(QDir::toNativeSeparators(path_), file.errorString()));
        return std::nullopt;
    }
    QByteArray bytes = file.readAll();
    // A UTF-8 byte order mark is dropped; the rest is still decoded as Windows-1252.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    // Split on LF and stripped of trailing CRs, so "a\r\nb\r\n" gives "a", "b" and one empty last
    // element.
    QStringList lines = cp1252::decode(bytes).split(u'\n');
    for (QString& line : lines) {
        qsizetype end = line.size();
        while (end > 0 && line[end - 1] == u'\r')
            --end;
        line.truncate(end);
    }
    return lines;
}

bool SettingsFile::isHeader(const QString& line, QLatin1String header)
{
    // Cheap test first: this runs for every line against every header.
    if (!line.contains(header))
        return false;
    // The whole trimmed line must equal the header, so "[Chat] note" is not the [Chat] header.
    return line.trimmed() == header;
}

bool SettingsFile::representable(const QString& text)
{
    // Characters outside the code page encode as '?', so the round trip gives the text back only
    // when every character can be stored.
    return cp1252::decode(cp1252::encode(text)) == text;
}

QString SettingsFile::valueOf(const QString& line)
{
    // "key<sep>value<sep>note" gives "value"; a line without a separator gives an empty value.
    const qsizetype first = line.indexOf(Sep);
    if (first < 0)
        return {};
    const qsizetype start = first + Sep.size();
    const qsizetype second = line.indexOf(Sep, start);
    return second < 0 ? line.mid(start) : line.mid(start, second - start);
}

QString SettingsFile::keyOf(const QString& line)
{
    // Untrimmed; the whole line when there is no separator.
    const qsizetype first = line.indexOf(Sep);
    return first < 0 ? line : line.left(first);
}

QString SettingsFile::cleanValue(const QString& value)
{
    // A value holding CR or LF would split into extra lines when written.
    QString clean = value;
    clean.remove(u'\r');
    clean.remove(u'\n');
    return clean;
}

QString SettingsFile::loadValue(const QString& name) const
{
    // Reads the file on every call.
    const auto lines = readLines();
    if (!lines)
        return {};
    for (const QString& line : *lines) {
        // Case-sensitive substring match over the whole line, so the first line naming it in its
        // key or its value wins.
        if (line.contains(name))
            return valueOf(line);
    }
    return {};
}

QStringList SettingsFile::missingKeys(const QStringList& names) const
{
    const auto lines = readLines();
    // An unreadable file holds none of the names.
    if (!lines)
        return names;
    QStringList missing;
    for (const QString& name : names) {
        const bool held = std::any_of(lines->begin(), lines->end(), [&](const QString& line) {
            // The whole key must match, ignoring case but not blanks; lines without a separator
            // never count.
            return line.contains(Sep) && keyOf(line).compare(name, Qt::CaseInsensitive) == 0;
        });
        if (!held)
            missing << name;
    }
    return missing;
}

bool SettingsFile::saveValue(const QString& name, const QString& value)
{
    return saveValue({{name, value}});
}

bool SettingsFile::saveValue(const QList<std::pair<QString, QString>>& values)
{
    auto lines = readLines();
    if (!lines)
        return false;
    QStringList missing;
    // Lines after the Remote line are not written back: a key found only
    // there is one the file does not hold.
    const qsizetype end = endLineIndex(*lines);
    const qsizetype held = end >= 0 ? end + 1 : lines->size();
    for (const auto& [name, value] : values) {
        // The stored key takes the given name's spelling, and any note after a second separator is
        // dropped.
        const QString replacement = cleanValue(name) + Sep + cleanValue(value);
        bool found = false;
        // Every matching line in the range is replaced, so duplicate keys all get the new value.
        for (qsizetype i = 0; i < held; ++i) {
            QString& line = (*lines)[i];
            if (line.isEmpty() || !line.contains(Sep))
                continue;
            if (keyOf(line).compare(name, Qt::CaseInsensitive) == 0) {
                line = replacement;
                found = true;
            }
        }
        if (!found)
            missing << name;
    }
    // A key the file does not hold is never added, and never skipped quietly:
    // the whole save is refused so related values never disagree.
    if (!missing.isEmpty()) {
        report(QStringLiteral("Error Saving Setting!"));
        report(QStringLiteral("The settings file has no line for %1").arg(missing.join(QStringLiteral(", "))));
        return false;
    }
    // Passing true also drops any lines after the Remote line from the file.
    return writeLines(*lines, true);
}

std::optional<SettingsFile::ServerBlock> SettingsFile::findServerBlock(const QStringList& lines, QString* reason)
{
    // Fills *reason only when the caller asked for it.
    auto fail = [reason](const QString& why) -> std::optional<ServerBlock> {
        if (reason)
            *reason = why;
        return std::nullopt;
    };
    const qsizetype header = headerIndex(lines, "[Server Settings]");
    if (header < 0)
        return fail(QStringLiteral("the settings file has no [Server Settings] section"));
    qsizetype first = -1;
    // The search stays within the section: it stops at the next bracketed line.
    for (qsizetype i = header + 1; i < lines.size() && !looksLikeHeader(lines[i]); ++i) {
        // The key only has to contain "Server IP".
        if (lines[i].contains(Sep) && keyOf(lines[i]).contains(u"Server IP")) {
            first = i;
            break;
        }
    }
    if (first < 0)
        return fail(QStringLiteral("[Server Settings] has no Server IP line"));
    ServerBlock block;
    block.first = first;
    // The nine lines must follow one another; a blank line, a line without a separator or a header
    // inside the range fails the whole block.
    for (qsizetype i = first; i < first + ServerBlockLines; ++i) {
        if (i >= lines.size() || !lines[i].contains(Sep) || looksLikeHeader(lines[i]))
            return fail(QStringLiteral("[Server Settings] does not hold nine value lines from Server IP on"));
        block.values << valueOf(lines[i]);
    }
    return block;
}

std::optional<SettingsFile::ServerBlock> SettingsFile::readServerBlock(QString* reason) const
{
    const auto lines = readLines();
    if (!lines) {
        // readLines has already reported through the reporter; reason names the failure for the
        // caller as well.
        if (reason)
            *reason = QStringLiteral("the settings file cannot be read");
        return std::nullopt;
    }
    return findServerBlock(*lines, reason);
}

bool SettingsFile::writeServerBlock(const QStringList& values)
{
    // All values are checked before the file is read, so one bad value writes nothing.
    for (const QString& value : values) {
        if (!representable(value)) {
            report(QStringLiteral("\"%1\" holds characters that Windows-1252 cannot store").arg(value));
            return false;
        }
    }
    auto lines = readLines();
    if (!lines)
        return false;
    QString reason;
    const auto block = findServerBlock(*lines, &reason);
    if (!block) {
        report(QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path_), reason));
        return false;
    }
    // Each line keeps its own key and gets the new value, with any note after it dropped. Fewer
    // than nine values leave the rest as they were, and values past nine are ignored.
    for (qsizetype k = 0; k < values.size() && k < ServerBlockLines; ++k) {
        QString& line = (*lines)[block->first + k];
        line = keyOf(line) + Sep + cleanValue(values[k]);
    }
    // False keeps any lines after the Remote line.
    return writeLines(*lines, false);
}

bool SettingsFile::appendLines(const QStringList& extra)
{
    auto lines = readLines();
    if (!lines)
        return false;
    // Drop the empty element a final CR LF leaves, then add the new lines.
    if (!lines->isEmpty() && lines->last().isEmpty())
        lines->removeLast();
    // The new lines go to the very end, after the Remote line too.
    for (const QString& line : extra)
        lines->append(cleanValue(line));
    // Mirrors the empty element a final CR LF gives on reading; writeLines drops it again, so the
    // file still ends with a single CR LF.
    lines->append(QString());
    return writeLines(*lines, false);
}

bool SettingsFile::writeLines(const QStringList& lines, bool stopAfterRemote)
{
    qsizetype count = lines.size();
    // A final CR LF splits into one empty last element; writing it back with
    // its own CR LF would grow the file by an empty line on every write.
    if (count > 0 && lines[count - 1].isEmpty())
        --count;
    // Cuts the file after the Remote line when one closes [Server Mode]; otherwise every line is
    // written.
    if (stopAfterRemote) {
        const qsizetype end = endLineIndex(lines);
        if (end >= 0)
            count = end + 1;
    }
    QByteArray data;
    for (qsizetype i = 0; i < count; ++i) {
        // Characters outside Windows-1252 are written as '?'.
        data += cp1252::encode(lines[i]);
        data += "\r\n";
    }
    // On any failure the old file stays untouched, because QSaveFile replaces it only on commit.
    QSaveFile file(path_);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit()) {
        report(QStringLiteral("Unable to write %1: %2").arg(QDir::toNativeSeparators(path_), file.errorString()));
        return false;
    }
    return true;
}

} // namespace zentravo
