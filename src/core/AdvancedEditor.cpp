/*
 * Turns the eight [Advanced] values into an editable text of "Label = value" lines and back.
 * labels() fixes both the line order and the prefix each line must start with; keys() gives the
 * names used in error messages. parseEditorText checks each line's prefix, then checkValues checks
 * the values themselves. Any failure clears the values, so a caller is never given some of them to
 * save.
 */
#include "core/AdvancedEditor.h"

#include "core/NumberText.h"
#include "core/SettingsFile.h"

namespace zentravo::advanced {

const QStringList& labels()
{
    static const QStringList list = {
        QStringLiteral("Queue Time = "),   QStringLiteral("Chat Time = "), QStringLiteral("Server Time = "),
        QStringLiteral("Start Message = "), QStringLiteral("Console Time = "), QStringLiteral("TimeOut = "),
        QStringLiteral("DataPath = "),     QStringLiteral("Status Time = "),
    };
    return list;
}

const QStringList& keys()
{
    static const QStringList list = {
        QStringLiteral("Queue Time"),   QStringLiteral("Chat Time"),    QStringLiteral("Server Time"),
        QStringLiteral("Start Message"), QStringLiteral("Console Time"), QStringLiteral("Timeout"),
        QStringLiteral("Datapath"),     QStringLiteral("Status Time"),
    };
    return list;
}

QString editorText(const QStringList& values)
{
    QStringList lines;
    // A missing value gives an empty string, so a short list still yields all eight lines.
    for (qsizetype i = 0; i < labels().size(); ++i)
        lines << labels()[i] + values.value(i);
    // Joined with CRLF; parseEditorText accepts both CRLF and LF.
    return lines.join(QStringLiteral("\r\n"));
}

bool needsRefill(const QString& text)
{
    for (const QString& label : labels()) {
        // A label missing anywhere in the text causes a refill. A label moved to another line does
        // not, and is caught only when parsing.
        if (!text.contains(label))
            return true;
    }
    return false;
}

Parsed parseEditorText(const QString& text)
{
    QString normalised = text;
    normalised.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    const QStringList lines = normalised.split(u'\n');
    Parsed parsed;
    for (qsizetype i = 0; i < labels().size(); ++i) {
        if (i >= lines.size() || !lines[i].startsWith(labels()[i])) {
            parsed.error = QStringLiteral("Line %1 must begin with \"%2\"; nothing was saved.")
                               .arg(i + 1)
                               .arg(labels()[i]);
            parsed.values.clear();
            return parsed;
        }
        parsed.values << SettingsFile::valueOf(lines[i]);
    }
    parsed.error = checkValues(parsed.values);
    if (!parsed.error.isEmpty())
        parsed.values.clear();
    return parsed;
}

QString checkValues(const QStringList& values)
{
    enum Index { QueueTime, ChatTime, ServerTime, StartMessage, ConsoleTime, Timeout, Datapath, StatusTime };
    auto refuse = [](int index, const QString& why) {
        return QStringLiteral("%1 %2; nothing was saved.").arg(keys()[index], why);
    };
    for (int i = QueueTime; i <= StatusTime; ++i) {
        if (i == Datapath)
            continue;
        const QString& value = values.value(i);
        // Status Time must fit 16 bits and the other numbers 32 bits; Datapath is text and is
        // skipped above.
        const auto number = i == StatusTime ? toInt16(value) : toInt32(value);
        if (!number)
            return refuse(i, QStringLiteral("must be a whole number, not \"%1\"").arg(value));
        // These two would be replaced by their defaults on loading.
        if ((i == QueueTime || i == Timeout) && *number < 1)
            return refuse(i, QStringLiteral("must be at least 1"));
    }
    if (values.value(Datapath).trimmed().isEmpty())
        return refuse(Datapath, QStringLiteral("must name the player database file"));
    // Runs after the number checks, so a bad number is reported first even when another value
    // holds characters that cannot be stored.
    for (const QString& value : values) {
        if (!SettingsFile::representable(value))
            return QStringLiteral("\"%1\" holds characters that Windows-1252 cannot store; nothing was saved.").arg(value);
    }
    return {};
}

} // namespace zentravo::advanced
