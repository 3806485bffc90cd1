#include "enforcement/SecondChance.h"

#include "core/AnnounceModes.h"
#include "core/Config.h"
#include "core/NumberText.h"
#include "core/RunState.h"
#include "core/SubsystemContext.h"
#include "link/CommandQueue.h"
#include "link/RconText.h"
#include "logs/ActivityLog.h"
#include "players/SlotTable.h"

#include <QLocale>

#include <charconv>
#include <cmath>
#include <limits>

namespace zentravo {

namespace {

const QString NotAllowed = QStringLiteral("Second Chance is not allowed!");

// A number as the program reads numbers (digits, a leading sign, one decimal
// point), kept as it stands so that a difference can be rounded as a whole.
std::optional<double> decimalOf(QStringView text)
{
    const QStringView trimmed = text.trimmed();
    bool digits = false;
    bool point = false;
    for (qsizetype i = 0; i < trimmed.size(); ++i) {
        const QChar c = trimmed[i];
        if (c.unicode() >= u'0' && c.unicode() <= u'9')
            digits = true;
        else if (c == u'.' && !point)
            point = true;
        else if (!((c == u'-' || c == u'+') && i == 0))
            return std::nullopt;
    }
    if (!digits)
        return std::nullopt;
    // Every damage line passes here: a locale-aware conversion was a tenth of
    // the whole line's cost. The text is plain ASCII by now.
    char ascii[64];
    QStringView number = trimmed.startsWith(u'+') ? trimmed.mid(1) : trimmed;
    if (number.size() >= qsizetype(sizeof ascii)) {
        bool ok = false;
        const double value = QLocale::c().toDouble(trimmed, &ok);
        return ok && std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
    }
    for (qsizetype i = 0; i < number.size(); ++i)
        ascii[i] = char(number[i].unicode());
    double value = 0;
    const auto [end, error] = std::from_chars(ascii, ascii + number.size(), value);
    if (error != std::errc() || end != ascii + number.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// Rounded like the program's number conversion (halves to the even
// neighbour), then held within 32 bits and at most `ceiling`.
int clampedHealth(double value, int ceiling)
{
    const double rounded = std::nearbyint(value);
    if (rounded >= ceiling)
        return ceiling;
    if (rounded <= std::numeric_limits<qint32>::min())
        return std::numeric_limits<qint32>::min();
    return static_cast<int>(rounded);
}

// The line's stamp (its first word) with every ":" removed.
QString stampOf(const QString& line)
{
    QStringView first = QStringView(line).trimmed();
    if (const qsizetype space = first.indexOf(u' '); space >= 0)
        first = first.first(space);
    QString stamp;
    stamp.reserve(first.size());
    for (const QChar c : first) {
        if (c != u':')
            stamp.append(c);
    }
    return stamp;
}

} // namespace

SecondChance::SecondChance(SubsystemContext& context)
    : config_(context.config), state_(context.state), slots_(context.slots), queue_(context.queue), log_(context.log)
{
}

int SecondChance::maxHealthFor(int playlist)
{
    return (playlist >= 9 && playlist <= 16) || playlist == 30 ? 30 : 100;
}

bool SecondChance::ruleOn() const
{
    // "0" allows Second Chance; a list too short to hold the entry forbids nothing.
    return config_.WeaponFlags.size() > RestrictedItem && config_.WeaponFlags.at(RestrictedItem) != u"0";
}

std::optional<int> SecondChance::victimSlot(const CombatEvent& event) const
{
    const std::optional<int> slot = toInt16(event.victim.slotText);
    if (!slot || !WeaponWarnings::isSlot(*slot) || event.victim.guid.isEmpty())
        return std::nullopt;
    // The log runs behind the status poll: a line about a player who has
    // left must not be held against whoever sits in his slot now.
    if (slots_[*slot].Guid != event.victim.guid)
        return std::nullopt;
    return slot;
}

void SecondChance::setMaxHealth(int playlist)
{
    maxHealth_ = maxHealthFor(playlist);
    playlistKnown_ = true;
}

void SecondChance::learnPlaylist()
{
    if (!playlistKnown_ && state_.CurrentPlaylist != 0)
        setMaxHealth(state_.CurrentPlaylist);
}

void SecondChance::clearHealth()
{
    for (Health& h : health_)
        h = {maxHealth_, false, {}};
}

void SecondChance::batchStarted()
{
    learnPlaylist();
    warnings_.startBatch();
}

void SecondChance::mapStarted(const MapStart& start)
{
    setMaxHealth(start.playlist);
}

void SecondChance::batchFinished(bool)
{
    // Health is followed within one batch only.
    clearHealth();
}

void SecondChance::playerArrived(const StatusLine& line, bool)
{
    warnings_.playerArrived(line.slot);
    if (WeaponWarnings::isSlot(line.slot))
        health_[line.slot] = {maxHealth_, false, {}};
}

void SecondChance::killReported(const CombatEvent& kill)
{
    if (!ruleOn())
        return;
    if (const auto k = victimSlot(kill)) {
        health_[*k].downed = false;
        health_[*k].health = maxHealth_;
    }
}

void SecondChance::damageReported(const CombatEvent& damage)
{
    learnPlaylist();
    if (state_.CurrentPlaylist == 0 || !ruleOn() || !state_.LogLive || damage.victim.name.isEmpty()
        || damage.victim.slotText == u"-1")
        return;
    const std::optional<int> k = victimSlot(damage);
    if (!k)
        return;
    Health& h = health_[*k];

    // A pause of five seconds or more since his last damage: he has healed.
    const QString stamp = stampOf(damage.line);
    std::optional<double> gap;
    if (h.lastDamageTime.isEmpty()) {
        gap = 6;
    } else {
        const auto now = decimalOf(stamp);
        const auto last = decimalOf(h.lastDamageTime);
        if (now && last)
            gap = std::nearbyint(*now - *last);
    }
    if (gap) {
        h.lastDamageTime = stamp;
        if (*gap >= 5)
            h.health = maxHealth_;
    }

    const std::optional<double> hit = decimalOf(damage.damage);
    if (!hit)
        return;
    h.health = clampedHealth(static_cast<double>(h.health) - *hit, maxHealth_);
    if (h.health >= 0 || h.downed)
        return;
    // Down but alive: the perk.
    h.downed = true;
    h.health = maxHealth_;
    warnOrKick(damage, *k);
}

void SecondChance::warnOrKick(const CombatEvent& damage, int k)
{
    // Once per batch, and never for a team mate's damage.
    if (warnings_.warnedInBatch(k) || damage.attacker.team == damage.victim.team)
        return;
    const PlayerRef victim{k, damage.victim.guid.toString()};
    const QString name = damage.victim.name.toString();
    const QString safeName = rconSafe(name);
    const AnnounceModes modes = AnnounceModes::fromValues(config_.PMSettings);
    const int limit = config_.WeaponWarns;

    if (limit != 0) {
        const int n = warnings_.addWarning(k);
        if (n <= limit) {
            warnings_.markWarnedInBatch(k);
            // One arg() call each: a "%1" in a player's name is not a placeholder.
            const QString count = QString::number(n);
            const QString told = QStringLiteral("^1Warning ^2%1, ^1Reason: ^2%2 [Warning ^1%3 ^2of %4]")
                                     .arg(safeName, NotAllowed, count, QString::number(limit));
            const QString line = modes.of(AnnounceKind::SecondChanceWarn) == Announcement::Public
                ? QStringLiteral("say ") + told
                : QStringLiteral("tell %1 ^2PM: %2").arg(QString::number(k), told);
            queue_.enqueueGuarded(QueuedCommand{QueuedCommand::Kind::Message, line, victim, Requester::program()});
            log_.report(Severity::Info, QStringLiteral("Warning %1 [Slot %2] for Second Chance - [Warning %3 of %4]")
                                            .arg(name, QString::number(k), count, QString::number(limit)));
            return;
        }
    }

    // Both overtake the waiting messages, the announcement first: said while
    // he is still in the slot, it is not dropped by a poll after the kick.
    queue_.enqueueGuarded(QueuedCommand{QueuedCommand::Kind::Removal,
                                        QStringLiteral("clientkick %1 %2\"").arg(QString::number(k), NotAllowed), victim,
                                        Requester::program()});
    if (modes.of(AnnounceKind::SecondChanceKick) == Announcement::Public)
        queue_.prepend(QueuedCommand{QueuedCommand::Kind::Message,
                                     QStringLiteral("say ^1Auto Kicking player: ^2%1 ^1Reason: ^2%2").arg(safeName, NotAllowed),
                                     victim, Requester::program()});
    log_.report(Severity::Info, QStringLiteral("Autokicking %1 [Slot %2] for Second Chance").arg(name, QString::number(k)));
    warnings_.resetCount(k);
}

} // namespace zentravo
