#pragma once

#include "core/SettleTimer.h"

#include <QString>

#include <functional>

namespace zentravo {

class ActivityLog;
class SettingsFile;
struct Config;
struct RunState;

// What the Language Filter page does, without the widgets: the bad-word list
// (one entry per line, written SettleMs after the last change, when the list
// or the "Warns:" box is left, and at shut-down), the filter's switch and the
// warning limit. Every save writes its key, then takes the running value back
// from what the file now holds, so the settings and the filter never disagree.
class LanguageFilterEditor {
public:
    static constexpr int SettleMs = 3000;

    LanguageFilterEditor(Config& config, SettingsFile& file, ActivityLog& log, Clock& clock, const RunState& state);
    ~LanguageFilterEditor();

    // Called after a save changed the configuration: the owner lets the
    // subsystems apply it (the filter reads its list there).
    void setAppliedHandler(std::function<void()> handler) { applied_ = std::move(handler); }

    // Writes what is pending, then returns the stored list, one entry per line.
    QString open();
    // The operator changed the list: saved SettleMs after the last change.
    void textEdited(const QString& text);
    // Writes the list when it was changed since the last open or save.
    // False when nothing was written.
    bool save();
    bool saveQueued() const;
    // Writes a pending change now (shut-down, settings reload).
    void flush();

    // "Enable Language Filter": saved on every click.
    bool setFilterOn(bool on);
    // The "Warns:" box while typing: a whole number of 0 or more is the limit
    // at once and saved; anything else (an emptied box on the way to a new
    // number) changes nothing. False when nothing was saved.
    bool warnsTyped(const QString& text);
    // The "Warns:" box on leaving: the list is saved; returns the limit in
    // force, for the box to show.
    QString warnsLeft();

private:
    bool write(const QString& key, const QString& value);
    QString stored(const QString& key) const;
    void applied();

    Config& config_;
    SettingsFile& file_;
    ActivityLog& log_;
    const RunState& state_;
    SettleTimer settle_;
    std::function<void()> applied_;
    QString text_;
    bool edited_ = false; // the held text differs from what was last opened or saved
};

} // namespace zentravo
