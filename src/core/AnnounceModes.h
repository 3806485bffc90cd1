#pragma once

#include <QString>
#include <QStringList>

#include <array>

namespace zentravo {

// The kinds of message whose announcement the operator chooses, in the
// order their values are stored under "PM Settings".
enum class AnnounceKind {
    Welcome,
    Rules,
    LanguageWarn,
    LanguageKick,
    WeaponWarn,
    WeaponKick,
    AdminCheck,
    SecondChanceWarn,
    SecondChanceKick,
    SetGroup,
    Rank,
    TopPlayers,
};

// How one message is announced: said to everybody, told to the player
// concerned, or (kick announcements only) not announced at all.
enum class Announcement { Public, Private, Silent };

// One choice per kind of message: "0" says it publicly, any other value
// takes the second option (private, or silent for the three kick kinds).
class AnnounceModes {
public:
    static constexpr int Count = 12;

    // Every kind public.
    AnnounceModes() = default;
    // The stored values in kind order; a missing or blank value reads as "0",
    // values beyond the twelfth are ignored.
    static AnnounceModes fromValues(const QStringList& values);
    static QString settingsKey() { return QStringLiteral("PM Settings"); }
    // Kicks whose second option is to say nothing.
    static bool isKick(AnnounceKind kind);

    Announcement of(AnnounceKind kind) const;
    bool usesSecondOption(AnnounceKind kind) const { return second_[index(kind)]; }
    void setSecondOption(AnnounceKind kind, bool second) { second_[index(kind)] = second; }

    // Always twelve "0"/"1" values: the stored text and its list.
    QStringList values() const;
    QString valueText() const { return values().join(u';'); }

    friend bool operator==(const AnnounceModes&, const AnnounceModes&) = default;

private:
    static std::size_t index(AnnounceKind kind) { return static_cast<std::size_t>(kind); }

    std::array<bool, Count> second_{};
};

} // namespace zentravo
