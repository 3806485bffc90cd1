#pragma once

#include "core/LogListener.h"
#include "core/PollListener.h"
#include "core/Subsystem.h"
#include "enforcement/BadWordList.h"

#include <QString>

#include <array>

namespace zentravo {

class ActivityLog;
class CommandQueue;
class GroupAssignment;
class SlotTable;
struct Config;
struct SubsystemContext;

// The language filter: every live chat line (commands included) is compared
// with the operator's bad-word list. An ordinary word earns a warning, and
// the warning beyond "Lang Warn" a kick; words marked "k|", "t|" or "b|"
// kick, temporarily ban or ban at once. Warnings are counted per slot and a
// player is examined at most once per log batch after he was dealt with.
class LanguageFilter final : public Subsystem, public LogListener, public PollListener {
public:
    // Slots the filter counts warnings for; the democlient's slot 0 never speaks.
    static constexpr int FirstSlot = 1;
    static constexpr int LastSlot = 30;

    using Action = BadWordList::Action;

    LanguageFilter(SubsystemContext& context, GroupAssignment& assignment);

    int warnings(int slot) const { return isSlot(slot) ? slots_[slot].warnings : 0; }
    const BadWordList& words() const { return words_; }

    void settingsApplied() override;
    void batchStarted() override;
    void chatReceived(const ChatMessage& chat) override;
    void playerArrived(const StatusLine& line, bool firstVisit) override;

private:
    struct SlotState {
        int warnings = 0;
        bool dealtWithInBatch = false;
    };

    static bool isSlot(int slot) { return slot >= FirstSlot && slot <= LastSlot; }
    // A command line is left alone while anybody is counted online: it may
    // merely name a player whose name holds a bad word.
    bool exemptCommand(const ChatMessage& chat) const;
    void warn(const ChatMessage& chat, int slot, const QString& token);
    void punish(const ChatMessage& chat, int slot, Action action, const QString& token);

    const Config& config_;
    const SlotTable& table_;
    CommandQueue& queue_;
    ActivityLog& log_;
    GroupAssignment& assignment_;
    BadWordList words_;
    std::array<SlotState, LastSlot + 1> slots_{};
};

} // namespace zentravo
