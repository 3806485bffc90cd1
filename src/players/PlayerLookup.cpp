#include "players/PlayerLookup.h"

#include "core/NumberText.h"
#include "link/Reasons.h"
#include "players/SlotTable.h"

#include <QStringList>

#include <algorithm>

namespace zentravo {

namespace {

const QString DemoClient = QStringLiteral("democlient");

using Outcome = PlayerLookupResult::Outcome;

PlayerLookupResult outcomeOnly(Outcome outcome)
{
    PlayerLookupResult result;
    result.outcome = outcome;
    return result;
}

} // namespace

int PlayerLookup::lastSlot() const
{
    return std::clamp(slots_.maxClients(), 0, SlotTable::Slots - 1);
}

bool PlayerLookup::isTarget(int slot) const
{
    const QString& name = slots_[slot].Name;
    return !name.isEmpty() && name != DemoClient;
}

PlayerLookupResult PlayerLookup::find(const QString& speakerSlot, const QString& text) const
{
    const auto speaker = toInt16(speakerSlot);
    if (speakerSlot.trimmed().isEmpty() || !speaker || !SlotTable::isSlot(*speaker))
        return outcomeOnly(Outcome::Refused);

    const QString trimmed = text.trimmed();
    if (slots_.OnlinePlayerCount == 0)
        return outcomeOnly(Outcome::NobodyOnline);

    const QString word = trimmed.section(u' ', 0, 0);
    // An empty piece would be part of every name: it names nobody.
    if (word.isEmpty())
        return outcomeOnly(Outcome::NotFound);

    if (word.size() < 3) {
        if (const auto number = toInt16(word)) {
            if (!SlotTable::isSlot(*number))
                return outcomeOnly(Outcome::Refused);
            // Slot 0 stands for nobody; a free slot or the democlient is no target.
            if (*number == 0 || !isTarget(*number))
                return outcomeOnly(Outcome::NotFound);
            const PlayerSlot& slot = slots_[*number];
            return {Outcome::Found, *number, slot.Guid, slot.Name, slot.Name, trimmed.mid(word.size() + 1), {}};
        }
    }

    QList<int> matches;
    for (int i = 1; i <= lastSlot(); ++i) {
        const QString& name = slots_[i].Name;
        if (isTarget(i) && name.size() > 2 && name.contains(word, Qt::CaseInsensitive))
            matches.append(i);
    }
    if (matches.isEmpty())
        return outcomeOnly(Outcome::NotFound);
    if (matches.size() > 1) {
        QStringList listed;
        for (int i : matches)
            listed << slots_[i].Name.toUpper() + u'[' + QString::number(i) + u']';
        PlayerLookupResult result = outcomeOnly(Outcome::Ambiguous);
        result.reply = QStringLiteral("^1Multiple users found: ^2") + listed.join(QStringLiteral(", "));
        return result;
    }

    const int i = matches.first();
    const PlayerSlot& slot = slots_[i];
    const QString key = slot.Name.toUpper();
    const QString rest = trimmed.contains(u' ') ? restAfterName(trimmed, key) : QString();
    return {Outcome::Found, i, slot.Guid, key, slot.Name, rest, {}};
}

// Drops the typed words that are pieces of the name's words, in order, and
// gives back the rest with the letters as the speaker typed them.
QString PlayerLookup::restAfterName(const QString& text, const QString& key) const
{
    QString rest = text;
    for (const QString& nameWord : key.split(u' ')) {
        if (rest.isEmpty())
            break;
        const QString typed = rest.trimmed().section(u' ', 0, 0);
        if (!nameWord.contains(typed, Qt::CaseInsensitive))
            continue;
        rest = rest.toUpper();
        const qsizetype at = rest.indexOf(typed.toUpper());
        if (at >= 0)
            rest.remove(at, typed.size());
    }
    return reasons_.expand(text.right(rest.trimmed().size()));
}

std::optional<PlayerRef> PlayerLookup::findExact(const QString& name) const
{
    const QString wanted = name.trimmed().toUpper();
    if (wanted.isEmpty())
        return std::nullopt;
    for (int i = 0; i <= lastSlot(); ++i) {
        if (isTarget(i) && slots_[i].Name.toUpper() == wanted)
            return PlayerRef{i, slots_[i].Guid};
    }
    return std::nullopt;
}

QString PlayerLookup::guidOf(const QString& name) const
{
    const auto player = findExact(name);
    return player ? player->guid : QStringLiteral("0");
}

QString PlayerLookup::slotOf(const QString& name) const
{
    const auto player = findExact(name);
    return player ? QString::number(player->slot) : QStringLiteral("0");
}

} // namespace zentravo
