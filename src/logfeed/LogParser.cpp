/*
 * Turns each batch of downloaded log lines into listener notifications and updates of the run
 * state. handleBatch frames a batch with batchStarted and batchFinished. It passes each line that
 * has a blank within its first MaxTimeLength characters to handleLine, which dispatches on the
 * text after that blank. LogLive is still false while the first batch, the log's history, is
 * looped over, so none of its lines is acted on; the parser goes live only afterwards. Chat,
 * combat, presence and map-start lines are split on ';' into the events handed to listeners, and
 * timeText caches the last converted stamp.
 */
#include "logfeed/LogParser.h"

#include "core/ClanTag.h"
#include "core/Config.h"
#include "core/LogListener.h"
#include "core/NumberText.h"
#include "core/RunState.h"
#include "logfeed/LogTime.h"
#include "logs/ActivityLog.h"

#include <algorithm>

#include <array>

namespace zentravo {

namespace {

// A line whose first blank lies beyond this many characters has no time stamp and is skipped.
constexpr int MaxTimeLength = 21;
const QChar ChatMark(0x15);

// value() gives an empty field where the line has none; the name is the written name passed
// through withoutClanTag.
PresenceChange presenceChange(const QString& line)
{
    const QStringList fields = line.split(u';');
    PresenceChange change;
    change.line = line;
    change.guid = fields.value(1);
    change.slotText = fields.value(2);
    change.writtenName = fields.value(3);
    change.name = withoutClanTag(change.writtenName);
    return change;
}

// Kill and damage lines alike; fields the line lacks stay empty.
// Fills the event's fields as views into its line, without copying.
void readCombat(CombatEvent& event)
{
    // Field 0 holds the time stamp and the event code. At most 13 fields are read, so text after a
    // thirteenth ';' is ignored, and fields the line lacks stay empty views.
    std::array<QStringView, 13> fields;
    const QStringView line = event.line;
    qsizetype start = 0;
    for (std::size_t k = 0; k < fields.size(); ++k) {
        const qsizetype end = line.indexOf(u';', start);
        fields[k] = line.mid(start, end < 0 ? line.size() - start : end - start);
        if (end < 0)
            break;
        start = end + 1;
    }
    // The views point into event.line, so they stay valid only as long as that string's data does.
    event.victim = {fields[1], fields[2], fields[3], fields[4]};
    event.attacker = {fields[5], fields[6], fields[7], fields[8]};
    event.weapon = fields[9];
    event.damage = fields[10];
    event.meansOfDeath = fields[11];
    event.hitLocation = fields[12];
}

} // namespace

LogParser::LogParser(const Config& config, RunState& state, ActivityLog& log) : config_(config), state_(state), log_(log)
{
}

void LogParser::addListener(LogListener* listener)
{
    listeners_.push_back(listener);
}

void LogParser::removeListener(LogListener* listener)
{
    std::erase(listeners_, listener);
}

void LogParser::handleBatch(const QStringList& lines)
{
    // Read before the loop: the history batch is the one that arrives while the parser is not yet
    // live.
    const bool history = !state_.LogLive;
    state_.GameRunning = true;
    notify([](LogListener& l) { l.batchStarted(); });

    for (const QString& line : lines) {
        if (line.isEmpty())
            continue;
        // The time stamp is everything before the first blank; its length tells handleLine where
        // the event starts.
        const qsizetype blank = QStringView(line).left(MaxTimeLength).indexOf(u' ');
        if (blank >= 0)
            handleLine(line, static_cast<int>(blank));
    }

    if (history)
        log_.report(Severity::Info, QStringLiteral("You can now send commands"));
    // Set only after the loop, so handleLine skips every line of the history batch.
    state_.LogLive = true;
    notify([history](LogListener& l) { l.batchFinished(history); });
}

void LogParser::handleLine(const QString& line, int timeLength)
{
    if (!state_.LogLive)
        return;
    const QStringView event = QStringView(line).mid(timeLength + 1);
    if (event.startsWith(u"say")) {
        handleChat(line, event);
    } else if (event.startsWith(u"Shut")) {
        state_.GameRunning = false;
        notify([](LogListener& l) { l.gameShutDown(); });
    } else if (event.startsWith(u"ExitLevel")) {
        // Remembered so that only the next Init carrying g_logTimeStampInSeconds counts as a map
        // start.
        levelExited_ = true;
        notify([](LogListener& l) { l.mapEnded(); });
    } else if (event.startsWith(u"Init")) {
        // A map start without an exit before it (a server restarted by other means) is left alone.
        if (line.contains(u"g_logTimeStampInSeconds") && levelExited_)
            handleMapStart(line);
    } else if (event.startsWith(u"D")) {
        CombatEvent damage;
        damage.line = line;
        readCombat(damage);
        notify([&](LogListener& l) { l.damageReported(damage); });
    } else if (event.startsWith(u"Q")) {
        const PresenceChange change = presenceChange(line);
        notify([&](LogListener& l) { l.playerLeft(change); });
    } else if (event.startsWith(u"K")) {
        CombatEvent kill;
        kill.line = line;
        readCombat(kill);
        // Only kills carry a converted time; damage lines are handed on without one.
        kill.time = timeText(line.left(timeLength));
        notify([&](LogListener& l) { l.killReported(kill); });
    } else if (event.startsWith(u"J")) {
        state_.GameRunning = true;
        const PresenceChange change = presenceChange(line);
        notify([&](LogListener& l) { l.playerJoined(change); });
    }
}

void LogParser::handleChat(const QString& line, QStringView event)
{
    // Only an immediately repeated line is dropped here; repeats after other lines are caught by
    // the chat-view check below.
    if (line == lastChatLine_)
        return;
    lastChatLine_ = line;
    QStringList fields = line.split(u';');
    // A line with fewer than five fields is not a chat and is dropped, although lastChatLine_ was
    // already updated.
    if (fields.size() < 5)
        return;
    // The message is the rest of the line: a player's ";" is part of what he said.
    if (fields.size() > 5) {
        // Fields from the fifth on are joined back with ';', so "…;Bob;a;b" keeps "a;b" as the
        // message.
        fields[4] = QStringList(fields.mid(4)).join(u';');
        fields.resize(5);
    }
    fields[3] = withoutClanTag(fields[3]);
    // The message proper starts at the second character, marker or not.
    if (!fields[4].startsWith(ChatMark))
        fields[4].prepend(u' ');

    ChatMessage chat;
    chat.line = line;
    // The stamp is field 0 without "say" and "team": "12:34 sayteam" becomes "12:34 team", then
    // "12:34 ", then "12:34".
    chat.stamp = fields[0].trimmed();
    chat.stamp.remove(QStringLiteral("say"));
    chat.stamp.remove(QStringLiteral("team"));
    chat.stamp = chat.stamp.trimmed();
    chat.time = timeText(chat.stamp);
    chat.guid = fields[1];
    chat.slotText = fields[2];
    chat.name = fields[3];
    // mid(1) drops the chat mark, or the space prepended when there was no mark.
    chat.message = fields[4].mid(1);
    chat.teamOnly = event.startsWith(u"sayteam");
    chat.fields = fields;

    // The same chat is acted on once, even when the log repeats it after
    // other lines: what the chat view already shows was handled before.
    if (log_.chatView().containsText(chat.shownText()))
        return;
    notify([&](LogListener& l) { l.chatReceived(chat); });
}

QString LogParser::timeText(const QString& stamp)
{
    // Lines of one second share their stamp: converted once.
    if (stamp != lastStamp_ || config_.GmtIndex != lastGmt_ || config_.ChatFormat != lastFormat_) {
        // The cache is also refreshed when the time-zone index or chat format changes, so a
        // settings change takes effect on the next line.
        lastStamp_ = stamp;
        lastGmt_ = config_.GmtIndex;
        lastFormat_ = config_.ChatFormat;
        lastTimeText_ = chatTimeText(stamp, lastGmt_, lastFormat_);
    }
    return lastTimeText_;
}

void LogParser::handleMapStart(const QString& line)
{
    levelExited_ = false;
    MapStart start;
    start.line = line;
    // The value starts nine characters after the start of "playlist", past its separator. Two
    // characters are taken and backslashes removed, so "playlist\7\mapname" gives 7, and an
    // unreadable value gives 0.
    const qsizetype p = line.indexOf(QStringLiteral("playlist"), 0, Qt::CaseInsensitive);
    if (p >= 0) {
        const QString value = line.mid(p + 9, 2).remove(u'\\');
        start.playlist = toInt16(value).value_or(0);
        // CurrentPlaylist changes only when the line names a playlist.
        state_.CurrentPlaylist = start.playlist;
    }
    const qsizetype q = line.indexOf(QStringLiteral("mapname"), 0, Qt::CaseInsensitive);
    // Up to 16 characters after "mapname" and its separator are taken and cut at the next
    // backslash, so "mapname\mp_carentan\…" gives "mp_carentan".
    if (q >= 0)
        start.mapName = line.mid(q + 8, 16).section(u'\\', 0, 0);
    notify([&](LogListener& l) { l.mapStarted(start); });
}

} // namespace zentravo
