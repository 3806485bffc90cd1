#pragma once

// The program's shared parts and subsystems, wired as the program wires them,
// on virtual time over a throw-away program folder.

#include "core/SettingsLoader.h"
#include "engine/EngineParts.h"

#include "TestSupport.h"
#include "VirtualClock.h"

namespace zentravo::test {

struct WiredParts {
    VirtualClock clock;
    TestHome home;
    ScriptedPrompts prompts;
    EngineParts parts{clock, prompts, home.path()};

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
