#pragma once

#include "core/LogEvents.h"
#include "core/PlayerRef.h"

#include <QString>

#include <functional>

namespace zentravo {

// The actions a chat command can run. The word a player types for each is
// the operator's choice ("Command Words", by position); only VERSION is a
// fixed word. Numbers are the positions in that list.
enum class CommandAction : int {
    Ban = 0,
    Kick = 1,
    Warn = 2,
    AdminCheck = 3,
    Rules = 4,
    Identity = 5,
    NextMap = 6,
    ResetRotation = 7,
    SetGroup = 8,
    Map = 9,
    ShutDown = 10,
    Say = 11,
    ServerCommand = 12,
    Unbound = 13, // no action has this position
    ReservedSlot = 14,
    CommandList = 15,
    Players = 16,
    TempBan = 17,
    Groups = 18,
    LastKill = 19,
    Rank = 20,
    TopPlayers = 21,
    Statistics = 22,
    PrivateMessage = 23,
    Playlist = 24,
    Version = 25, // the fixed word "VERSION"
};

constexpr int CommandWordCount = 25;

// One permitted chat command, as its action receives it.
struct ChatCommand {
    const ChatMessage& chat;
    PlayerRef speaker;
    QString speakerName; // clan tag removed
    QString word;        // upper-cased, aliases applied
    // The text after the command word, trimmed, in the speaker's letter case.
    // When nothing follows the word, the whole message ("!kick"), so that
    // an action looking for a player finds none.
    QString argument;
    bool hasArgument = false; // something followed the command word
};

using CommandHandler = std::function<void(const ChatCommand&)>;

// Where the parts that act on chat commands offer their actions. An action
// nobody bound answers "That command cannot be found".
class ChatCommands {
public:
    virtual ~ChatCommands() = default;
    virtual void bind(CommandAction action, CommandHandler handler) = 0;
};

} // namespace zentravo
