#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>
#include <bitset>

namespace zentravo {

// The weapons, attachments, killstreaks and equipment the operator can
// forbid: 87 items in the order of their flags in the "Weapons" value and of
// the ten lists of the Restrictions page.
namespace restricted {

constexpr int ItemCount = 87;
constexpr int CategoryCount = 10;
// Item 75 forbids the Second Chance perk; the damage rule tests it, the
// weapon test never does.
constexpr int SecondChanceItem = 75;

using Flags = std::bitset<ItemCount>;

struct Item {
    QLatin1StringView caption;      // as the page lists it
    QLatin1StringView reportedName; // as warnings, kicks and the server log name it ("" for item 75)
    // The weapon field holds one of these (case-sensitive); none for item 75.
    std::array<QLatin1StringView, 2> codes;
    // When set, the means of death must equal one of these exactly.
    std::array<QLatin1StringView, 2> means;
};

struct Category {
    const char* caption;
    int first; // first item of its list
    int count;
};

const Item& item(int index);
const Category& category(int index);
// The category whose list holds the item.
int categoryOf(int item);

// Whether the item's code test holds for a kill or damage line's weapon and
// means-of-death fields. Item 75 never matches.
bool matches(int item, QStringView weapon, QStringView meansOfDeath);

// The reported name of the last forbidden item that matches (an attachment
// wins over its weapon, a killstreak or equipment over both); "" when none.
QString restrictedItemName(const Flags& forbidden, QStringView weapon, QStringView meansOfDeath);

// The stored "Weapons" value read as flags: "1" forbids, anything else
// allows, and items the value does not reach are allowed.
Flags flagsOf(const QStringList& values);
// All 87 flags as stored: "1" or "0" joined by ";".
QString valueOf(const Flags& flags);

} // namespace restricted

} // namespace zentravo
