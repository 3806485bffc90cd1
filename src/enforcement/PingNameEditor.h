#pragma once

#include <QString>

namespace zentravo {

class ActivityLog;
class SettingsFile;
struct Config;
struct RunState;

// What the ping and name settings page does, without the widgets: the ping
// kicker's maximum and warnings, the two name checks. Each save writes its
// key and then takes the running value from what the file holds.
class PingNameEditor {
public:
    PingNameEditor(Config& config, SettingsFile& file, ActivityLog& log, const RunState& state);

    // "Use Ping Kicker": off sets the maximum to 0 at once; on saves the box
    // text. Returns what the "Max Ping:" box shows.
    QString setPingKickerOn(bool on, const QString& boxText);
    // While typing in "Max Ping:": what is not a whole number shows "0".
    static QString maxPingTyped(const QString& text);
    // Whether the "Use Ping Kicker" option shows ticked for the box text.
    static bool pingKickerShownOn(const QString& boxText) { return boxText != u"0"; }
    // Leaving "Max Ping:": saved, and the kicker uses it.
    bool maxPingLeft(const QString& text);
    // While typing in "Max Warns: ": what is not a whole number shows "1".
    static QString maxWarnsTyped(const QString& text);
    bool maxWarnsLeft(const QString& text);
    bool setAutokickUnknown(bool on);
    bool setAutokickXbox(bool on);

private:
    bool write(const QString& key, const QString& value);
    QString stored(const QString& key) const;

    Config& config_;
    SettingsFile& file_;
    ActivityLog& log_;
    const RunState& state_;
};

} // namespace zentravo
