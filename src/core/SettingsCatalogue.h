#pragma once

#include "core/Config.h"
#include "core/Version.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <span>

namespace zentravo {

class PermissionsSection;

enum class Section {
    ModSettings,
    Chat,
    Players,
    Permissions,
    Messages,
    GameSettings,
    ServerSettings,
    Strings,
    ChatSettings,
    AutoPlaylist,
    Advanced,
    PingKicker,
    FunCommands,
    ServerMode,
};

struct SectionInfo {
    Section section;
    const char* header;
    int valueLines;
};

// The sections in the order the full load tests for them.
std::span<const SectionInfo> settingsSections();

// Applies the value texts of one section (already taken by position) to the
// configuration and the group table. Corrections of unusable values are
// described in notes; an error description means the load must fail.
std::optional<QString> applySection(Section section, const QStringList& values, Config& config, PermissionsSection& groups,
                                    QStringList& notes);

// The version the program writes and understands.
constexpr auto ProgramVersion = VersionText;

} // namespace zentravo
