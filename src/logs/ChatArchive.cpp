#include "logs/ChatArchive.h"

#include "core/PlayerRoles.h"
#include "logs/ActivityLog.h"
#include "logs/ChatRtf.h"

namespace zentravo {

ChatArchive::ChatArchive(ActivityLog& log, const PlayerRoles& roles) : log_(log), roles_(roles) {}

bool ChatArchive::saveView(ActivityLog& log)
{
    QString error;
    if (rtf::save(log.chatRtfPath(), log.chatView().lines(), &error))
        return true;
    log.report(Severity::Error, QStringLiteral("Unable to save the chat log: ") + error);
    return false;
}

void ChatArchive::started()
{
    // What the tool wrote last time; a missing or foreign file is ignored.
    log_.chatView().replace(rtf::load(log_.chatRtfPath()));
}

void ChatArchive::chatReceived(const ChatMessage& chat)
{
    const QString& msg = chat.message;
    LogLine entry;
    entry.segments.append({chat.time + QStringLiteral(": "), colour::Black, true});
    entry.segments.append({chat.name + QStringLiteral(": "), roles_.isAdmin(chat.guid) ? colour::Blue : colour::Black, true});
    if (chat.isCommand()) {
        const qsizetype blank = msg.indexOf(u' ');
        entry.segments.append({blank < 0 ? msg : msg.left(blank), colour::Red, false});
        if (blank >= 0)
            entry.segments.append({msg.mid(blank), colour::Black, false});
    } else {
        entry.segments.append({msg, colour::Black, false});
    }
    log_.chatView().append(entry);
    viewGained_ = true;
    log_.chatView().trim(); // a busy batch never grows the view past its limit
    log_.archiveChat(chat.name + QStringLiteral(": ") + msg);
}

void ChatArchive::batchFinished(bool)
{
    // Written only when the view gained a line: repeats change nothing.
    if (viewGained_)
        savePending_ = true;
    viewGained_ = false;
}

void ChatArchive::scheduleTick()
{
    saveIfPending();
}

void ChatArchive::shuttingDown()
{
    saveIfPending();
}

void ChatArchive::saveIfPending()
{
    // At most once a second: a burst of batches (a catch-up after an outage)
    // rewrites the file once, not once per batch.
    if (!savePending_)
        return;
    savePending_ = false;
    saveView(log_);
}

} // namespace zentravo
