/*
 * Edits the group table in memory and saves it through GroupTable::writeValues. Structural edits
 * write the permission values at once. When that write succeeds, the pending settle timer is
 * stopped, because the command lists went out with them. Command-list edits only restart the
 * timer, whose callback writes the whole table later. setDefaultGroup flushes pending lists first,
 * writes only the default key, then calls the reload handler. Every write is refused while the run
 * state reports a configuration error.
 */
#include "permissions/PermissionEditor.h"

#include "core/Clock.h"
#include "core/RunState.h"
#include "core/SettingsFile.h"
#include "logs/ActivityLog.h"
#include "permissions/GroupTable.h"

namespace zentravo {

namespace {

// Settings key for the default group's number. It is added only by saveGroups and saveDefault; the
// timer and renameGroup write without it.
const QString DefaultKey = QStringLiteral("Default Group");

} // namespace

PermissionEditor::PermissionEditor(GroupTable& table, SettingsFile& file, ActivityLog& log, Clock& clock,
                                   const RunState& state)
    : table_(table), file_(file), log_(log), state_(state)
{
    // settle_ is started by setList and stopped by flush and by successful structural writes. When
    // it fires, it writes the permission values as they are at that moment.
    settle_ = clock.createTimer(SettleMs, true, [this] { write(table_.permissionValues()); });
}

PermissionEditor::~PermissionEditor() = default;

// Valid numbers run from 1 to the current group count, so Owner (0) and unused numbers are
// refused.
bool PermissionEditor::validGroup(int number) const
{
    return number >= 1 && number <= table_.groupCount();
}

// The new group is appended at count + 1 with an empty command list. Its name is trimmed before
// the check, so "  Mods " is stored as "Mods".
std::optional<QString> PermissionEditor::newGroup(const QString& name)
{
    const int n = table_.groupCount();
    if (n >= GroupTable::MaxGroups)
        return QStringLiteral("Too many groups, max is 10!");
    const QString trimmed = name.trimmed();
    if (auto problem = GroupTable::nameProblem(trimmed, table_.names()))
        return problem;
    table_.setEntry(n + 1, Group{trimmed, QString()});
    saveGroups();
    return std::nullopt;
}

std::optional<QString> PermissionEditor::renameGroup(int number, const QString& name)
{
    if (!validGroup(number))
        return QStringLiteral("No such group");
    const QString trimmed = name.trimmed();
    QStringList others = table_.names();
    // The entry at number - 1 is removed so the group is not compared with its own name, which
    // lets a rename keep the current name.
    others.removeAt(number - 1);
    if (auto problem = GroupTable::nameProblem(trimmed, others))
        return problem;
    table_.setEntry(number, Group{trimmed, table_.entry(number).Commands});
    // Rename writes without the default key; a successful write also carries any pending list
    // edits, so the timer is stopped.
    if (write(table_.permissionValues()))
        settle_->stop();
    return std::nullopt;
}

// With groups 1..4, deleting 2 copies 3 to 2 and 4 to 3, then clears 4. A default of 4 becomes 3,
// while a default of 1 stays. The default group itself is refused above.
std::optional<QString> PermissionEditor::deleteGroup(int number)
{
    if (!validGroup(number))
        return QStringLiteral("No such group");
    if (number == table_.DefaultGroup())
        return QStringLiteral("Sorry you cannot delete the default group!");
    const int n = table_.groupCount();
    for (int k = number; k < n; ++k)
        table_.setEntry(k, table_.entry(k + 1));
    table_.setEntry(n, Group());
    // The default mark travels with its group.
    if (table_.DefaultGroup() > number)
        table_.setDefaultGroup(table_.DefaultGroup() - 1);
    saveGroups();
    return std::nullopt;
}

// Swaps the group with the one above it, and the default number follows the swap. With default 3,
// moveUp(3) makes the default 2, and moveUp(4) makes it 4.
int PermissionEditor::moveUp(int number)
{
    if (!validGroup(number) || number == 1)
        return number;
    const Group moved = table_.entry(number);
    table_.setEntry(number, table_.entry(number - 1));
    table_.setEntry(number - 1, moved);
    if (table_.DefaultGroup() == number)
        table_.setDefaultGroup(number - 1);
    else if (table_.DefaultGroup() == number - 1)
        table_.setDefaultGroup(number);
    saveGroups();
    return number - 1;
}

// Moving down is moving the next group up. If moveUp(number + 1) returns number, the swap happened
// and this group is now number + 1.
int PermissionEditor::moveDown(int number)
{
    if (!validGroup(number) || number == table_.groupCount())
        return number;
    return moveUp(number + 1) == number ? number + 1 : number;
}

std::optional<QString> PermissionEditor::setDefaultGroup(int number)
{
    if (!validGroup(number))
        return QStringLiteral("No such group");
    // The reload re-reads the file: a list change not yet written would be lost.
    flush();
    table_.setDefaultGroup(number);
    saveDefault();
    if (reload_)
        reload_();
    return std::nullopt;
}

// Commands is stored as ";kick;ban". Splitting gives "", "kick", "ban", the first element is
// dropped, and empty words are removed. An empty string yields an empty list. An invalid number
// yields an empty list without reading the table.
QStringList PermissionEditor::commandList(int number) const
{
    if (!validGroup(number))
        return {};
    QStringList words = table_.entry(number).Commands.split(u';');
    words.removeFirst(); // the text before the leading ";"
    words.removeAll(QString());
    return words;
}

// Returns -1 for an invalid group or an empty word. A word already present returns its existing
// row, but setList still runs and restarts the timer.
int PermissionEditor::addCommand(int number, const QString& word)
{
    if (!validGroup(number) || word.isEmpty())
        return -1;
    QStringList words = commandList(number);
    int row = words.indexOf(word);
    if (row < 0) {
        words.append(word);
        row = words.size() - 1;
    }
    setList(number, words);
    return row;
}

// Master commands missing from the list are appended in master order; words already listed keep
// their rows.
void PermissionEditor::addAll(int number)
{
    if (!validGroup(number))
        return;
    QStringList words = commandList(number);
    for (const QString& word : table_.MasterCommands()) {
        if (!word.isEmpty() && !words.contains(word))
            words.append(word);
    }
    setList(number, words);
}

// An invalid group gives an empty list, so every row is out of range and nothing happens.
void PermissionEditor::removeCommand(int number, int row)
{
    QStringList words = commandList(number);
    if (row < 0 || row >= words.size())
        return;
    words.removeAt(row);
    setList(number, words);
}

void PermissionEditor::clearList(int number)
{
    setList(number, {});
}

// An empty list leaves the clipboard as it was.
void PermissionEditor::copyList(int number)
{
    const QStringList words = commandList(number);
    if (!words.isEmpty())
        clipboard_ = words;
}

// Merges the clipboard into the list, skipping words the list already holds.
void PermissionEditor::pasteList(int number)
{
    QStringList words = commandList(number);
    for (const QString& word : clipboard_) {
        if (!words.contains(word))
            words.append(word);
    }
    setList(number, words);
}

// True while a command-list change is waiting for the timer.
bool PermissionEditor::saveQueued() const
{
    return settle_->isActive();
}

void PermissionEditor::flush()
{
    if (!settle_->isActive())
        return;
    settle_->stop();
    write(table_.permissionValues());
}

// Each word gets a leading ";": ["kick","ban"] becomes ";kick;ban", and an empty list becomes an
// empty string.
void PermissionEditor::setList(int number, const QStringList& words)
{
    if (!validGroup(number))
        return;
    QString commands;
    for (const QString& word : words)
        commands += u';' + word;
    table_.setEntry(number, Group{table_.entry(number).Name, commands});
    settle_->start(); // each change restarts the settle time
}

bool PermissionEditor::saveGroups()
{
    auto values = table_.permissionValues();
    values.append({DefaultKey, QString::number(table_.DefaultGroup())});
    const bool ok = write(values);
    if (ok)
        settle_->stop(); // the lists went out with the rest of the table
    return ok;
}

bool PermissionEditor::saveDefault()
{
    return write({{DefaultKey, QString::number(table_.DefaultGroup())}});
}

// When the write fails, the error is logged. If writeValues reports keys with no line in the file,
// they are named in a second error line.
bool PermissionEditor::write(const QList<std::pair<QString, QString>>& values)
{
    if (state_.ConfigError)
        return false; // the file did not load: writing would overwrite what the operator must fix
    QStringList missing;
    if (GroupTable::writeValues(file_, values, &missing))
        return true;
    log_.report(Severity::Error, QStringLiteral("Error Saving Setting!"));
    if (!missing.isEmpty())
        log_.report(Severity::Error,
                    QStringLiteral("Settings.txt has no line for %1; add it under [Permissions]")
                        .arg(missing.join(QStringLiteral(", "))));
    return false;
}

} // namespace zentravo
