/*
 * Turns a report into one console line and writes it. plainLine drops the colour codes ^0..^7 and
 * blank lines, joins what is left with " | " and passes it through cleanNetworkText. consoleLine
 * puts a journald priority in front when asked and ends the line with a newline, and printLine
 * writes that line and flushes it. isJournalStream checks the DEVICE:INODE named in JOURNAL_STREAM
 * against fstat of the stream, and promptSeverity maps a prompt icon to the Severity used for
 * these lines.
 */
#include "app/ConsoleLine.h"

#include "core/NetworkText.h"

#include <QRegularExpression>

#include <sys/stat.h>

namespace zentravo {

bool isJournalStream(std::FILE* stream)
{
    const QByteArray named = qgetenv("JOURNAL_STREAM");
    const qsizetype colon = named.indexOf(':');
    // A variable with no colon (indexOf gives -1) or with an empty device part such as ":5" cannot
    // name a stream.
    if (colon <= 0)
        return false;
    bool deviceOk = false;
    bool inodeOk = false;
    const qulonglong device = named.left(colon).toULongLong(&deviceOk);
    const qulonglong inode = named.mid(colon + 1).toULongLong(&inodeOk);
    struct stat info {};
    if (!deviceOk || !inodeOk || ::fstat(fileno(stream), &info) != 0)
        return false;
    return qulonglong(info.st_dev) == device && qulonglong(info.st_ino) == inode;
}

QString plainLine(const QString& text)
{
    QString stripped;
    stripped.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        // The caret and its digit are both skipped, so "^1Rook^7 left" becomes "Rook left". "^8"
        // and a trailing "^" are kept as they are.
        if (text[i] == u'^' && i + 1 < n && text[i + 1] >= u'0' && text[i + 1] <= u'7')
            ++i;
        else
            stripped += text[i];
    }
    static const QRegularExpression lineEnds(QStringLiteral("[\r\n]+"));
    QStringList lines;
    // Runs of \r and \n split the text, and lines holding only whitespace are dropped, so
    // "a\r\n\r\nb" joins to "a | b".
    for (const QString& line : stripped.split(lineEnds)) {
        if (!line.trimmed().isEmpty())
            lines << line;
    }
    return cleanNetworkText(lines.join(QStringLiteral(" | ")));
}

QByteArray consoleLine(const QString& text, Severity severity, bool journal)
{
    QByteArray line;
    if (journal) {
        switch (severity) {
        case Severity::Error: line = "<3>"; break;
        case Severity::Warning: line = "<4>"; break;
        case Severity::Notice: line = "<5>"; break;
        case Severity::Info: line = "<6>"; break;
        }
    }
    line += plainLine(text).toUtf8();
    line += '\n';
    return line;
}

Severity promptSeverity(PromptIcon icon)
{
    switch (icon) {
    case PromptIcon::Error: return Severity::Error;
    case PromptIcon::Warning: return Severity::Warning;
    case PromptIcon::Question: return Severity::Notice;
    case PromptIcon::Information: return Severity::Info;
    }
    // Only reached when the icon holds a value outside the four named cases.
    return Severity::Info;
}

void printLine(std::FILE* stream, const QString& text, Severity severity, bool journal)
{
    const QByteArray line = consoleLine(text, severity, journal);
    std::fwrite(line.constData(), 1, size_t(line.size()), stream);
    std::fflush(stream);
}

} // namespace zentravo
