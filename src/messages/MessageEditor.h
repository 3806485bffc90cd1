#pragma once

#include "core/SettleTimer.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace zentravo {

class ActivityLog;
class CommandQueue;
class Reasons;
class SettingsFile;
struct Config;
struct RunState;

// What the Messages pages do, without the widgets: the one multi-line editor
// shared by the timed messages, the rules and the reasons (one line is one
// entry), the timed-message switch and delay, and the announcement choices.
// Every save writes its key, then takes the run-time value back from what the
// file now holds, so the settings and the running lists never disagree.
class MessageEditor {
public:
    enum class Kind { None, TimedMessages, Rules, Reasons };
    static constexpr int SettleMs = 2000;
    static constexpr int DefaultDelay = 60;

    MessageEditor(Config& config, SettingsFile& file, ActivityLog& log, Clock& clock, const RunState& state,
                  CommandQueue& queue, Reasons& reasons);
    ~MessageEditor();

    // Called after a save changed the configuration: the owner lets the
    // subsystems apply it (the timed-message rotation reads its list there).
    void setAppliedHandler(std::function<void()> handler) { applied_ = std::move(handler); }

    static QString settingsKey(Kind kind);
    Kind kind() const { return kind_; }

    // Saves what the editor held for its current kind, then holds the new
    // kind: its stored entries, one per line.
    QString open(Kind kind);
    // The operator changed the text: saved SettleMs after the last change.
    void textEdited(const QString& text);
    // Writes the held text under the current kind's key (focus lost, settle
    // time over, page switch, shut-down). False when nothing was written.
    bool save();
    bool saveQueued() const;
    // Writes a pending change now.
    void flush();

    // "Use Timed Messages": saved on every change.
    bool setTimedMessagesOn(bool on);
    // The delay box while typing: a whole number is the delay at once,
    // anything else sets 60. Returns the text the box shows.
    QString delayTyped(const QString& text);
    // The delay box on leaving: what cannot be a delay becomes 60, then the
    // value is saved. Returns the text the box shows.
    QString delayLeft(const QString& text);

    // The twelve announcement choices in kind order ("0" public), written on
    // every click.
    bool setAnnounceModes(const QStringList& values);

private:
    bool write(const QString& key, const QString& value);
    QString stored(const QString& key) const;
    void applied();

    Config& config_;
    SettingsFile& file_;
    ActivityLog& log_;
    const RunState& state_;
    CommandQueue& queue_;
    Reasons& reasons_;
    SettleTimer settle_;
    std::function<void()> applied_;
    Kind kind_ = Kind::None;
    QString text_;
    bool edited_ = false; // the held text differs from what was last opened or saved
};

} // namespace zentravo
