/*
 * Chooses the server's next map by setting playlist_excludeMap through the command queue: forcing
 * a map excludes every other map, while the default rotation excludes only the operator's saved
 * list. nextMap_ holds the forced map's code or "Default", and handleMapStart returns to the
 * default rotation once the forced map starts. The constructor binds chat commands that request a
 * map, show the next map or reset after a delay. suppressAnnounce_ silences the announcement of
 * one forced map.
 */
#include "maps/NextMap.h"

#include "core/ChatCommands.h"
#include "core/Clock.h"
#include "core/Config.h"
#include "core/SettingsFile.h"
#include "core/SubsystemContext.h"
#include "link/CommandQueue.h"
#include "logs/ActivityLog.h"
#include "maps/MapTable.h"
#include "players/SlotTable.h"

namespace zentravo {

namespace {

const QString Default = QStringLiteral("Default");
const QString ExcludeMap = QStringLiteral("playlist_excludeMap");

// Single-spaced tokens; blanks and empty tokens (a doubled blank, a trailing
// one) are dropped: an empty token would exclude nothing the server knows,
// and an empty list means every map is in the rotation.
QString normalisedCodes(const QString& codes)
{
    return codes.split(u' ', Qt::SkipEmptyParts).join(u' ');
}

QueuedCommand exclusionLine(const QString& list, const Requester& requester)
{
    // The list is wrapped in double quotes so the whole space-separated list goes to the server as
    // one value.
    QueuedCommand line = QueuedCommand::serverVariable(ExcludeMap, u'"' + list + u'"');
    line.requester = requester;
    return line;
}

} // namespace

NextMap::NextMap(SubsystemContext& context, SettingsFile& settings, QObject* parent)
    : QObject(parent), queue_(context.queue), log_(context.log), slots_(context.slots), config_(context.config),
      settings_(settings)
{
    resetTimer_ = context.clock.createTimer(ResetDelayMs, true, [this] { setDefaultRotation(); });
    context.commands.bind(CommandAction::Map, [this](const ChatCommand& c) {
        // Set before requestMap, so a map command counts as a manual change even when the name is
        // empty or invalid.
        manualChangePending_ = true;
        requestMap(c.hasArgument ? c.argument : QString(), c.speaker);
    });
    context.commands.bind(CommandAction::NextMap, [this](const ChatCommand& c) {
        displayNextMap(Requester::of(c.speaker));
    });
    context.commands.bind(CommandAction::ResetRotation, [this](const ChatCommand& c) {
        queue_.sendPrivate(c.speaker, QStringLiteral("Map reset to default rotation"));
        // The private reply is queued at once; the reset itself waits ResetDelayMs on the timer.
        resetTimer_->start();
    });
}

NextMap::~NextMap() = default;

int NextMap::nextMapRow() const
{
    return MapTable::mapId(nextMap_);
}

QString NextMap::currentMapCode() const
{
    return slots_.CurrentMap;
}

QString NextMap::nextMapText() const
{
    return QStringLiteral("Next Map: ") + MapTable::englishMap(nextMap_);
}

bool NextMap::inDefaultRotation(int row) const
{
    // Row 0 and rows outside the table are never in the rotation; any other row is in when its
    // code is absent from the saved exclusions.
    return row > 0 && row < MapTable::RowCount
        && !defaultExclusions_.split(u' ', Qt::SkipEmptyParts).contains(MapTable::row(row).code);
}

void NextMap::requestMap(const QString& name, const PlayerRef& requester)
{
    const QString wanted = MapTable::applyAliases(name.trimmed());
    if (wanted.isEmpty())
        return;
    int row = 0;
    if (wanted != Default) {
        row = MapTable::rowByDisplayName(wanted);
        // An unknown name is answered privately and then treated as "Default", so the rotation is
        // reset, not left forced.
        if (row < 0) {
            queue_.sendPrivate(requester, QStringLiteral("Invalid map"));
            row = 0;
        }
    }
    // A requester in slot 0 is attributed to the program instead of a player.
    force(row, requester.slot != 0 ? Requester::of(requester) : Requester::program());
}

void NextMap::forceRow(int row)
{
    force(row, Requester::program());
}

void NextMap::force(int row, const Requester& requester)
{
    if (row <= 0 || row >= MapTable::RowCount) {
        setDefaultRotation(requester); // the announce suppression stays for the next forced map
        return;
    }
    nextMap_ = MapTable::row(row).code;
    // Every other map, highest row first.
    QStringList others;
    // Example: forcing row 5 excludes the codes of rows 26 down to 1 except 5, 25 codes in all.
    for (int r = MapTable::RowCount - 1; r >= 1; --r) {
        if (r != row)
            others.append(MapTable::row(r).code);
    }
    queue_.setVariable(exclusionLine(others.join(u' '), requester), CommandQueue::Placement::Back);
    log_.report(Severity::Info, QStringLiteral("The nextmap was set to %1 (%2)").arg(nextMap_, MapTable::row(row).displayName));
    if (!suppressAnnounce_)
        displayNextMap(requester);
    // Cleared after each forced map, so one suppression covers one announcement.
    suppressAnnounce_ = false;
    Q_EMIT changed();
}

void NextMap::setDefaultRotation()
{
    setDefaultRotation(Requester::program());
}

void NextMap::setDefaultRotation(const Requester& requester)
{
    queue_.setVariable(exclusionLine(defaultExclusions_, requester), CommandQueue::Placement::Front);
    nextMap_ = Default;
    Q_EMIT changed();
}

void NextMap::displayNextMap()
{
    displayNextMap(Requester::program());
}

void NextMap::displayNextMap(const Requester& requester)
{
    queue_.append({QueuedCommand::Kind::Message, QStringLiteral("say ^2The nextmap will be: ") + MapTable::englishMap(nextMap_),
                   std::nullopt, requester});
}

void NextMap::saveDefaultExclusions(const QString& codes)
{
    defaultExclusions_ = normalisedCodes(codes);
    nextMap_ = Default;
    // Saved straight through the settings file; a failed save is logged, and the new list stays in
    // use.
    if (!settings_.saveValue(QStringLiteral("Default Maps"), defaultExclusions_))
        log_.report(Severity::Error, QStringLiteral("Error Saving Setting!"));
    Q_EMIT changed();
}

void NextMap::sendDefaultExclusions()
{
    queue_.setVariable(exclusionLine(defaultExclusions_, Requester::operatorConsole()), CommandQueue::Placement::Back);
}

bool NextMap::handleMapStart(const QString& mapName)
{
    // With no forced map, each map start re-sends the default exclusions.
    if (nextMap_ == Default) {
        setDefaultRotation();
        return false;
    }
    // Another map starting leaves the forced exclusion in place; only the forced map's own start
    // clears it and returns true.
    if (mapName != nextMap_)
        return false; // not there yet: the forced exclusion stays
    setDefaultRotation();
    return true;
}

void NextMap::settingsApplied()
{
    // The same normalising as on save, so the value read from Config is single-spaced.
    defaultExclusions_ = normalisedCodes(config_.DefaultMapExclusions);
    Q_EMIT changed();
}

void NextMap::started()
{
    // Behind the start-up queries and announcements: the server is asked
    // what it runs before it is told what to rotate.
    nextMap_ = Default;
    queue_.setVariable(exclusionLine(defaultExclusions_, Requester::program()), CommandQueue::Placement::Back);
    Q_EMIT changed();
}

void NextMap::shuttingDown()
{
    // The queue discards what waits at shut-down; this line is sent last.
    queue_.setFinalCommand(exclusionLine(defaultExclusions_, Requester::program()));
}

} // namespace zentravo
