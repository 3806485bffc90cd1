/*
 * Classifies command text by its leading word and builds server-variable lines: a kick, temporary
 * ban or ban is a removal, "say" or "tell" a message, anything else a plain command.
 */
#include "link/QueuedCommand.h"

namespace zentravo {

bool isRemovalCommand(const QString& command)
{
    return command.startsWith(u"clientkick ") || command.startsWith(u"tempbanclient ") ||
           command.startsWith(u"banclient ");
}

QueuedCommand::Kind QueuedCommand::kindOf(const QString& text)
{
    if (isRemovalCommand(text))
        return Kind::Removal;
    if (text.startsWith(u"say ") || text.startsWith(u"tell "))
        return Kind::Message;
    return Kind::Command;
}

QueuedCommand QueuedCommand::serverVariable(const QString& name, const QString& value)
{
    // An empty value gives the name alone, which the queue treats as a query.
    return {Kind::ServerVariable, value.isEmpty() ? name : name + u' ' + value, std::nullopt, {}};
}

} // namespace zentravo
