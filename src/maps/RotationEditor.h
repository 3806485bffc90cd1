#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <memory>

namespace zentravo {

class Clock;
class NextMap;
class Playlists;
class Timer;

// What the Playlists page's two checklists do, without the widgets. The
// default rotation: the 26 maps, checked = in rotation; a change stores the
// maps left out at once ("Default Maps") and sends the exclusion line
// SettleMs after the first change of a burst, then shows "Rotation Saved!".
// The Team Tactical sub-game types: checked = allowed, stored as "Default
// GMT" on every change. Both refresh from the stored values.
class RotationEditor final : public QObject {
    Q_OBJECT
public:
    static constexpr int SettleMs = 1800;
    static constexpr int MapCount = 26; // table rows 1..26

    RotationEditor(NextMap& nextMap, Playlists& playlists, Clock& clock, QObject* parent = nullptr);
    ~RotationEditor() override;

    // Table row 1..26.
    bool inRotation(int row) const;
    void setInRotation(int row, bool on);
    // "Check All" / "Check None".
    void setAllInRotation(bool on);
    // False from a change until its exclusion line is queued.
    bool rotationSaved() const { return saved_; }

    // Team Tactical sub-game type 0..4 (the playlists' checklist order).
    bool tacticalAllowed(int index) const;
    void setTacticalAllowed(int index, bool on);

    // Both checklists from the stored exclusions.
    void refresh();

Q_SIGNALS:
    void changed();

private:
    void saveRotation();
    void settled();

    NextMap& nextMap_;
    Playlists& playlists_;
    std::unique_ptr<Timer> settle_;
    QList<bool> inRotation_;      // index row - 1
    QList<bool> tacticalAllowed_;
    bool saved_ = true;
    bool saving_ = false;
};

} // namespace zentravo
