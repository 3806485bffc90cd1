#include "permissions/GroupTable.h"

#include "core/NumberText.h"
#include "core/SettingsFile.h"

namespace zentravo {

GroupTable::GroupTable()
{
    entries_[OwnerGroup].Name = QStringLiteral("Owner");
    entries_[BannedGroup].Name = QStringLiteral("Banned");
}

int GroupTable::groupCount() const
{
    int n = 0;
    while (n < MaxGroups && !entries_[n + 1].Name.isEmpty())
        ++n;
    return n;
}

std::optional<QString> GroupTable::load(const QStringList& values, QString* note)
{
    if (values.size() < PermissionLines)
        return QStringLiteral("The [Permissions] section is cut short");
    const auto defaultNumber = toInt16(values[11]);
    if (!defaultNumber)
        return QStringLiteral("Default Group \"%1\" is not a number").arg(values[11]);

    const QStringList names = values[0].isEmpty() ? QStringList() : values[0].split(u';');
    if (names.size() > MaxGroups)
        return QStringLiteral("More than %1 groups are defined in [Permissions]").arg(MaxGroups);

    for (auto& group : entries_)
        group = Group();
    entries_[OwnerGroup].Name = QStringLiteral("Owner");
    entries_[BannedGroup].Name = QStringLiteral("Banned");
    for (int i = 0; i < names.size(); ++i)
        entries_[i + 1].Name = names[i];
    for (int k = 1; k <= MaxGroups; ++k) {
        if (!values[k].isEmpty())
            entries_[k].Commands = values[k];
    }
    masterCommands_ = values[12].split(u';');

    defaultGroup_ = *defaultNumber;
    const int n = groupCount();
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

bool GroupTable::SaveSettings(SettingsFile& file) const
{
    bool ok = file.saveValue(QStringLiteral("Level1"), entries_[1].Commands);
    QStringList names{entries_[1].Name};
    for (int i = 2; i <= MaxGroups; ++i) {
        const Group& group = entries_[i];
        const QString key = QStringLiteral("Level%1").arg(i);
        if (group.Name.isEmpty()) {
            ok = file.saveValue(key, QString()) && ok;
        } else {
            ok = file.saveValue(key, group.Commands) && ok;
            names.append(group.Name);
        }
    }
    ok = file.saveValue(QStringLiteral("Groups"), names.join(u';')) && ok;
    return ok;
}

int GroupTable::GrouptoNum(const QString& name) const
{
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
    if (groupName == entries_[OwnerGroup].Name)
        return true;
    const int k = GrouptoNum(groupName);
    const QString upper = word.toUpper();
    const QStringList words = entries_[k].Commands.split(u';');
    for (const QString& w : words) {
        if (w.toUpper() == upper)
            return true;
    }
    return false;
}

} // namespace zentravo
