#pragma once

#include "core/LogListener.h"
#include "core/PlayerRef.h"
#include "core/Subsystem.h"
#include "link/QueuedCommand.h"

#include <QObject>
#include <QString>

#include <memory>

namespace zentravo {

class ActivityLog;
class Clock;
class CommandQueue;
class SettingsFile;
class SlotTable;
class Timer;
struct Config;
struct SubsystemContext;

// The next map. The server picks its maps itself; the only lever is
// playlist_excludeMap, the maps it must not pick. Forcing a map excludes
// every other one; the default rotation sends the operator's own exclusions
// ("Default Maps"). A forced map is played once: at the map start that
// reaches it the default rotation returns. With no forced map the default
// exclusions are re-sent at every map start.
class NextMap final : public QObject, public Subsystem, public LogListener {
    Q_OBJECT
public:
    // Delay between the reset command's reply and the reset itself.
    static constexpr int ResetDelayMs = 1100;

    NextMap(SubsystemContext& context, SettingsFile& settings, QObject* parent = nullptr);
    ~NextMap() override;

    // The forced map's code, "Default" when none is forced.
    QString nextMapCode() const { return nextMap_; }
    // Its table row, 0 when none is forced.
    int nextMapRow() const;
    // The map now running, as the last status reply named it.
    QString currentMapCode() const;
    // "Next Map: Nuke Town" / "Next Map: Default" for the status bar.
    QString nextMapText() const;

    // A map asked for by name (chat, menu, the SET button): aliases, the
    // table's display names in any case; an unknown name answers the
    // requester "Invalid map" and returns to the default rotation.
    void requestMap(const QString& name, const PlayerRef& requester = {});
    // Forces table row `row` as next map; row 0 returns to the default rotation.
    void forceRow(int row);
    // Back to the operator's rotation, ahead of everything waiting.
    void setDefaultRotation();
    // Says the next map in game.
    void displayNextMap();

    // Whether table row `row` (1..26) is in the default rotation.
    bool inDefaultRotation(int row) const;
    // The codes left out of the default rotation, single-spaced.
    QString defaultExclusions() const { return defaultExclusions_; }
    // Stores new default exclusions under "Default Maps" at once (empty
    // tokens dropped) and lets go of any forced map; the exclusion line
    // follows through sendDefaultExclusions().
    void saveDefaultExclusions(const QString& codes);
    // Appends the default exclusion line.
    void sendDefaultExclusions();

    // The next forced map is not announced (menu and SET choices).
    void setSuppressNextAnnounce(bool suppress) { suppressAnnounce_ = suppress; }
    bool suppressNextAnnounce() const { return suppressAnnounce_; }
    // A player or the operator chose map or playlist since the automatic
    // playlist last applied an entry.
    bool manualChangePending() const { return manualChangePending_; }
    void setManualChangePending(bool pending) { manualChangePending_ = pending; }

    // Map-start handling; true when the forced map was reached at it.
    bool handleMapStart(const QString& mapName);

    void settingsApplied() override;
    void started() override;
    void shuttingDown() override;

Q_SIGNALS:
    void changed();

private:
    void force(int row, const Requester& requester);
    void setDefaultRotation(const Requester& requester);
    void displayNextMap(const Requester& requester);

    CommandQueue& queue_;
    ActivityLog& log_;
    const SlotTable& slots_;
    const Config& config_;
    SettingsFile& settings_;
    std::unique_ptr<Timer> resetTimer_;
    QString nextMap_ = QStringLiteral("Default");
    QString defaultExclusions_;
    bool suppressAnnounce_ = false;
    bool manualChangePending_ = false;
};

} // namespace zentravo
