/*
 * Tracks the running and pending playlist, turns chat words or selector choices into a playlist
 * number, and sends it as server variables through the command queue. changePlaylist and
 * applySelection both build a PlaylistSelection and end in apply. apply stores nextPlaylist_,
 * sends it through sendNextPlaylist and passes a chosen map row on to NextMap. mapStarted clears
 * the pending number once the server reports it running; otherwise the map start sends it again.
 * The Team Tactical exclusion goes out with each playlist choice and, through the tactical timer,
 * once the running playlist is known. Map packs are switched with playlist_excludeDlc variables.
 */
#include "maps/Playlists.h"

#include "core/ChatCommands.h"
#include "core/Clock.h"
#include "core/Config.h"
#include "core/RunState.h"
#include "core/SettingsFile.h"
#include "core/SubsystemContext.h"
#include "link/CommandQueue.h"
#include "logs/ActivityLog.h"
#include "maps/MapTable.h"
#include "maps/NextMap.h"

#include <array>
#include <utility>

namespace zentravo {

namespace {

// Index order matches the checklist: the first string is the code sent in the exclusion line, the
// second the label shown.
const std::array<std::pair<const char*, const char*>, Playlists::TacticalTypeCount> TacticalTypes{{
    {"tdm", "Team Deathmatch"},
    {"dom", "Domination"},
    {"ctf", "Capture the Flag"},
    {"dem", "Demolition"},
    {"sd", "Search and Destroy"},
}};

// Players' spellings turned into the words the parser looks for, in order.
const std::array<std::pair<const char*, const char*>, 15> Spellings{{
    {"NUKETOWN", "NUKE TOWN"},
    {"FIRINGRANGE", "FIRING RANGE"},
    {"CAPTURE THE FLAG", "CTF"},
    {"TEAM DEATHMATCH", "TDM"},
    {"FREE FOR ALL", "FFA"},
    {"SEARCH AND DESTROY", "SD"},
    {"SND", "SD"},
    {"HEADQUARTERS", "HQ"},
    {"DOMINATION", "DOM"},
    {"SABOTAGE", "SAB"},
    {"DEMOLITION", "DEM"},
    {"TEAM TACTICAL", "TT"},
    {"SOFTCORE", "SC"},
    {"HARDCORE", "HC"},
    {"BAREBONES", "BB"},
}};

// Game-type words in selector order.
const std::array<const char*, PlaylistTable::GameTypeCount> TypeWords{
    {"TDM", "FFA", "CTF", "SD", "HQ", "DOM", "SAB", "DEM", "TT"}};
// Index equals the mode index of PlaylistTable (0 Softcore, 1 Hardcore, 2 Barebones).
const std::array<const char*, PlaylistTable::ModeCount> ModeWords{{"SC", "HC", "BB"}};

struct MapPack {
    const char* enabled;
    const char* disabled;
};

// Indexed by pack number minus 2, for packs 2 to 4.
const std::array<MapPack, 3> MapPacks{{
    {"First Strike Maps Enabled - You may need to restart your server to apply changes",
     "First Strike Maps Disabled  - You may need to restart your server to apply changes"},
    {"Escalation Maps Enabled  - You may need to restart your server to apply changes",
     "Escalation Maps Disabled  - You may need to restart your server to apply changes"},
    {"Annihilation Maps Enabled  - You may need to restart your server to apply changes",
     "Annihilation Maps Disabled  - You may need to restart your server to apply changes"},
}};

// Server variable values are sent wrapped in double quotes.
QString quoted(const QString& value)
{
    return u'"' + value + u'"';
}

} // namespace

// An index outside 0..4 gives an empty string.
QString Playlists::tacticalCode(int index)
{
    return index >= 0 && index < TacticalTypeCount ? QLatin1String(TacticalTypes[index].first) : QString();
}

QString Playlists::tacticalLabel(int index)
{
    return index >= 0 && index < TacticalTypeCount ? QLatin1String(TacticalTypes[index].second) : QString();
}

// The tactical timer is only created here; started() is what starts it.
Playlists::Playlists(SubsystemContext& context, SettingsFile& settings, NextMap& nextMap, QObject* parent)
    : QObject(parent), state_(context.state), queue_(context.queue), log_(context.log), config_(context.config),
      settings_(settings), nextMap_(nextMap)
{
    tacticalTimer_ = context.clock.createTimer(TacticalTickMs, false, [this] { tacticalTick(); });
    // With no argument the text is empty, so the running playlist is chosen again as it stands
    // (when it is known), with any forced map re-requested.
    context.commands.bind(CommandAction::Playlist, [this](const ChatCommand& c) {
        nextMap_.setManualChangePending(true);
        changePlaylist(c.hasArgument ? c.argument : QString(), PlaylistSource::Player, c.speaker);
    });
    // Lets listeners of this object redraw on next-map changes too.
    connect(&nextMap_, &NextMap::changed, this, &Playlists::changed);
}

Playlists::~Playlists() = default;

int Playlists::currentPlaylist() const
{
    return state_.CurrentPlaylist;
}

PlaylistSelection Playlists::runningSelection() const
{
    PlaylistSelection selection;
    const int n = state_.CurrentPlaylist;
    // An unknown playlist leaves the selectors empty rather than guessing one.
    if (isKnownPlaylist(n)) {
        selection.gameType = playlistTypeIndex(n);
        selection.mode = playlistModeIndex(n);
        selection.maxPlayers = maxPlayers(n);
    }
    selection.mapRow = nextMap_.nextMapRow();
    return selection;
}

// "hc tdm 12 nuketown" becomes "HC TDM 12 NUKE TOWN": game type 0, mode 1, 12 players, plus any
// row whose upper-cased display name appears; the number is 41. Anything the words leave open
// keeps the value from runningSelection.
void Playlists::changePlaylist(const QString& words, PlaylistSource source, const PlayerRef& requester)
{
    PlaylistSelection selection = runningSelection();
    // Plain substring tests on the whole text: words in any order. Only the
    // tables' own numbers and codes ever reach the server.
    QString text = words.toUpper().remove(u'-');
    for (const auto& [from, to] : Spellings)
        text.replace(QLatin1String(from), QLatin1String(to));
    // When several type words appear, the highest index found wins; the same holds for modes
    // below.
    for (int t = 0; t < PlaylistTable::GameTypeCount; ++t) {
        if (text.contains(QLatin1String(TypeWords[t])))
            selection.gameType = t;
    }
    for (int m = 0; m < PlaylistTable::ModeCount; ++m) {
        if (text.contains(QLatin1String(ModeWords[m])))
            selection.mode = m;
    }
    if (text.contains(u"12"))
        selection.maxPlayers = 12;
    // Checked after 12, so text holding both counts gives 18.
    if (text.contains(u"18"))
        selection.maxPlayers = 18;
    bool defaultChosen = false;
    // The last matching row wins; defaultChosen is true only when that last match is row 0.
    for (int row = 0; row < MapTable::RowCount; ++row) {
        if (text.contains(MapTable::row(row).displayName.toUpper())) {
            selection.mapRow = row;
            defaultChosen = row == 0;
        }
    }
    const int n = selectionNumber(selection);
    // -1 (the missing Barebones Demolition for 12) stops here as well.
    if (n <= 0)
        return; // composes no playlist: nothing changes, no answer
    if (source == PlaylistSource::AutoPlaylist)
        nextMap_.setSuppressNextAnnounce(true);
    // A nonzero player slot names that player; otherwise the operator or the program is the
    // requester.
    const Requester by = requester.slot != 0 ? Requester::of(requester)
        : source == PlaylistSource::Operator ? Requester::operatorConsole()
                                             : Requester::program();
    // The announcement is queued before apply sends the playlist line.
    if (source != PlaylistSource::AutoPlaylist)
        queue_.append({QueuedCommand::Kind::Message, QStringLiteral("say ^2The next playlist is: ") + playlistDisplay(n),
                       std::nullopt, by});
    apply(n, selection.mapRow, requester, by);
    // apply leaves NextMap alone for row 0, so a chosen default rotation is applied here
    // explicitly.
    if (defaultChosen)
        nextMap_.forceRow(0);
}

// Unlike changePlaylist it always suppresses the announcement. The automatic playlist does not
// mark a manual change. No player is passed, so requestMap answers nobody.
bool Playlists::applySelection(const PlaylistSelection& selection, PlaylistSource source)
{
    const int n = selectionNumber(selection);
    if (n <= 0)
        return false;
    // The operator's choice is not announced in game.
    nextMap_.setSuppressNextAnnounce(true);
    if (source != PlaylistSource::AutoPlaylist)
        nextMap_.setManualChangePending(true);
    apply(n, selection.mapRow, {},
          source == PlaylistSource::Operator ? Requester::operatorConsole() : Requester::program());
    return true;
}

// Map rows above 0 go to NextMap by display name, the same path a chat request takes.
void Playlists::apply(int number, int mapRow, const PlayerRef& requester, const Requester& by)
{
    nextPlaylist_ = number;
    sendNextPlaylist(by);
    if (mapRow > 0)
        nextMap_.requestMap(MapTable::row(mapRow).displayName, requester);
    Q_EMIT changed();
}

// Sends nothing: the server keeps whatever playlist it was last sent.
void Playlists::clearNextPlaylist()
{
    nextPlaylist_ = 0;
    Q_EMIT changed();
}

void Playlists::sendNextPlaylist()
{
    sendNextPlaylist(Requester::program());
}

void Playlists::sendNextPlaylist(const Requester& by)
{
    // After mapStarted has cleared a reached playlist, the re-send at each map start does nothing.
    if (nextPlaylist_ == 0)
        return;
    // A "playlist" query still unanswered would read this choice back as
    // the running playlist: its answer is not taken.
    state_.AwaitPlaylistReply = false;
    QueuedCommand line = QueuedCommand::serverVariable(QStringLiteral("Playlist"), quoted(QString::number(nextPlaylist_)));
    line.requester = by;
    // The playlist line goes to the front and the exclusion to the back. Stopping the timer keeps
    // its tick from sending another exclusion line for this choice.
    queue_.setVariable(line, CommandQueue::Placement::Front);
    tacticalTimer_->stop();
    // The exclusion is for the game the choice starts, not the one running.
    const bool tactical = isTeamTactical(nextPlaylist_);
    // A playlist that is not Team Tactical sends a single space as the exclusion value.
    queueTacticalExclusion(tactical ? tacticalExclusions_ : QStringLiteral(" "), by);
    log_.report(Severity::Info, QStringLiteral("The next playlist was set to: ") + playlistDisplay(nextPlaylist_));
}

void Playlists::queueTacticalExclusion(const QString& value, const Requester& by)
{
    QueuedCommand line = QueuedCommand::serverVariable(QStringLiteral("playlist_excludeGametype"), quoted(value));
    line.requester = by;
    queue_.setVariable(line, CommandQueue::Placement::Back);
}

QString Playlists::runningPlaylistText() const
{
    const int n = state_.CurrentPlaylist;
    // An unknown or zero playlist shows an empty type name: "Playlist:  [0]".
    return QStringLiteral("Playlist: %1 [%2]").arg(playlistTypeName(n)).arg(n);
}

QString Playlists::runningModeText() const
{
    return QStringLiteral("Mode: ") + modeName(state_.CurrentPlaylist);
}

QString Playlists::runningPlayersText() const
{
    return QStringLiteral("Max Players: %1").arg(maxPlayers(state_.CurrentPlaylist));
}

QString Playlists::statusPlaylistText() const
{
    const int n = state_.CurrentPlaylist;
    return QStringLiteral("Playlist: %1 %2 [%3]").arg(modeName(n), playlistTypeName(n)).arg(n);
}

QString Playlists::nextPlaylistText() const
{
    return QStringLiteral("Next playlist: ") + (nextPlaylist_ == 0 ? QStringLiteral("Default") : playlistDisplay(nextPlaylist_));
}

// Only known codes are kept, in table order and once each: "sd foo tdm tdm" is stored as "tdm sd".
void Playlists::saveTacticalExclusions(const QString& codes)
{
    QStringList kept;
    const QStringList given = codes.split(u' ', Qt::SkipEmptyParts);
    for (int i = 0; i < TacticalTypeCount; ++i) {
        if (given.contains(tacticalCode(i)))
            kept.append(tacticalCode(i));
    }
    tacticalExclusions_ = kept.join(u' ');
    if (!settings_.saveValue(QStringLiteral("Default GMT"), tacticalExclusions_))
        log_.report(Severity::Error, QStringLiteral("Error Saving Setting!"));
    // Marks the first tick after the edit to be skipped, so the exclusion is sent on the one
    // after.
    tacticalEdited_ = true;
    tacticalTimer_->start();
    Q_EMIT changed();
}

void Playlists::tacticalTick()
{
    if (tacticalEdited_) {
        tacticalEdited_ = false; // the edit settles for one tick
        return;
    }
    // Waits while the running playlist is unknown (0); the timer keeps running until it is known.
    if (state_.CurrentPlaylist == 0)
        return;
    tacticalTimer_->stop();
    // A pending playlist takes precedence, so the exclusion fits the game it will start. A value
    // that is not Team Tactical sends an empty exclusion.
    const int n = nextPlaylist_ != 0 ? nextPlaylist_ : state_.CurrentPlaylist;
    queueTacticalExclusion(isTeamTactical(n) ? tacticalExclusions_ : QString(), Requester::program());
}

void Playlists::setMapPack(int pack, bool enabled)
{
    // Only packs 2, 3 and 4 exist; other numbers are ignored without a log line.
    if (pack < 2 || pack > 4)
        return;
    QueuedCommand line = QueuedCommand::serverVariable(QStringLiteral("playlist_excludeDlc%1").arg(pack),
                                                       enabled ? QStringLiteral("0") : QStringLiteral("1"));
    line.requester = Requester::operatorConsole();
    queue_.setVariable(line, CommandQueue::Placement::Front);
    const MapPack& texts = MapPacks[pack - 2];
    log_.report(Severity::Info, QLatin1String(enabled ? texts.enabled : texts.disabled));
}

void Playlists::settingsApplied()
{
    // Same filtering as saveTacticalExclusions, but nothing is stored or sent here; the timer's
    // tick sends it.
    const QStringList given = config_.TacticalExclusions.split(u' ', Qt::SkipEmptyParts);
    QStringList kept;
    for (int i = 0; i < TacticalTypeCount; ++i) {
        if (given.contains(tacticalCode(i)))
            kept.append(tacticalCode(i));
    }
    tacticalExclusions_ = kept.join(u' ');
    Q_EMIT changed();
}

void Playlists::started()
{
    tacticalTimer_->start();
}

// changed is emitted only when the running playlist differs from the one last shown.
void Playlists::scheduleTick()
{
    if (state_.CurrentPlaylist != shownPlaylist_) {
        shownPlaylist_ = state_.CurrentPlaylist;
        Q_EMIT changed();
    }
}

void Playlists::mapStarted(const MapStart& start)
{
    // Pending 41 and a start reporting 41 clear the pending number, so the re-send below goes out
    // only if a pendingReached handler chose anew.
    const bool playlistReached = nextPlaylist_ != 0 && start.playlist == nextPlaylist_;
    if (playlistReached)
        nextPlaylist_ = 0;
    const bool mapReached = nextMap_.handleMapStart(start.mapName);
    log_.report(Severity::Info, QStringLiteral("Map started: %1 (%2), playlist %3")
                                    .arg(MapTable::englishMap(start.mapName), start.mapName,
                                         start.playlist != 0 ? playlistDisplay(start.playlist) : QStringLiteral("unknown")));
    if (playlistReached || mapReached)
        Q_EMIT pendingReached();
    // Not there yet: the pending playlist is sent again.
    sendNextPlaylist();
    // Synced here so the next scheduleTick does not emit changed a second time for this map start.
    shownPlaylist_ = state_.CurrentPlaylist;
    Q_EMIT changed();
}

} // namespace zentravo
