#pragma once

#include <QString>
#include <QStringList>

namespace zentravo {

class ActivityLog;
class SettingsFile;
struct Config;
struct RunState;

// What the chat time settings page does, without the widgets: the time zone
// the chat view's times are shown in ("GMT", an index where 12 is UTC) and the
// "Chat Format" pattern. Each save writes its key and then takes the running
// value from what the file holds.
class ChatTimeEditor {
public:
    ChatTimeEditor(Config& config, SettingsFile& file, ActivityLog& log, const RunState& state);

    // The 27 zones in index order: "GMT -12:00" .. "GMT" .. "GMT +14:00".
    static QStringList zoneNames();
    bool chooseZone(int index);
    // Leaving the "Time Format:" box: an empty text is not stored.
    bool formatLeft(const QString& text);
    // A log time stamp as the chat view would show it with these settings.
    static QString example(const QString& stamp, int zone, const QString& format);

private:
    Config& config_;
    SettingsFile& file_;
    ActivityLog& log_;
    const RunState& state_;
};

} // namespace zentravo
