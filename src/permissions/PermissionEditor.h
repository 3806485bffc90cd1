#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace zentravo {

class ActivityLog;
class Clock;
class GroupTable;
class SettingsFile;
class Timer;
struct RunState;

// What the Permissions page does to the group table, without the widgets:
// groups are numbered 1..n as in the table, a command list row by its index
// in commandList(). Structural edits are written at once; command-list edits
// are written once, SettleMs after the last of them. A refusal comes back as
// the text the window shows; the window asks its own confirmations first.
class PermissionEditor {
public:
    static constexpr int SettleMs = 5000;

    PermissionEditor(GroupTable& table, SettingsFile& file, ActivityLog& log, Clock& clock, const RunState& state);
    ~PermissionEditor();

    // Called after the default group changed: the owner re-reads the settings,
    // refreshes the player log and asks for a status poll.
    void setReloadHandler(std::function<void()> handler) { reload_ = std::move(handler); }

    // Structural edits. Each returns a refusal, or nothing when done.
    std::optional<QString> newGroup(const QString& name);
    std::optional<QString> renameGroup(int number, const QString& name);
    std::optional<QString> deleteGroup(int number);
    // Moves return the group's new number (unchanged when it cannot move).
    int moveUp(int number);
    int moveDown(int number);
    std::optional<QString> setDefaultGroup(int number);

    // The group's command list as shown: the words after the first element.
    QStringList commandList(int number) const;
    // Adds the word unless the list holds it already; returns its row.
    int addCommand(int number, const QString& word);
    void addAll(int number);
    void removeCommand(int number, int row);
    void clearList(int number);
    void copyList(int number);
    void pasteList(int number);
    const QStringList& clipboard() const { return clipboard_; }

    bool saveQueued() const;
    // Writes a queued command-list change now.
    void flush();

private:
    bool validGroup(int number) const;
    void setList(int number, const QStringList& words);
    bool saveGroups();
    bool saveDefault();
    bool write(const QList<std::pair<QString, QString>>& values);

    GroupTable& table_;
    SettingsFile& file_;
    ActivityLog& log_;
    const RunState& state_;
    std::unique_ptr<Timer> settle_;
    std::function<void()> reload_;
    QStringList clipboard_;
};

} // namespace zentravo
