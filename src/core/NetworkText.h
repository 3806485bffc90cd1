#pragma once

#include <QString>

namespace zentravo {

// What a text that came over the network may keep besides TAB.
enum class NetworkText {
    Line,    // one line: no control character stays
    Lines,   // several lines: CR and LF stay
    LogLine, // a game log line: the chat mark 0x15 stays where a field begins
};

// Text from the game server or the log host, before it is shown, printed or
// written: control characters become '?'. A NUL would cut a terminal or file
// line short, and other controls garble what the operator reads. One
// character for one, so positions in the text do not move.
inline QString cleanNetworkText(QString text, NetworkText kind = NetworkText::Line)
{
    QChar* data = text.data();
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = data[i].unicode();
        const bool control = c < 0x20 || (c >= 0x7F && c <= 0x9F);
        if (!control || c == u'\t')
            continue;
        if (kind == NetworkText::Lines && (c == u'\r' || c == u'\n'))
            continue;
        if (kind == NetworkText::LogLine && c == 0x15 && i > 0 && data[i - 1] == u';')
            continue;
        data[i] = u'?';
    }
    return text;
}

} // namespace zentravo
