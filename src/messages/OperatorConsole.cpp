#include "messages/OperatorConsole.h"

#include "link/CommandQueue.h"
#include "link/RconText.h"
#include "logs/ActivityLog.h"
#include "messages/Rules.h"

namespace zentravo {

OperatorConsole::OperatorConsole(CommandQueue& queue, ActivityLog& log, Rules& rules)
    : queue_(queue), log_(log), rules_(rules)
{
}

void OperatorConsole::say(const QString& text)
{
    // Inside "say" nothing may end the command or start another one.
    const QString line = rconSafe(text).trimmed();
    if (line.isEmpty())
        return;
    LogLine shown;
    shown.segments.append({SpeakerMark, colour::Red, true});
    shown.segments.append({line, colour::Black, false});
    log_.chatView().append(shown);
    log_.chatView().trim();
    queue_.append({QueuedCommand::Kind::Message, QStringLiteral("say ") + line, std::nullopt,
                   Requester::operatorConsole()});
    log_.archiveChat(SpeakerMark + line);
}

void OperatorConsole::send(const QString& command)
{
    // A command keeps its quotes (arguments with blanks need them) but is
    // one command on one line: no separator, no line end.
    QString line = command;
    line.remove(u';');
    line.remove(u'\r');
    line.remove(u'\n');
    line.remove(QChar(u'\0'));
    line = line.trimmed();
    if (line.isEmpty())
        return;
    if (line.compare(u"rules", Qt::CaseInsensitive) == 0) {
        rules_.sendRules({}); // nobody asked in game: said publicly
        return;
    }
    QueuedCommand queued = QueuedCommand::plain(line);
    queued.requester = Requester::operatorConsole();
    queue_.prepend(queued);
}

} // namespace zentravo
