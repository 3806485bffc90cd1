#pragma once

#include "core/PlayerRef.h"

#include <QString>

#include <optional>

namespace zentravo {

// The one whose chat command a reply answers.
using ReplyTarget = PlayerRef;

// Who asked for a command: the program on its own (announcements, rules,
// enforcement), the operator at the console, or a player by chat command.
struct Requester {
    enum class Kind { Program, Operator, Player };
    Kind kind = Kind::Program;
    PlayerRef player; // for Kind::Player

    static Requester program() { return {}; }
    static Requester operatorConsole() { return {Kind::Operator, {}}; }
    static Requester of(const PlayerRef& player) { return {Kind::Player, player}; }

    friend bool operator==(const Requester&, const Requester&) = default;
};

// Whether a command removes a player: the kick, temporary ban and ban forms.
bool isRemovalCommand(const QString& command);

// One line waiting in the command queue. The text is the server command as
// it will be sent (before the queue's kick rewrite and reason expansion);
// everything else about the line is said by the other fields.
struct QueuedCommand {
    enum class Kind {
        Command,        // any other server command, sent as it stands
        ServerVariable, // sets or queries a server variable
        Message,        // "say" or "tell"
        RuleLine,       // a message holding one line of the rules: throttled
        Removal,        // clientkick, tempbanclient, banclient
    };

    Kind kind = Kind::Command;
    QString text;
    // Sent only while this player still holds the slot; dropped otherwise.
    std::optional<PlayerRef> target;
    Requester requester;

    bool isGuarded() const { return target.has_value(); }
    bool isRuleLine() const { return kind == Kind::RuleLine; }

    // The kind a command's text shows: removal, message or other command.
    static Kind kindOf(const QString& text);
    // A command as typed or built, its kind read from its text.
    static QueuedCommand plain(const QString& text) { return {kindOf(text), text, std::nullopt, {}}; }
    // "name value", or "name" alone to ask the server for its value.
    static QueuedCommand serverVariable(const QString& name, const QString& value = {});
    static QueuedCommand ruleLine(const QString& text) { return {Kind::RuleLine, text, std::nullopt, {}}; }
    // Bound to the player now in the slot.
    static QueuedCommand guarded(const QString& text, const PlayerRef& target)
    {
        return {kindOf(text), text, target, {}};
    }

    friend bool operator==(const QueuedCommand&, const QueuedCommand&) = default;
};

} // namespace zentravo
