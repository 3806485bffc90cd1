#include "logfeed/LogParser.h"

#include "core/Config.h"
#include "core/NumberText.h"
#include "core/RunState.h"
#include "logfeed/LogTime.h"
#include "logs/ActivityLog.h"
#include "permissions/GroupLookup.h"
#include "permissions/GroupTable.h"
#include "players/OnlineList.h"
#include "players/PlayerDatabase.h"
#include "players/SlotTable.h"

namespace zentravo {

namespace {

constexpr int MaxTimeLength = 21;
constexpr int RuleSlots = 31;
const QChar ChatMark(0x15);

} // namespace

LogParser::LogParser(const Config& config, RunState& state, SlotTable& slots, OnlineList& online,
                     const GroupTable& groups, PlayerDatabase& db, ActivityLog& log)
    : config_(config), state_(state), slots_(slots), online_(online), groups_(groups), db_(db), log_(log)
{
}

void LogParser::ParseChat(const QStringList& lines)
{
    state_.GameRunning = true;
    for (int slot = 0; slot < RuleSlots; ++slot) {
        slots_[slot].LanguageWarnedInBatch = false;
        slots_[slot].WeaponWarnedInBatch = false;
        slots_[slot].RankShownInBatch = false;
    }
    if (hooks_.batchStarted)
        hooks_.batchStarted();
    ChatChanged = false;

    for (const QString& line : lines) {
        if (line.isEmpty())
            continue;
        const qsizetype blank = QStringView(line).left(MaxTimeLength).indexOf(u' ');
        if (blank >= 0)
            ParseTex(line, static_cast<int>(blank));
    }

    // Written only when the view gained a line: repeats change nothing.
    if (chatShown_) {
        chatShown_ = false;
        if (hooks_.saveChat)
            hooks_.saveChat();
    }
    if (slots_.PlayerListChanged && config_.PLAutoUpdate && hooks_.refreshPlayerLog)
        hooks_.refreshPlayerLog();
    if (!state_.LogLive) {
        log_.SMS(QStringLiteral("You can now send commands"));
        if (hooks_.statusPollRequested)
            hooks_.statusPollRequested();
    }
    state_.LogLive = true;
    slots_.DetectNumofPlayers(groups_.entry(groups_.DefaultGroup()).Name);
    if (hooks_.ClearHP)
        hooks_.ClearHP();
    slots_.PlayerListChanged = false;
    if (ChatChanged)
        log_.chatView().trim();
}

void LogParser::ParseTex(const QString& line, int timeLength)
{
    if (!state_.LogLive)
        return;
    const QStringView event = QStringView(line).mid(timeLength + 1);
    if (event.startsWith(u"say")) {
        handleChat(line);
    } else if (event.startsWith(u"Shut")) {
        state_.GameRunning = false;
    } else if (event.startsWith(u"ExitLevel")) {
        LevelExited = true;
    } else if (event.startsWith(u"Init")) {
        if (line.contains(u"g_logTimeStampInSeconds") && LevelExited)
            handleMapStart(line);
    } else if (event.startsWith(u"D")) {
        if (hooks_.AlphaD)
            hooks_.AlphaD(line);
    } else if (event.startsWith(u"Q")) {
        describe(QStringLiteral("left: %1"), line, {3});
        handleQuit(line);
    } else if (event.startsWith(u"K")) {
        describe(QStringLiteral("kill: %2 killed %1 (%3)"), line, {4, 8, 9});
        if (hooks_.AlphaKill)
            hooks_.AlphaKill(line);
    } else if (event.startsWith(u"J")) {
        state_.GameRunning = true;
        slots_.PlayerListChanged = true;
        describe(QStringLiteral("joined: %1"), line, {3});
        if (hooks_.playerJoined)
            hooks_.playerJoined(line);
    }
}

void LogParser::describe(const QString& pattern, const QString& line, std::initializer_list<int> fields)
{
    if (!hooks_.gameEvent)
        return;
    const QStringList parts = line.split(u';');
    QStringList values;
    for (const int field : fields) {
        const QString value = parts.value(field);
        values << (value.isEmpty() ? QStringLiteral("the world") : value);
    }
    // One pass, so a "%1" inside a player's name stays text.
    QString text = pattern;
    if (values.size() == 1)
        text = pattern.arg(values[0]);
    else if (values.size() == 3)
        text = pattern.arg(values[0], values[1], values[2]);
    hooks_.gameEvent(text);
}

void LogParser::handleChat(const QString& line)
{
    if (line == LastChatLine)
        return;
    ChatChanged = true;
    LastChatLine = line;
    QStringList parts = line.split(u';');
    if (parts.size() < 5)
        return;
    parts[3] = RemoveCTag(parts[3]);
    if (!parts[4].startsWith(ChatMark))
        parts[4].prepend(u' ');
    ChatParts = parts;

    const QString name = parts[3];
    const QString guid = parts[1];
    const QString msg = parts[4].mid(1);
    QString stamp = parts[0].trimmed();
    stamp.remove(QStringLiteral("say"));
    stamp.remove(QStringLiteral("team"));
    const QString time = ReturnUnixTime(stamp.trimmed(), config_.GmtIndex, config_.ChatFormat);

    // The same chat shown once, even when the log repeats it.
    const QString shown = time + QStringLiteral(": ") + name + QStringLiteral(": ") + msg;
    if (log_.chatView().containsText(shown))
        return;

    const bool admin = CheckAdminGroupNODB(slots_, groups_, guid).toInt() != groups_.DefaultGroup();
    LogLine entry;
    entry.segments.append({time + QStringLiteral(": "), colour::Black, true});
    entry.segments.append({name + QStringLiteral(": "), admin ? colour::Blue : colour::Black, true});
    if (msg.startsWith(u'!')) {
        const qsizetype blank = msg.indexOf(u' ');
        entry.segments.append({blank < 0 ? msg : msg.left(blank), colour::Red, false});
        if (blank >= 0)
            entry.segments.append({msg.mid(blank), colour::Black, false});
    } else {
        entry.segments.append({msg, colour::Black, false});
    }
    log_.chatView().append(entry);
    chatShown_ = true;
    log_.chatView().trim(); // a busy batch never grows the view past its limit

    if (hooks_.BadWordFilter)
        hooks_.BadWordFilter(name, guid, msg, parts[2], msg.startsWith(u'!'));
    log_.SaveChatF(name + QStringLiteral(": ") + msg);
    if (parts[4].size() > 1 && parts[4][1] == u'!' && hooks_.AdminCheck)
        hooks_.AdminCheck(ChatParts);
}

void LogParser::handleMapStart(const QString& line)
{
    LevelExited = false;
    if (hooks_.statusPollRequested)
        hooks_.statusPollRequested();
    const int last = std::min(slots_.MaxClients(), SlotTable::Slots - 1);
    for (int slot = 0; slot <= last; ++slot)
        slots_[slot].LastKillText.clear();
    const qsizetype p = line.indexOf(QStringLiteral("playlist"), 0, Qt::CaseInsensitive);
    if (p >= 0) {
        const QString value = line.mid(p + 9, 2).remove(u'\\');
        state_.CurrentPlaylist = toInt16(value).value_or(0);
        if (hooks_.SetMaxHealth)
            hooks_.SetMaxHealth(state_.CurrentPlaylist);
    }
    if (hooks_.mapStarted)
        hooks_.mapStarted(line);
}

void LogParser::handleQuit(const QString& line)
{
    const QStringList fields = line.split(u';');
    if (fields.size() < 4)
        return;
    // Only the slot's own player leaving makes the next occupant an arrival;
    // a late quit of an earlier occupant leaves the one there now alone.
    const auto slot = toInt16(fields[2]);
    if (slot && SlotTable::isSlot(*slot) && (slots_[*slot].Guid.isEmpty() || slots_[*slot].Guid == fields[1]))
        slots_[*slot].LastDbIdText.clear();
    if (toInt32(fields[1]).value_or(-1) == 0)
        return;
    const int id = db_.FindGUIDDatabase(fields[1]);
    db_.UpdateLastSeen(QString::number(id));
    if (const auto vacated = slots_.RemovePlayerFromList(line); vacated && *vacated != 0)
        online_.ClearSlot(*vacated);
}

} // namespace zentravo
