#pragma once

#include "core/PollListener.h"
#include "core/Subsystem.h"

#include <QList>
#include <QString>

#include <array>

namespace zentravo {

class CommandQueue;
class GroupTable;
class Prompts;
class SlotTable;
struct Config;
struct SubsystemContext;

// Greets a player who arrives in a slot: the operator's template ("WM")
// filled with his name, group and the server's name, held for his slot until
// a status reply lists him with a real ping, then said or told (announcement
// "Welcome Message"). The greeting belongs to the player it was composed
// for: once his slot is not listed or holds someone else, it is dropped.
class WelcomeMessage final : public Subsystem, public PollListener {
public:
    static constexpr int Slots = 31; // 0..30
    static const QString DefaultTemplate;

    explicit WelcomeMessage(SubsystemContext& context);

    // The template filled for one player. For the default group "<group> "
    // goes, and "<return>" reads "back" for a known player, else goes too.
    static QString compose(QString text, const QString& name, const QString& group, const QString& defaultGroup,
                           const QString& serverName, bool newPlayer);

    // The greeting waiting for the slot; empty when none.
    QString held(int slot) const;
    // The switch went off: nothing waiting is sent.
    void dropHeld();
    // Says the template filled for the first listed player, so the operator
    // hears it on the server; a box when nobody is there.
    void preview(const QString& text);

    void settingsApplied() override;
    void pollStarted() override;
    void playerArrived(const StatusLine& line, bool firstVisit) override;
    void pollFinished() override;

private:
    struct Greeting {
        QString guid; // the player it was composed for
        QString text; // cleaned for the server; empty = none
    };
    struct Arrival {
        int slot;
        QString guid;
        QString name;
        QString group;
        bool isNew;
    };

    QString defaultGroupName() const;
    void send(int slot, const Greeting& greeting);

    const Config& config_;
    const SlotTable& slots_;
    const GroupTable& groups_;
    CommandQueue& queue_;
    Prompts& prompts_;
    std::array<Greeting, Slots> held_{};
    QList<Arrival> arrivals_; // of the reply being parsed
    bool switchOn_ = false;
};

} // namespace zentravo
