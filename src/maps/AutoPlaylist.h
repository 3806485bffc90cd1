#pragma once

#include "core/Subsystem.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

namespace zentravo {

class NextMap;
class Playlists;
class SettingsFile;
class Timer;
struct Config;
struct PlaylistSelection;
struct SubsystemContext;

// The automatic playlist: a cycle of next playlists and maps, each entry in
// the words a player would type after the playlist command ("Team
// Deathmatch - Hardcore - Nuke Town"). While it runs, every map start that
// reaches the pending choice queues the next entry; a change a player or the
// operator made in between is played for one map, then the cycle resumes
// with the entry it had queued. The list is stored as "PlaylistData".
class AutoPlaylist final : public QObject, public Subsystem {
    Q_OBJECT
public:
    // How long start-up waits for the server to tell its running playlist
    // before it says so (the cycle still starts once the playlist is known).
    static constexpr int StartupWaitMs = 60000;

    AutoPlaylist(SubsystemContext& context, Config& config, SettingsFile& settings, NextMap& nextMap,
                 Playlists& playlists, QObject* parent = nullptr);
    ~AutoPlaylist() override;

    // The Add panel's game type names (0..8), the words the parser reads.
    static QString gameTypeName(int gameType);
    // The Add panel: game type (-1 none), mode (-1 none), map row (0 = the
    // default rotation, none) joined with " - "; "" when nothing is chosen.
    static QString composeEntry(int gameType, int mode, int mapRow);
    // The map row an entry's words name (0 "Default"), -1 when none.
    static int mapRowOf(const QString& entry);
    // The playlist number an entry's words compose over the running
    // selection: 0 or -1 when they compose none.
    static int playlistOf(const QString& entry, const PlaylistSelection& running);

    const QStringList& entries() const { return entries_; }
    // 0-based position of the marked entry (last put in force), -1 none.
    int markedEntry() const { return marked_; }
    bool running() const { return running_; }
    // 1-based position of the entry most recently queued as next.
    int currentIndex() const { return index_; }
    bool runOnStartup() const { return runOnStartup_; }
    bool waitingToStart() const { return waitingToStart_; }

    // Appends a composed entry and saves the list; false when nothing was chosen.
    bool add(int gameType, int mode, int mapRow);
    // Moves and deletes (0-based, -1 = no selection) return the position to
    // select afterwards; refused with a message while the cycle runs.
    int moveUp(int position);
    int moveDown(int position);
    int remove(int position);
    // The "Run on startup" box.
    void setRunOnStartup(bool on);

    void start();
    // Starts at the selected entry; with no selection it only says so.
    void startSelected(int position);
    void stop();

    void settingsApplied() override;
    void started() override;
    void scheduleTick() override;

Q_SIGNALS:
    void changed();

private:
    void load();
    void save();
    void startAt(int index);
    void apply(int index);
    int nextComposable(int after);
    void reached();
    void startWhenPlaylistKnown();
    bool refusedWhileRunning(const QString& text);

    SubsystemContext& context_;
    Config& config_;
    SettingsFile& settings_;
    NextMap& nextMap_;
    Playlists& playlists_;
    std::unique_ptr<Timer> startupWait_;
    QStringList entries_;
    int index_ = 0;
    int marked_ = -1;
    bool running_ = false;
    bool runOnStartup_ = false;
    bool waitingToStart_ = false;
};

} // namespace zentravo
