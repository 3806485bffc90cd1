/*
 * Keeps the twelve group entries (0 the Owner, 1..10 the operator's groups, 11 Banned), the
 * default group number and the master command list. load refuses a bad [Permissions] section
 * before it replaces anything, so a refused section leaves the table as it was. permissionValues
 * and SaveSettings write the same values back, the look-ups turn names, numbers and stored texts
 * into entries, and mayRun checks a group's command words.
 */
#include "permissions/GroupTable.h"

#include "core/NumberText.h"
#include "core/SettingsFile.h"

#include <algorithm>

namespace zentravo {

GroupTable::GroupTable()
{
    entries_[OwnerGroup].Name = QStringLiteral("Owner");
    entries_[BannedGroup].Name = QStringLiteral("Banned");
}

int GroupTable::groupCount() const
{
    int n = 0;
    // Counts named entries from 1 and stops at the first unnamed one: names at 1 and 2 with 3
    // empty give 2, whatever 4..10 hold.
    while (n < MaxGroups && !entries_[n + 1].Name.isEmpty())
        ++n;
    return n;
}

std::optional<QString> GroupTable::load(const QStringList& values, QString* note)
{
    // Values: 0 the group names, 1..10 each group's commands, 11 the default group, 12 the master
    // list.
    if (values.size() < PermissionLines)
        return QStringLiteral("The [Permissions] section is cut short");
    const auto defaultNumber = toInt16(values[11]);
    if (!defaultNumber)
        return QStringLiteral("Default Group \"%1\" is not a number").arg(values[11]);

    QStringList names = values[0].isEmpty() ? QStringList() : values[0].split(u';');
    if (names.size() > MaxGroups)
        return QStringLiteral("More than %1 groups are defined in [Permissions]").arg(MaxGroups);
    // A bad name would break look-ups of stored groups ("D", "0", "Owner",
    // duplicates), so the section is refused rather than half applied.
    for (int i = 0; i < names.size(); ++i) {
        // Each trimmed name is checked against the names before it, so a duplicate is reported at
        // its second place, quoted as written in the file.
        names[i] = names[i].trimmed();
        if (auto problem = nameProblem(names[i], names.mid(0, i)))
            return QStringLiteral("Group name \"%1\" in [Permissions]: %2").arg(values[0].split(u';')[i], *problem);
    }

    // Every entry is reset, so nothing from the previous load survives; the fixed names are set
    // again after.
    for (auto& group : entries_)
        group = Group();
    entries_[OwnerGroup].Name = QStringLiteral("Owner");
    entries_[BannedGroup].Name = QStringLiteral("Banned");
    for (int i = 0; i < names.size(); ++i)
        entries_[i + 1].Name = names[i];
    // Commands are taken for all ten levels, named or not; an empty value leaves the entry's list
    // empty.
    for (int k = 1; k <= MaxGroups; ++k) {
        if (!values[k].isEmpty())
            entries_[k].Commands = values[k];
    }
    masterCommands_ = values[12].split(u';');

    defaultGroup_ = *defaultNumber;
    const int n = groupCount();
    // Example: a default of 0 or 5 with three groups becomes 3; with no groups it becomes 1. The
    // load still succeeds, with a note.
    if (defaultGroup_ < 1 || defaultGroup_ > n) {
        // The Owner is never a default (every newcomer would own the server);
        // with no groups at all the first free entry (no name, no commands)
        // is the safe default.
        const int fallback = n > 0 ? n : 1;
        if (note) {
            *note = QStringLiteral("Default Group %1 is not a defined group, using group %2 instead")
                        .arg(defaultGroup_)
                        .arg(fallback);
        }
        defaultGroup_ = fallback;
    }
    return std::nullopt;
}

QList<std::pair<QString, QString>> GroupTable::permissionValues() const
{
    QList<std::pair<QString, QString>> values;
    // Level1 and the first name are always written, even when entry 1 is unnamed; an unnamed level
    // 2..10 is written empty, which drops its commands from the file.
    values.append({QStringLiteral("Level1"), entries_[1].Commands});
    QStringList names{entries_[1].Name};
    for (int i = 2; i <= MaxGroups; ++i) {
        const Group& group = entries_[i];
        const QString key = QStringLiteral("Level%1").arg(i);
        if (group.Name.isEmpty()) {
            values.append({key, QString()});
        } else {
            values.append({key, group.Commands});
            names.append(group.Name);
        }
    }
    values.append({QStringLiteral("Groups"), names.join(u';')});
    return values;
}

bool GroupTable::SaveSettings(SettingsFile& file, QStringList* missing) const
{
    return writeValues(file, permissionValues(), missing);
}

bool GroupTable::writeValues(SettingsFile& file, const QList<std::pair<QString, QString>>& values,
                             QStringList* missing)
{
    const auto lines = file.readLines();
    if (!lines)
        return false;
    QStringList absent;
    for (const auto& [key, value] : values) {
        // A line holds a key only when it has the separator and its key matches in any letter
        // case.
        const bool present = std::any_of(lines->begin(), lines->end(), [&name = key](const QString& line) {
            return line.contains(QLatin1StringView(SettingsFile::Separator))
                && SettingsFile::keyOf(line).compare(name, Qt::CaseInsensitive) == 0;
        });
        if (!present)
            absent.append(key);
    }
    if (missing)
        *missing = absent;
    if (!absent.isEmpty())
        return false;
    return file.saveValue(values);
}

std::optional<QString> GroupTable::nameProblem(const QString& name, const QStringList& others)
{
    if (name.isEmpty())
        return QStringLiteral("A group name cannot be empty");
    if (name.contains(u';') || name.contains(u'%') || name.contains(u'\r') || name.contains(u'\n'))
        return QStringLiteral("A group name cannot contain \";\", \"%\" or a line break");
    if (!SettingsFile::representable(name))
        return QStringLiteral("A group name cannot hold characters the settings file cannot store");
    // Stored groups use "D" for the default group and numbers for the Owner.
    if (name.compare(u"D", Qt::CaseInsensitive) == 0)
        return QStringLiteral("\"D\" is reserved for the default group");
    bool number = false;
    // Any text that parses as a 64-bit integer, such as "12" or "-3", is refused, since a numeric
    // level is read as a group number and "0" is the stored Owner.
    name.toLongLong(&number);
    if (number)
        return QStringLiteral("A group name cannot be a number");
    if (name.compare(u"Owner", Qt::CaseInsensitive) == 0 || name.compare(u"Banned", Qt::CaseInsensitive) == 0)
        return QStringLiteral("\"Owner\" and \"Banned\" are fixed groups");
    for (const QString& other : others) {
        if (other.compare(name, Qt::CaseInsensitive) == 0)
            return QStringLiteral("A group named \"%1\" already exists").arg(other);
    }
    return std::nullopt;
}

QStringList GroupTable::names() const
{
    QStringList all;
    for (int i = 1; i <= groupCount(); ++i)
        all.append(entries_[i].Name);
    return all;
}

int GroupTable::GrouptoNum(const QString& name) const
{
    // Exact, case-sensitive match over entries 0..10; any other name gives the default number.
    for (int i = 0; i <= MaxGroups; ++i) {
        if (entries_[i].Name == name)
            return i;
    }
    return defaultGroup_;
}

int GroupTable::GroupNtoNum(const QString& name) const
{
    for (int i = 0; i <= BannedGroup; ++i) {
        if (entries_[i].Name == name)
            return i;
    }
    return defaultGroup_;
}

QString GroupTable::NumtoGroup(const QString& number) const
{
    const auto n = toInt16(number);
    if (!n || *n < 0 || *n > BannedGroup)
        return QStringLiteral("null");
    return entries_[*n].Name;
}

QString GroupTable::FindGroup(const QString& stored) const
{
    // Matched in any letter case and returned in the table's spelling: "owner" gives "Owner", "0"
    // the Owner, a renamed group's old name "Unknown [old]".
    for (int i = 0; i <= BannedGroup; ++i) {
        if (entries_[i].Name.compare(stored, Qt::CaseInsensitive) == 0)
            return entries_[i].Name;
    }
    if (stored == u"0")
        return entries_[OwnerGroup].Name;
    return QStringLiteral("Unknown [%1]").arg(stored);
}

bool GroupTable::mayRun(const QString& groupName, const QString& word) const
{
    // An Owner may run every word, listed or not.
    if (groupName == entries_[OwnerGroup].Name)
        return true;
    const int k = GrouptoNum(groupName);
    const QString upper = word.toUpper();
    // A list written with a leading ";" splits into an empty first word, which only an empty word
    // could match, and dispatch refuses empty words before asking. Example: ";KICK;BAN" allows
    // "kick".
    const QStringList words = entries_[k].Commands.split(u';');
    for (const QString& w : words) {
        if (w.toUpper() == upper)
            return true;
    }
    return false;
}

} // namespace zentravo
