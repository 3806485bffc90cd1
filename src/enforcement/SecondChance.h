#pragma once

#include "core/LogListener.h"
#include "core/PollListener.h"
#include "core/Subsystem.h"
#include "enforcement/WeaponWarnings.h"

#include <QString>

#include <array>
#include <optional>

namespace zentravo {

class ActivityLog;
class CommandQueue;
class SlotTable;
struct Config;
struct RunState;
struct SubsystemContext;

// The Second Chance rule: a player who survives damage that should have
// killed him (the perk that lets a downed player fight on) is warned and,
// once the weapon warnings are used up, kicked. His health is followed from
// the damage lines of one log batch; a kill, a pause of five seconds or the
// end of the batch starts it afresh. Switched on by the "Second Chance" entry
// of the restricted items; warnings shared with the weapon rule.
class SecondChance final : public Subsystem, public LogListener, public PollListener {
public:
    // The entry of the restricted items that forbids Second Chance.
    static constexpr int RestrictedItem = 75;
    // Health before any playlist is known.
    static constexpr int StartingHealth = 500;

    explicit SecondChance(SubsystemContext& context);

    // The health a player starts with on a playlist: hardcore lists 30, others 100.
    static int maxHealthFor(int playlist);
    int maxHealth() const { return maxHealth_; }
    // The warning counts this rule shares with the weapon rule.
    WeaponWarnings& warnings() { return warnings_; }

    void batchStarted() override;
    void killReported(const CombatEvent& kill) override;
    void damageReported(const CombatEvent& damage) override;
    void mapStarted(const MapStart& start) override;
    void batchFinished(bool wasHistory) override;
    void playerArrived(const StatusLine& line, bool firstVisit) override;

private:
    struct Health {
        int health = StartingHealth;
        bool downed = false;
        QString lastDamageTime; // the stamp of his last damage line, ":" removed
    };

    bool ruleOn() const;
    // The victim's slot when it is 0..30 and the slot table holds the GUID
    // the line names; a line about someone else acts on nothing.
    std::optional<int> victimSlot(const CombatEvent& event) const;
    void setMaxHealth(int playlist);
    // The playlist learnt from the server before any map start sets MaxHealth once.
    void learnPlaylist();
    void clearHealth();
    void warnOrKick(const CombatEvent& damage, int slot);

    const Config& config_;
    const RunState& state_;
    const SlotTable& slots_;
    CommandQueue& queue_;
    ActivityLog& log_;
    int maxHealth_ = StartingHealth;
    bool playlistKnown_ = false;
    std::array<Health, WeaponWarnings::Slots> health_{};
    WeaponWarnings warnings_;
};

} // namespace zentravo
