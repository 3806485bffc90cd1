#pragma once

#include "core/LogListener.h"
#include "core/Subsystem.h"
#include "enforcement/RestrictedItems.h"

#include <QString>

namespace zentravo {

class ActivityLog;
class CommandQueue;
class SlotTable;
class WeaponWarnings;
struct Config;
struct SubsystemContext;

// Forbidden weapons, attachments, killstreaks and equipment: the attacker of
// every kill or damage line made with a forbidden item is warned (at most
// once per log batch) and, once "Weapon Warns" warnings are used up, kicked.
// The warning counts are shared with Second Chance, whose owner starts them
// afresh for every batch and every new occupant of a slot.
class WeaponRestrictions final : public Subsystem, public LogListener {
public:
    WeaponRestrictions(SubsystemContext& context, WeaponWarnings& warnings);

    const restricted::Flags& forbidden() const { return forbidden_; }

    void settingsApplied() override;
    void killReported(const CombatEvent& kill) override { check(kill); }
    void damageReported(const CombatEvent& damage) override { check(damage); }

private:
    void check(const CombatEvent& event);
    void warnOrKick(const CombatEvent& event, int slot, const QString& item);

    const Config& config_;
    const SlotTable& slots_;
    CommandQueue& queue_;
    ActivityLog& log_;
    WeaponWarnings& warnings_;
    restricted::Flags forbidden_;
};

} // namespace zentravo
