/*
 * Mirrors NextMap's default map exclusions and Playlists' Team Tactical exclusions as on/off flags
 * for an editor page, and writes edits back. Map flags are indexed by table row minus one, for
 * rows 1..MapCount. A map edit stores the exclusion codes at once through NextMap, but the server
 * line waits for the settle timer. refresh rebuilds both flag sets from what the stores hold on
 * each changed signal. saving_ holds off the refreshes those stores trigger until the saver calls
 * refresh itself.
 */
#include "maps/RotationEditor.h"

#include "core/Clock.h"
#include "maps/MapTable.h"
#include "maps/NextMap.h"
#include "maps/Playlists.h"

#include <QStringList>

namespace zentravo {

// All flags start on; refresh then clears those the stores exclude.
RotationEditor::RotationEditor(NextMap& nextMap, Playlists& playlists, Clock& clock, QObject* parent)
    : QObject(parent), nextMap_(nextMap), playlists_(playlists),
      inRotation_(MapCount, true), tacticalAllowed_(Playlists::TacticalTypeCount, true)
{
    settle_ = clock.createTimer(SettleMs, true, [this] { settled(); });
    connect(&nextMap_, &NextMap::changed, this, &RotationEditor::refresh);
    connect(&playlists_, &Playlists::changed, this, &RotationEditor::refresh);
    refresh();
}

RotationEditor::~RotationEditor() = default;

bool RotationEditor::inRotation(int row) const
{
    // Rows outside 1..MapCount, row 0 included, read as not in rotation.
    return inRotation_.value(row - 1, false);
}

void RotationEditor::setInRotation(int row, bool on)
{
    // An unchanged flag neither saves nor starts the settle timer.
    if (row < 1 || row > MapCount || inRotation_[row - 1] == on)
        return;
    inRotation_[row - 1] = on;
    saveRotation();
}

void RotationEditor::setAllInRotation(bool on)
{
    // Nothing is stored when every flag already has the requested value.
    if (!inRotation_.contains(!on))
        return;
    inRotation_.fill(on);
    saveRotation();
}

void RotationEditor::saveRotation()
{
    saved_ = false;
    // A burst of changes sends one line, carrying the state after all of them.
    if (!settle_->isActive())
        settle_->start();
    QStringList codes;
    for (int row = 1; row <= MapCount; ++row) {
        if (!inRotation_[row - 1])
            codes << MapTable::row(row).code;
    }
    saving_ = true;
    nextMap_.saveDefaultExclusions(codes.join(u' '));
    saving_ = false;
    refresh(); // what was stored, should the store have dropped anything
}

void RotationEditor::settled()
{
    saved_ = true;
    // Sends the exclusions NextMap holds now, that is the latest stored set.
    nextMap_.sendDefaultExclusions();
    Q_EMIT changed();
}

bool RotationEditor::tacticalAllowed(int index) const
{
    return tacticalAllowed_.value(index, false);
}

// The Team Tactical line is not sent through the settle timer; it follows Playlists' own tactical
// tick.
void RotationEditor::setTacticalAllowed(int index, bool on)
{
    if (index < 0 || index >= tacticalAllowed_.size() || tacticalAllowed_[index] == on)
        return;
    tacticalAllowed_[index] = on;
    QStringList codes;
    for (int i = 0; i < tacticalAllowed_.size(); ++i) {
        if (!tacticalAllowed_[i])
            codes << Playlists::tacticalCode(i);
    }
    saving_ = true;
    playlists_.saveTacticalExclusions(codes.join(u' '));
    saving_ = false;
    refresh();
}

void RotationEditor::refresh()
{
    if (saving_)
        return; // the saver refreshes once the store is done
    inRotation_.fill(true);
    // Empty tokens are no map: an empty value keeps every map in rotation.
    const QStringList excluded = nextMap_.defaultExclusions().split(u' ', Qt::SkipEmptyParts);
    for (const QString& code : excluded) {
        // Codes MapTable does not know (row 0 or below) are skipped.
        const int row = MapTable::mapId(code);
        if (row > 0)
            inRotation_[row - 1] = false;
    }
    tacticalAllowed_.fill(true);
    const QStringList tactical = playlists_.tacticalExclusions().split(u' ', Qt::SkipEmptyParts);
    for (int i = 0; i < tacticalAllowed_.size(); ++i) {
        if (tactical.contains(Playlists::tacticalCode(i)))
            tacticalAllowed_[i] = false;
    }
    Q_EMIT changed();
}

} // namespace zentravo
