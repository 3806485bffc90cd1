#pragma once

#include "core/SettleTimer.h"

#include <QString>

namespace zentravo {

class ActivityLog;
class SettingsFile;
class WelcomeMessage;
struct Config;
struct RunState;

// What the "Welcome Message" page does, without the widgets: the template
// (used at once, written "WM" SettleMs after the last key and on leaving the
// box), the "Default" template, the switch ("Welcome M") and the preview.
class WelcomeEditor {
public:
    static constexpr int SettleMs = 2000;

    WelcomeEditor(Config& config, SettingsFile& file, ActivityLog& log, Clock& clock, const RunState& state,
                  WelcomeMessage& welcome);
    ~WelcomeEditor();

    void templateEdited(const QString& text);
    // Puts the default template in place, as if typed; returns it for the box.
    QString restoreDefault();
    // Writes a template change still waiting (box left, page switch, settings
    // reload, shut-down).
    bool flush();
    bool saveQueued() const;
    // Switching off drops the greetings waiting to be sent.
    bool setWelcomeOn(bool on);
    void preview(const QString& text);

private:
    bool write(const QString& key, const QString& value);
    QString stored(const QString& key) const;

    Config& config_;
    SettingsFile& file_;
    ActivityLog& log_;
    const RunState& state_;
    WelcomeMessage& welcome_;
    SettleTimer settle_;
    QString text_; // typed, waiting to be written
    bool edited_ = false;
};

} // namespace zentravo
