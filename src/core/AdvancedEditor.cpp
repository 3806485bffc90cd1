#include "core/AdvancedEditor.h"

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
    for (qsizetype i = 0; i < labels().size(); ++i)
        lines << labels()[i] + values.value(i);
    return lines.join(QStringLiteral("\r\n"));
}

bool needsRefill(const QString& text)
{
    for (const QString& label : labels()) {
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
    return parsed;
}

} // namespace zentravo::advanced
