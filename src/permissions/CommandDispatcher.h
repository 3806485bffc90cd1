#pragma once

#include "core/ChatCommands.h"
#include "core/LogListener.h"
#include "core/Subsystem.h"

#include <QString>

#include <array>
#include <optional>

namespace zentravo {

class CommandQueue;
class GroupTable;
class PlayerDatabase;
struct Config;

// Runs the chat lines that start with "!": finds the command word, checks the
// speaker's group may use it, and hands the command to the action bound to
// the word's position. Every reply is a queued line.
class CommandDispatcher final : public Subsystem, public LogListener, public ChatCommands {
public:
    static inline const QString NotPermittedReply = QStringLiteral("^2That command does not exist or cannot be found");
    static inline const QString NotFoundReply = QStringLiteral("^1That command cannot be found");

    CommandDispatcher(const Config& config, CommandQueue& queue, PlayerDatabase& database, const GroupTable& groups);

    void bind(CommandAction action, CommandHandler handler) override;

    void batchStarted() override { rulesSentInBatch_ = false; }
    void chatReceived(const ChatMessage& chat) override;

    // One chat command, from any chat line whose message starts with "!".
    void dispatch(const ChatMessage& chat);

private:
    // The action a permitted (upper-cased) word runs, tried in a fixed order.
    std::optional<CommandAction> actionOf(const QString& word) const;
    bool isWordOf(CommandAction action, const QString& word) const;
    void run(const ChatCommand& command);

    const Config& config_;
    CommandQueue& queue_;
    PlayerDatabase& database_;
    const GroupTable& groups_;
    std::array<CommandHandler, CommandWordCount + 1> handlers_;
    // A burst of rules requests in one log batch is answered once.
    bool rulesSentInBatch_ = false;
};

} // namespace zentravo
