#pragma once

#include "core/PermissionsSection.h"

#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <utility>

namespace zentravo {

class SettingsFile;

struct Group {
    QString Name;
    QString Commands; // words joined by ";"; lists written by the editor start with ";"
};

// The permission groups: 0 "Owner", 1..10 the operator's groups, 11 "Banned";
// the default group for new players; the master command list.
class GroupTable final : public PermissionsSection {
public:
    static constexpr int OwnerGroup = 0;
    static constexpr int BannedGroup = 11;
    static constexpr int MaxGroups = 10;
    static constexpr int PermissionLines = 13;

    GroupTable();

    const Group& entry(int number) const { return entries_.at(number); }
    int DefaultGroup() const { return defaultGroup_; }
    const QStringList& MasterCommands() const { return masterCommands_; }
    // Number of configured groups (entries 1..n).
    int groupCount() const;

    // Loads the 13 value texts of the [Permissions] section. Returns an error
    // description when the section cannot be applied (more than ten names).
    // A note is set when the default group had to be corrected.
    std::optional<QString> load(const QStringList& values, QString* note = nullptr) override;

    // Writes Level1..Level10 and Groups back to the settings file in one
    // rewrite. Nothing is written when a key is missing from the file (it
    // would not be added, so the edit would silently be lost); the missing
    // keys are listed in *missing.
    bool SaveSettings(SettingsFile& file, QStringList* missing = nullptr) const;
    // The Groups and Level1..Level10 values as SaveSettings writes them.
    QList<std::pair<QString, QString>> permissionValues() const;
    // Writes all the values or none: a key that no line of the file holds
    // fails the write before anything is changed.
    static bool writeValues(SettingsFile& file, const QList<std::pair<QString, QString>>& values,
                            QStringList* missing = nullptr);

    // Why a (trimmed) name cannot name a group, or nothing when it can.
    // `others` are the names it must not repeat in any letter case.
    static std::optional<QString> nameProblem(const QString& name, const QStringList& others);
    // Names of the configured groups 1..n.
    QStringList names() const;

    // Look-ups by name.
    int GrouptoNum(const QString& name) const;  // entries 0..10, exact; else default
    int GroupNtoNum(const QString& name) const; // entries 0..11, exact; else default
    QString NumtoGroup(const QString& number) const;
    QString FindGroup(const QString& stored) const;
    // Whether a member of the named group may run the command word.
    bool mayRun(const QString& groupName, const QString& word) const;

    // Editor-side changes.
    void setDefaultGroup(int number) { defaultGroup_ = number; }
    void setEntry(int number, const Group& group) { entries_.at(number) = group; }

private:
    std::array<Group, 12> entries_;
    int defaultGroup_ = 1;
    QStringList masterCommands_;
};

} // namespace zentravo
