/*
 * Reads and writes the twelve "PM Settings" flags, one per AnnounceKind in enum order, and maps
 * each flag to how that message is announced.
 */
#include "core/AnnounceModes.h"

namespace zentravo {

AnnounceModes AnnounceModes::fromValues(const QStringList& values)
{
    AnnounceModes modes;
    for (int i = 0; i < Count && i < values.size(); ++i) {
        const QString value = values.at(i).trimmed();
        // A blank value is a missing one: read as public, like a short list.
        modes.second_[static_cast<std::size_t>(i)] = !value.isEmpty() && value != u'0';
    }
    return modes;
}

bool AnnounceModes::isKick(AnnounceKind kind)
{
    return kind == AnnounceKind::LanguageKick || kind == AnnounceKind::WeaponKick
        || kind == AnnounceKind::SecondChanceKick;
}

Announcement AnnounceModes::of(AnnounceKind kind) const
{
    if (!usesSecondOption(kind))
        return Announcement::Public;
    // The second option silences the three kick kinds and makes every other kind private.
    return isKick(kind) ? Announcement::Silent : Announcement::Private;
}

QStringList AnnounceModes::values() const
{
    QStringList out;
    out.reserve(Count);
    // Always writes "1", so any non-zero stored value comes back as "1" after a round trip.
    for (bool second : second_)
        out << (second ? QStringLiteral("1") : QStringLiteral("0"));
    return out;
}

} // namespace zentravo
