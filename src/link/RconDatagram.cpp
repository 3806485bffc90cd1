/*
 * Builds RCON request datagrams and turns reply datagrams into console text. Requests are
 * Windows-1252 bytes behind the four-byte 0xFF header, and replies are checked for that header,
 * then decoded and stripped.
 */
#include "link/RconDatagram.h"

#include "core/Cp1252.h"
#include "core/NetworkText.h"

namespace zentravo::rcon {

QByteArray buildRequest(const QString& password, const QString& command)
{
    QByteArray bytes("\xFF\xFF\xFF\xFF", 4);
    bytes.append('\0');
    bytes += cp1252::encode(password);
    bytes += ' ';
    bytes += cp1252::encode(command);
    return bytes;
}

bool isReply(const QByteArray& datagram)
{
    return datagram.startsWith(QByteArray("\xFF\xFF\xFF\xFF", 4));
}

QString cleanReply(const QByteArray& datagram, bool commandReply)
{
    QString text = cp1252::decode(datagram);
    // Each of ^0 to ^7 is removed only as a two-character pair, so a caret before any other
    // character stays.
    for (char digit = '0'; digit <= '7'; ++digit) {
        const char code[] = {'^', digit, '\0'};
        text.remove(QLatin1String(code));
    }
    // Byte 0xFF decodes to U+00FF, so the header appears here as four such characters.
    text.remove(QString(4, QChar(0xFF)));
    text.remove(QChar(0x01));
    if (commandReply)
        text.replace(QStringLiteral("print"), QStringLiteral("Command Executed"));
    text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    return cleanNetworkText(text, NetworkText::Lines);
}

} // namespace zentravo::rcon
