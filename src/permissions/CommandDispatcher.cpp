/*
 * Turns chat lines that start with "!" into runs of bound handlers. dispatch drops speakers
 * outside a server slot, takes the upper-cased first word with its aliases applied, refuses it
 * unless the speaker's stored group may run it, and splits off the argument. run then finds the
 * action through the configured command words and calls the handler bind stored at that action's
 * index. rulesSentInBatch_ is set by a rules run and cleared by batchStarted, so later rules
 * requests in the same batch no longer match Rules.
 */
#include "permissions/CommandDispatcher.h"

#include "core/Config.h"
#include "core/NumberText.h"
#include "link/CommandQueue.h"
#include "permissions/GroupLookup.h"
#include "permissions/GroupTable.h"
#include "players/SlotTable.h"

namespace zentravo {

namespace {

using A = CommandAction;

// The order words are compared in; the first action whose word matches runs.
constexpr std::array ComparisonOrder{
    A::Say,        A::Kick,      A::Ban,        A::TempBan,     A::AdminCheck,    A::Warn,     A::PrivateMessage,
    A::Playlist,   A::Rules,     A::Identity,   A::Rank,        A::TopPlayers,    A::Statistics, A::LastKill,
    A::NextMap,    A::ShutDown,  A::Groups,     A::Players,     A::CommandList,   A::Version,  A::ReservedSlot,
    A::ServerCommand, A::ResetRotation, A::SetGroup, A::Map,
};

// Aliases are applied before the permission check and the word search, so a group's list needs
// only the main word: "!cmds" is checked and matched as "CMD".
QString withAliasApplied(const QString& word)
{
    if (word == u"CHECKADMIN")
        return QStringLiteral("ADMINCHECK");
    if (word == u"CMDS" || word == u"CMDLIST")
        return QStringLiteral("CMD");
    return word;
}

} // namespace

CommandDispatcher::CommandDispatcher(const Config& config, CommandQueue& queue, PlayerDatabase& database,
                                     const GroupTable& groups)
    : config_(config), queue_(queue), database_(database), groups_(groups)
{
}

void CommandDispatcher::bind(CommandAction action, CommandHandler handler)
{
    // The array is indexed by the action's value; at throws for a value past CommandWordCount, and
    // a second bind for an action replaces the first.
    handlers_.at(static_cast<std::size_t>(action)) = std::move(handler);
}

void CommandDispatcher::chatReceived(const ChatMessage& chat)
{
    if (chat.isCommand())
        dispatch(chat);
}

void CommandDispatcher::dispatch(const ChatMessage& chat)
{
    // A speaker who is not in a server slot gets nothing: not even a reply
    // could reach him.
    const auto slot = toInt16(chat.slotText);
    if (chat.slotText.trimmed().isEmpty() || !slot || !SlotTable::isSlot(*slot))
        return;
    const PlayerRef speaker{*slot, chat.guid};

    // Example: "!kick 3 spam" gives the first field "!kick", which loses its first character and
    // becomes "KICK".
    const QString word = withAliasApplied(chat.message.section(u' ', 0, 0).mid(1).toUpper());
    // An empty word ("!", "! kick") is no command, whatever a group's list holds.
    if (word.isEmpty()) {
        queue_.sendPrivate(speaker, NotPermittedReply);
        return;
    }
    // The group check comes before the action search, so a word the group does not list gets
    // NotPermittedReply even when no action has it.
    if (!groups_.mayRun(groupNameOf(database_, groups_, chat.guid), word)) {
        queue_.sendPrivate(speaker, NotPermittedReply);
        return;
    }

    QString text = chat.message;
    text.remove(QChar(0x15));
    text = text.trimmed();
    const qsizetype blank = text.indexOf(u' ');
    const bool hasArgument = blank >= 0;
    // Example: "!kick  3 spam " gives the argument "3 spam"; with no blank the whole trimmed text
    // is passed and hasArgument is false.
    const QString argument = hasArgument ? text.mid(blank).trimmed() : text;
    run({chat, speaker, chat.name, word, argument, hasArgument});
}

void CommandDispatcher::run(const ChatCommand& command)
{
    const auto action = actionOf(command.word);
    if (!action) {
        queue_.sendPrivate(command.speaker, NotFoundReply);
        return;
    }
    if (*action == CommandAction::Rules)
        rulesSentInBatch_ = true;
    const CommandHandler& handler = handlers_.at(static_cast<std::size_t>(*action));
    if (!handler) {
        queue_.sendPrivate(command.speaker, NotFoundReply);
        return;
    }
    handler(command);
}

bool CommandDispatcher::isWordOf(CommandAction action, const QString& word) const
{
    // The version word is fixed and cannot be changed in the configuration.
    if (action == CommandAction::Version)
        return word == u"VERSION";
    if (action == CommandAction::AdminCheck && word == u"CHECKADMIN")
        return true;
    // A position the list does not hold, or holds empty, binds no word.
    const QString bound = config_.CommandWords.value(static_cast<int>(action)).trimmed();
    return !bound.isEmpty() && bound == word;
}

std::optional<CommandAction> CommandDispatcher::actionOf(const QString& word) const
{
    // When two positions hold the same word, the action earlier in ComparisonOrder wins.
    for (CommandAction action : ComparisonOrder) {
        if (action == CommandAction::Rules && rulesSentInBatch_)
            continue;
        if (isWordOf(action, word))
            return action;
    }
    return std::nullopt;
}

} // namespace zentravo
