#pragma once

#include "link/QueuedCommand.h"

#include <QString>

#include <optional>

namespace zentravo {

class Reasons;
class SlotTable;

// What a chat command's target text designated.
struct PlayerLookupResult {
    enum class Outcome {
        Found,
        NotFound,     // no such player, a free slot, or the democlient
        NobodyOnline, // no player is online at all
        Ambiguous,    // several names hold the piece: `reply` lists them
        Refused,      // the command ends without any reply
    };

    Outcome outcome = Outcome::NotFound;
    int slot = 0;
    QString guid;
    // A name match: the name upper-cased; a slot number: the name as listed.
    QString key;
    QString name;
    // The text after the player's name or slot number, in the speaker's case.
    QString rest;
    // What the lookup itself tells the speaker ("" = nothing).
    QString reply;

    bool found() const { return outcome == Outcome::Found; }
    PlayerRef player() const { return {slot, guid}; }

    friend bool operator==(const PlayerLookupResult&, const PlayerLookupResult&) = default;
};

// Finds online players the way chat commands name them: by slot number or by
// a piece of the name. Reads the slot table only, never the database.
class PlayerLookup {
public:
    // The replies a command gives when the lookup found nobody.
    static inline const QString NotFoundReply = QStringLiteral("Player not found");
    static inline const QString NobodyOnlineReply = QStringLiteral("^1Player not found");

    PlayerLookup(const SlotTable& slots, const Reasons& reasons) : slots_(slots), reasons_(reasons) {}

    // The player the start of text designates and the rest of the text.
    // speakerSlot is the chat line's slot field as written; a speaker who is
    // not in a slot 0..50 gets no lookup and no reply.
    PlayerLookupResult find(const QString& speakerSlot, const QString& text) const;

    // The occupied slot whose name equals name, letter case ignored; the
    // lowest one when several do.
    std::optional<PlayerRef> findExact(const QString& name) const;
    // The same as the texts commands compare: the GUID or slot, "0" for none.
    QString guidOf(const QString& name) const;
    QString slotOf(const QString& name) const;

private:
    // Slots 0..MaxClients, never past the table's last slot.
    int lastSlot() const;
    bool isTarget(int slot) const;
    QString restAfterName(const QString& text, const QString& key) const;

    const SlotTable& slots_;
    const Reasons& reasons_;
};

} // namespace zentravo
