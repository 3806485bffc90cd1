#pragma once

#include "core/LogListener.h"
#include "core/PlayerRef.h"
#include "core/Subsystem.h"
#include "link/QueuedCommand.h"
#include "maps/PlaylistTable.h"

#include <QObject>
#include <QString>

#include <memory>

namespace zentravo {

class ActivityLog;
class CommandQueue;
class NextMap;
class SettingsFile;
class Timer;
struct Config;
struct RunState;
struct SubsystemContext;

// The running playlist and the next one. A chosen playlist is sent as
// `Playlist "n"` ahead of everything waiting, and re-sent at every map start
// until it runs. Also keeps the Team Tactical sub-game-type exclusions
// ("Default GMT") and switches the map packs.
class Playlists final : public QObject, public Subsystem, public LogListener {
    Q_OBJECT
public:
    enum class PlaylistSource { Player, Operator, AutoPlaylist };

    // Team Tactical sub-game types, in the checklist's order.
    static constexpr int TacticalTypeCount = 5;
    static QString tacticalCode(int index);  // "tdm", "dom", "ctf", "dem", "sd"
    static QString tacticalLabel(int index); // "Team Deathmatch", ...
    // The Team Tactical exclusion waits for the running playlist, checked this often.
    static constexpr int TacticalTickMs = 1800;

    Playlists(SubsystemContext& context, SettingsFile& settings, NextMap& nextMap, QObject* parent = nullptr);
    ~Playlists() override;

    int currentPlaylist() const;
    // The playlist chosen as next, 0 when none is pending.
    int nextPlaylist() const { return nextPlaylist_; }

    // A playlist in free words ("hc tdm 12 nuketown"): whatever the words
    // leave open stays as it runs now. The automatic playlist applies silently.
    void changePlaylist(const QString& words, PlaylistSource source, const PlayerRef& requester = {});
    // The selectors from the running playlist and the forced next map.
    PlaylistSelection runningSelection() const;
    // The SET button: sends the playlist (and forces the map when one is
    // chosen) without announcing it; false when it composes no playlist.
    bool applySelection(const PlaylistSelection& selection, PlaylistSource source);
    // Sends the pending next playlist ahead of everything waiting.
    void sendNextPlaylist();
    // Lets go of the pending next playlist; the server keeps what it was sent.
    void clearNextPlaylist();

    // What the pages and the status bar show.
    QString runningPlaylistText() const;  // "Playlist: Team Deathmatch [1]"
    QString runningModeText() const;      // "Mode: Softcore"
    QString runningPlayersText() const;   // "Max Players: 18"
    QString statusPlaylistText() const;   // "Playlist: Softcore Team Deathmatch [1]"
    QString nextPlaylistText() const;     // "Next playlist: Hardcore Team Deathmatch [12 players] [41]"

    // Team Tactical sub-game types left out, single-spaced codes.
    QString tacticalExclusions() const { return tacticalExclusions_; }
    // Stores them under "Default GMT" at once; the exclusion line follows
    // on the Team Tactical tick after next.
    void saveTacticalExclusions(const QString& codes);
    // Map packs 2, 3 and 4 (First Strike, Escalation, Annihilation).
    void setMapPack(int pack, bool enabled);

    void settingsApplied() override;
    void started() override;
    void scheduleTick() override;
    void mapStarted(const MapStart& start) override;

Q_SIGNALS:
    void changed();
    // At most once per map start: the pending next playlist or the forced
    // next map was reached. Emitted before the map start re-sends a pending
    // playlist, so a choice made on it is the one sent.
    void pendingReached();

private:
    void apply(int number, int mapRow, const PlayerRef& requester, const Requester& by);
    void sendNextPlaylist(const Requester& by);
    void queueTacticalExclusion(const QString& value, const Requester& by);
    void tacticalTick();

    RunState& state_;
    CommandQueue& queue_;
    ActivityLog& log_;
    const Config& config_;
    SettingsFile& settings_;
    NextMap& nextMap_;
    std::unique_ptr<Timer> tacticalTimer_;
    QString tacticalExclusions_;
    int nextPlaylist_ = 0;
    int shownPlaylist_ = 0;
    bool tacticalEdited_ = false;
};

} // namespace zentravo
