#pragma once

namespace zentravo {

class ActivityLog;
class ChatCommands;
class Clock;
class CommandQueue;
class GroupTable;
class OnlineList;
class PlayerDatabase;
class Prompts;
class SlotTable;
struct Config;
struct RunState;

// What the subsystems share, handed to each as one object. Declarations
// only: a subsystem includes the headers of the parts it really uses.
struct SubsystemContext {
    Clock& clock;
    const Config& config;
    RunState& state;
    ActivityLog& log;
    Prompts& prompts;
    CommandQueue& queue;
    SlotTable& slots;
    OnlineList& online;
    PlayerDatabase& database;
    GroupTable& groups;
    // Where a subsystem offers the chat commands it answers.
    ChatCommands& commands;
};

} // namespace zentravo
