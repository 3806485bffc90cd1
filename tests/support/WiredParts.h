#pragma once

// The program's shared parts and subsystems, wired as the program wires them,
// on virtual time over a throw-away program folder.

#include "core/SettingsLoader.h"
#include "engine/EngineParts.h"
#include "logs/ActivityLog.h"

#include "TestSupport.h"
#include "VirtualClock.h"

namespace zentravo::test {

struct WiredParts {
    VirtualClock clock;
    TestHome home;
    ScriptedPrompts prompts;
    EngineParts parts{clock, prompts, home.path()};
    QStringList logged; // server-log lines since logReports(), without their stamps

    void logReports()
    {
        QObject::connect(&parts.log, &ActivityLog::reported,
                         [this](const QString& line) { logged << line.section(QStringLiteral("] "), 1); });
    }

    // Reads the folder's settings file and lets every subsystem apply it;
    // false when the file could not be loaded.
    bool loadSettings()
    {
        SettingsLoader loader(parts.settings, parts.config, parts.groups, prompts);
        const LoadResult result = loader.loadSettings();
        parts.registry.settingsApplied();
        return !result.error;
    }
};

} // namespace zentravo::test
