#pragma once

#include "core/Config.h"
#include "core/RunState.h"
#include "core/SettingsFile.h"
#include "core/SubsystemContext.h"
#include "engine/SubsystemRegistry.h"
#include "link/CommandQueue.h"
#include "link/RconTransport.h"
#include "link/Reasons.h"
#include "logfeed/LogDownloader.h"
#include "logfeed/LogParser.h"
#include "logs/ActivityLog.h"
#include "permissions/CommandDispatcher.h"
#include "permissions/GroupTable.h"
#include "players/OnlineList.h"
#include "players/PlayerDatabase.h"
#include "players/PlayerLookup.h"
#include "players/SlotTable.h"
#include "players/StatusPoller.h"

#include <QString>

namespace zentravo {

class Clock;
class Prompts;

// The pieces every subsystem shares, built in the order they depend on one
// another, and the subsystems registered on them. The engine, the tests and
// the benchmark all build the program through this one wiring.
struct EngineParts {
    EngineParts(Clock& clock, Prompts& prompts, const QString& homeDir);
    ~EngineParts();

    Clock& clock;
    Prompts& prompts;
    Config config;
    RunState state;
    SettingsFile settings;
    GroupTable groups;
    ActivityLog log;
    Reasons reasons;
    SlotTable slots;
    PlayerLookup lookup{slots, reasons};
    OnlineList online;
    RconTransport transport;
    CommandQueue queue;
    StatusPoller poller;
    PlayerDatabase database;
    LogDownloader downloader;
    LogParser parser;
    CommandDispatcher commands;
    SubsystemContext context;
    SubsystemRegistry registry;
};

// Builds every subsystem and registers it, in the order its listeners must
// hear events. The one place where a new subsystem is added.
void registerSubsystems(EngineParts& parts);

} // namespace zentravo
