/*
 * Runs a cycle of playlist entries, each a phrase of game type, mode and map words, queuing one
 * entry as the next playlist whenever Playlists reports the pending choice reached. Entries are
 * parsed as the playlist command reads words: normalised to upper-case abbreviations, then tested
 * by substring with the last hit winning. Edits save the list to the settings file and Config and
 * emit changed; moves and deletes are refused while the cycle runs. Starting waits until Playlists
 * reports a running playlist. index_ is the 1-based queued entry, marked_ the 0-based entry in
 * force.
 */
#include "maps/AutoPlaylist.h"

#include "core/Clock.h"
#include "core/Config.h"
#include "core/Prompts.h"
#include "core/SubsystemContext.h"
#include "logs/ActivityLog.h"
#include "logs/EditedSetting.h"
#include "maps/MapTable.h"
#include "maps/NextMap.h"
#include "maps/PlaylistTable.h"
#include "maps/Playlists.h"

namespace zentravo {

namespace {

const QString DataKey = QStringLiteral("PlaylistData");
const QString StartKey = QStringLiteral("AutoStartPL");
const QString Title = QStringLiteral("Auto Playlist");

// The Add panel's game types: the words the playlist command reads.
const QStringList GameTypeNames = {
    QStringLiteral("Team Deathmatch"), QStringLiteral("Free For All"), QStringLiteral("Capture The Flag"),
    QStringLiteral("Search and Destroy"), QStringLiteral("Headquarters"), QStringLiteral("Domination"),
    QStringLiteral("Sabotage"), QStringLiteral("Demolition"), QStringLiteral("Team Tactical")};

// An entry read the way the playlist command reads its words.
QString normalised(const QString& words)
{
    // Upper-casing first makes every replacement case-insensitive; removing hyphens turns each " -
    // " joint into a double blank, which the substring tests ignore.
    QString text = words.toUpper().remove(u'-');
    static const QList<std::pair<QString, QString>> replacements = {
        {QStringLiteral("NUKETOWN"), QStringLiteral("NUKE TOWN")},
        {QStringLiteral("FIRINGRANGE"), QStringLiteral("FIRING RANGE")},
        {QStringLiteral("CAPTURE THE FLAG"), QStringLiteral("CTF")},
        {QStringLiteral("TEAM DEATHMATCH"), QStringLiteral("TDM")},
        {QStringLiteral("FREE FOR ALL"), QStringLiteral("FFA")},
        {QStringLiteral("SEARCH AND DESTROY"), QStringLiteral("SD")},
        {QStringLiteral("SND"), QStringLiteral("SD")},
        {QStringLiteral("HEADQUARTERS"), QStringLiteral("HQ")},
        {QStringLiteral("DOMINATION"), QStringLiteral("DOM")},
        {QStringLiteral("SABOTAGE"), QStringLiteral("SAB")},
        {QStringLiteral("DEMOLITION"), QStringLiteral("DEM")},
        {QStringLiteral("TEAM TACTICAL"), QStringLiteral("TT")},
        {QStringLiteral("SOFTCORE"), QStringLiteral("SC")},
        {QStringLiteral("HARDCORE"), QStringLiteral("HC")},
        {QStringLiteral("BAREBONES"), QStringLiteral("BB")}};
    // Each replacement runs in list order over the whole text; example: "Team Deathmatch -
    // Hardcore - Nuketown" becomes "TDM  HC  NUKE TOWN".
    for (const auto& [from, to] : replacements)
        text.replace(from, to);
    return text;
}

} // namespace

AutoPlaylist::AutoPlaylist(SubsystemContext& context, Config& config, SettingsFile& settings, NextMap& nextMap,
                           Playlists& playlists, QObject* parent)
    : QObject(parent), context_(context), config_(config), settings_(settings), nextMap_(nextMap),
      playlists_(playlists)
{
    // The timer only warns; the start itself comes from the changed connection or scheduleTick
    // once a running playlist is known.
    startupWait_ = context.clock.createTimer(StartupWaitMs, true, [this] {
        context_.log.report(Severity::Warning,
                            QStringLiteral("Auto Playlist not started yet: the server has not told its running "
                                           "playlist; it starts once it does"));
    });
    connect(&playlists_, &Playlists::pendingReached, this, &AutoPlaylist::reached);
    // Any change in Playlists retries a waiting start, so the cycle begins as soon as a running
    // playlist is reported.
    connect(&playlists_, &Playlists::changed, this, [this] {
        if (waitingToStart_ && playlists_.currentPlaylist() != 0)
            startWhenPlaylistKnown();
    });
}

AutoPlaylist::~AutoPlaylist() = default;

QString AutoPlaylist::gameTypeName(int gameType)
{
    // QList::value returns an empty string for a number outside 0..8.
    return GameTypeNames.value(gameType);
}

QString AutoPlaylist::composeEntry(int gameType, int mode, int mapRow)
{
    QStringList parts;
    // Out-of-range choices are left out, not rejected, so -1 omits that part and map row 0 is
    // never written, leaving the map to the default rotation.
    if (gameType >= 0 && gameType < GameTypeNames.size())
        parts << GameTypeNames[gameType];
    if (mode >= 0 && mode < PlaylistTable::ModeCount)
        parts << modeNameOf(mode);
    if (mapRow > 0 && mapRow < MapTable::RowCount)
        parts << MapTable::row(mapRow).displayName;
    // Example: composeEntry(0, -1, 18) gives "Team Deathmatch - Nuke Town"; all three unset gives
    // "", which add refuses.
    return parts.join(QStringLiteral(" - "));
}

int AutoPlaylist::mapRowOf(const QString& entry)
{
    const QString text = normalised(entry);
    int found = -1;
    // Display names are upper-cased to meet the normalised text, and every row is tried so a later
    // row overrides an earlier hit.
    for (int row = 0; row < MapTable::RowCount; ++row) {
        if (text.contains(MapTable::row(row).displayName.toUpper()))
            found = row; // the last hit wins, as for the playlist command
    }
    return found;
}

int AutoPlaylist::playlistOf(const QString& entry, const PlaylistSelection& running)
{
    // Plain substring tests in the playlist command's order; the last hit wins.
    static const QStringList types = {QStringLiteral("TDM"), QStringLiteral("FFA"), QStringLiteral("CTF"),
                                      QStringLiteral("SD"),  QStringLiteral("HQ"),  QStringLiteral("DOM"),
                                      QStringLiteral("SAB"), QStringLiteral("DEM"), QStringLiteral("TT")};
    static const QStringList modes = {QStringLiteral("SC"), QStringLiteral("HC"), QStringLiteral("BB")};
    const QString text = normalised(entry);
    // Starting from the running selection, the entry changes only what its words name; example: an
    // entry holding only "HC" keeps the running game type and players and sets mode 1.
    PlaylistSelection selection = running;
    for (int i = 0; i < types.size(); ++i) {
        if (text.contains(types[i]))
            selection.gameType = i;
    }
    for (int i = 0; i < modes.size(); ++i) {
        if (text.contains(modes[i]))
            selection.mode = i;
    }
    if (text.contains(u"12"))
        selection.maxPlayers = 12;
    // Tested after "12", so a text holding both ends at 18 players.
    if (text.contains(u"18"))
        selection.maxPlayers = 18;
    return selectionNumber(selection);
}

bool AutoPlaylist::add(int gameType, int mode, int mapRow)
{
    const QString entry = composeEntry(gameType, mode, mapRow);
    if (entry.isEmpty())
        return false;
    // Unlike moves and deletes, add does not check running_; the new entry joins the list the
    // cycle walks.
    entries_ << entry;
    save();
    Q_EMIT changed();
    return true;
}

bool AutoPlaylist::refusedWhileRunning(const QString& text)
{
    if (!running_)
        return false;
    context_.prompts.inform(Title, text);
    return true;
}

int AutoPlaylist::moveUp(int position)
{
    // Out-of-range positions return before the running check, so no message is shown for them.
    if (position < 0 || position >= entries_.size())
        return position;
    if (refusedWhileRunning(QStringLiteral("Please stop the auto playlist before editing the playlist")))
        return position;
    // The top entry cannot move up; its position comes back unchanged.
    if (position == 0)
        return position;
    entries_.swapItemsAt(position, position - 1);
    save();
    Q_EMIT changed();
    return position - 1;
}

int AutoPlaylist::moveDown(int position)
{
    if (position < 0 || position >= entries_.size())
        return position;
    if (refusedWhileRunning(QStringLiteral("Please stop the auto playlist before editing the playlist")))
        return position;
    if (position == entries_.size() - 1)
        return position;
    entries_.swapItemsAt(position, position + 1);
    save();
    Q_EMIT changed();
    return position + 1;
}

int AutoPlaylist::remove(int position)
{
    if (position < 0 || position >= entries_.size())
        return position;
    if (refusedWhileRunning(QStringLiteral("Please stop the auto playlist before deleting anything")))
        return position;
    entries_.removeAt(position);
    save();
    Q_EMIT changed();
    // The selection stays at the same position, or moves to the new last entry; example: removing
    // position 2 of 3 leaves 2 entries and returns 1.
    return entries_.isEmpty() ? -1 : qMin(position, int(entries_.size()) - 1);
}

void AutoPlaylist::setRunOnStartup(bool on)
{
    runOnStartup_ = on;
    // config_ follows only when the write succeeded, while runOnStartup_ keeps the box's state
    // either way.
    if (writeEditedSetting(settings_, context_.log, context_.state, StartKey,
                           on ? QStringLiteral("1") : QStringLiteral("0")))
        config_.AutoStartPL = on;
    Q_EMIT changed();
}

void AutoPlaylist::save()
{
    // Held as saved even when the file refused it: the next change tries again.
    writeEditedSetting(settings_, context_.log, context_.state, DataKey, entries_.join(u'%'));
    // Config now holds this list, so a later load() reads it back instead of the previous one.
    config_.PlaylistData = entries_;
}

void AutoPlaylist::load()
{
    runOnStartup_ = config_.AutoStartPL;
    if (running_) {
        Q_EMIT changed();
        return; // the list in force stays
    }
    entries_.clear();
    // Reading stops at the first empty part, so nothing after an empty entry is loaded.
    for (const QString& part : config_.PlaylistData) {
        if (part.isEmpty())
            break;
        entries_ << part;
    }
    marked_ = -1;
    Q_EMIT changed();
}

void AutoPlaylist::settingsApplied()
{
    load();
}

void AutoPlaylist::started()
{
    // Only a list set to run on startup, holding entries and not already running, is started here.
    if (runOnStartup_ && !entries_.isEmpty() && !running_)
        startWhenPlaylistKnown();
}

void AutoPlaylist::scheduleTick()
{
    // The same retry as the changed connection, repeated on every schedule tick.
    if (waitingToStart_ && playlists_.currentPlaylist() != 0)
        startWhenPlaylistKnown();
}

void AutoPlaylist::startWhenPlaylistKnown()
{
    // Entries leave open what the running playlist fixes: composed before
    // it is known they would make some other playlist.
    if (playlists_.currentPlaylist() == 0) {
        // The flag limits the timer start and the info line to one per wait, however often this is
        // retried.
        if (!waitingToStart_) {
            waitingToStart_ = true;
            startupWait_->start();
            context_.log.report(Severity::Info,
                                QStringLiteral("Auto Playlist starts once the server tells its running playlist"));
        }
        return;
    }
    waitingToStart_ = false;
    startupWait_->stop();
    start();
}

void AutoPlaylist::start()
{
    if (entries_.isEmpty())
        return;
    context_.log.report(Severity::Info, QStringLiteral("Starting Auto Playlist..."));
    // startAt takes a 1-based index, so 1 starts at the first entry.
    startAt(1);
}

void AutoPlaylist::startSelected(int position)
{
    if (entries_.isEmpty())
        return;
    if (position < 0 || position >= entries_.size()) {
        context_.prompts.inform(Title, QStringLiteral("Select the entry to start from first"));
        return;
    }
    // position is 0-based and startAt 1-based, hence the + 1.
    startAt(position + 1);
}

void AutoPlaylist::startAt(int index)
{
    waitingToStart_ = false;
    startupWait_->stop();
    // nextComposable(index - 1) tries index itself first; example: index 3 with four entries tries
    // 3, 4, 1, 2.
    const int first = nextComposable(index - 1);
    if (first == 0) {
        running_ = false;
        Q_EMIT changed();
        return;
    }
    running_ = true;
    index_ = first;
    apply(index_);
    // The entry just applied becomes the marked one, converted to the 0-based position.
    marked_ = index_ - 1;
    // Starting sends the queued playlist at once; reached() sends again only after a manual
    // change.
    playlists_.sendNextPlaylist();
    Q_EMIT changed();
}

void AutoPlaylist::stop()
{
    waitingToStart_ = false;
    startupWait_->stop();
    nextMap_.setDefaultRotation();
    playlists_.clearNextPlaylist();
    running_ = false;
    marked_ = -1;
    Q_EMIT changed();
}

int AutoPlaylist::nextComposable(int after)
{
    // An entry that makes no playlist (Barebones Demolition for 12 players)
    // is reported and passed over, so one bad entry never stalls the cycle.
    const int count = int(entries_.size());
    const PlaylistSelection running = playlists_.runningSelection();
    for (int step = 1; step <= count; ++step) {
        // Wraps over 1..count beginning just after `after`; example: count 4, after 3 gives 4, 1,
        // 2, 3. count is not 0 here, since each caller returns first on an empty list.
        const int index = (after + step - 1) % count + 1;
        // playlistOf gives 0 or -1 when the words compose no playlist, hence the test for > 0.
        if (playlistOf(entries_[index - 1], running) > 0)
            return index;
        context_.log.report(Severity::Error,
                            QStringLiteral("Auto Playlist: entry %1 (%2) makes no playlist; skipped")
                                .arg(index)
                                .arg(entries_[index - 1]));
    }
    context_.log.report(Severity::Error, QStringLiteral("Auto Playlist stopped: no entry makes a playlist"));
    return 0;
}

void AutoPlaylist::apply(int index)
{
    // value() gives an empty entry for an index outside the list.
    const QString entry = entries_.value(index - 1);
    const int row = mapRowOf(entry);
    // Cleared both before and after changePlaylist so the cycle's own change leaves no manual
    // change pending for reached() to see.
    nextMap_.setManualChangePending(false);
    // An entry without a map plays the default rotation: left as it is, the
    // map just reached would be forced again.
    if (row <= 0)
        nextMap_.setDefaultRotation();
    // The cycle's map is forced silently. Without a map nothing uses the
    // silence up, and left on it would swallow a player's next map request.
    const bool suppressed = nextMap_.suppressNextAnnounce();
    nextMap_.setSuppressNextAnnounce(true);
    playlists_.changePlaylist(entry, Playlists::PlaylistSource::AutoPlaylist);
    if (row <= 0)
        nextMap_.setSuppressNextAnnounce(suppressed);
    nextMap_.setManualChangePending(false);
}

void AutoPlaylist::reached()
{
    if (!running_ || entries_.isEmpty())
        return;
    if (!nextMap_.manualChangePending()) {
        // The cycle's own choice runs now: queue the entry after it.
        marked_ = index_ - 1;
        const int next = nextComposable(index_);
        if (next == 0) {
            stop();
            return;
        }
        index_ = next;
        apply(index_);
    } else {
        // A player's or the operator's choice was played: the cycle's entry again.
        const int again = nextComposable(index_ - 1);
        if (again == 0) {
            stop();
            return;
        }
        index_ = again;
        apply(index_);
        // The re-applied entry is sent at once, as startAt does.
        playlists_.sendNextPlaylist();
    }
    Q_EMIT changed();
}

} // namespace zentravo
