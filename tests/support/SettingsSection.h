#pragma once

// One section of a settings file, as lines or as bytes, for tests that
// compare it whole.

#include <QByteArray>
#include <QStringList>

namespace zentravo::test {

// The section's header and value lines, up to the blank line after it.
inline QStringList section(const QByteArray& settings, const QByteArray& header)
{
    QStringList out;
    bool inside = false;
    for (QByteArray line : settings.split('\n')) {
        line.chop(line.endsWith('\r') ? 1 : 0);
        if (line == header)
            inside = true;
        else if (inside && line.isEmpty())
            break;
        if (inside)
            out << QString::fromLatin1(line);
    }
    return out;
}

// The section's bytes, from its header through the line end before the
// blank line after it.
inline QByteArray sectionOf(const QByteArray& settings, const QByteArray& header)
{
    const qsizetype start = settings.indexOf(header);
    return settings.mid(start, settings.indexOf("\r\n\r\n", start) + 2 - start);
}

// "[Server Settings]" as the program ships it.
inline const QStringList ShippedServerSettings{
    "[Server Settings]", "Server IP = 127.0.0.1", "Server Port = 3074", "Rcon Password = ", "Server Host Name = ",
    "Server DName = FIRST", "Log URL = ", "Max Clients = 18", "Default Maps = ", "Default GMT = ",
};

} // namespace zentravo::test
