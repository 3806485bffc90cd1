/*
 * Holds the fixed table of restrictable items, grouped into categories by index ranges, and
 * matches a kill's weapon code and means of death against the items the operator forbade. An item
 * matches when any of its non-empty codes occurs inside the weapon code and, if it lists means,
 * the means of death equals one of them exactly. The forbidden set is a Flags bitset indexed like
 * the table; flagsOf and valueOf convert it from and to the stored "0"/"1" text.
 * restrictedItemName scans the table backwards and reports the first forbidden item that matches.
 */
#include "enforcement/RestrictedItems.h"

#include <string_view>

namespace zentravo::restricted {

namespace {

using L1 = QLatin1StringView;

// The item table in its stored order.

#define Z_ONE(c) {L1(c), L1()}
// An empty pair accepts any means of death when it stands in the means column. In the codes column
// it matches nothing, because empty codes are skipped, so an item with no codes, such as Second
// Chance, is never reported.
#define Z_ANY {L1(), L1()}

// A row's position is its flag bit and decides which category range it falls in, so moving or
// inserting rows changes what stored flags mean. Order also picks the report. For an example
// weapon code "ak47_gl_mp" with Ak47 (16) and Nade Launcher (43) both forbidden, the backward scan
// meets 43 first and reports "Grenade Launcher".
const std::array<Item, ItemCount> Items = {{
    // Submachine Guns
    {L1("MPK"), L1("MP5k"), Z_ONE("mp5k"), Z_ANY},
    {L1("Skorpion"), L1("Skorpion"), Z_ONE("skorpion"), Z_ANY},
    {L1("MAC11"), L1("MAC11"), Z_ONE("mac11"), Z_ANY},
    {L1("Ak74u"), L1("Ak74u"), Z_ONE("ak74u"), Z_ANY},
    {L1("Uzi"), L1("Uzi"), Z_ONE("uzi"), Z_ANY},
    {L1("PM63"), L1("PM63"), Z_ONE("pm63"), Z_ANY},
    {L1("MPL"), L1("MPL"), Z_ONE("mpl"), Z_ANY},
    {L1("Spectre"), L1("Spectre"), Z_ONE("spectre"), Z_ANY},
    {L1("Kiparis"), L1("Kiparis"), Z_ONE("kiparis"), Z_ANY},
    // Assault Rifles
    {L1("M16"), L1("M16"), Z_ONE("m16"), Z_ANY},
    {L1("Enfield"), L1("Enfield"), Z_ONE("enfield"), Z_ANY},
    {L1("M14"), L1("M14"), Z_ONE("m14"), Z_ANY},
    {L1("Famas"), L1("Famas"), Z_ONE("famas"), Z_ANY},
    {L1("Galil"), L1("Galil"), Z_ONE("galil"), Z_ANY},
    {L1("AUG"), L1("AUG"), Z_ONE("aug"), Z_ANY},
    {L1("FAL"), L1("FN-FAL"), Z_ONE("fnfal"), Z_ANY},
    {L1("Ak47"), L1("Ak47"), Z_ONE("ak47"), Z_ANY},
    {L1("Commando"), L1("Commando"), Z_ONE("commando"), Z_ANY},
    {L1("G11"), L1("G11"), Z_ONE("g11"), Z_ANY},
    // Shotguns
    {L1("Olympia"), L1("Olympia"), Z_ONE("rottweil72"), Z_ANY},
    {L1("Stakeout"), L1("Stakeout"), Z_ONE("ithaca"), Z_ANY},
    {L1("Spas-12"), L1("Spas"), Z_ONE("spas"), Z_ANY},
    {L1("HS10"), L1("HS10"), Z_ONE("hs10"), Z_ANY},
    // LMGs
    {L1("HK21"), L1("Hk21"), Z_ONE("hk21"), Z_ANY},
    {L1("RPK"), L1("RPK"), Z_ONE("rpk"), Z_ANY},
    {L1("M60"), L1("M60"), Z_ONE("m60"), Z_ANY},
    {L1("Stoner"), L1("Stoner"), Z_ONE("stoner63"), Z_ANY},
    // Sniper Rifles
    {L1("Dragunov"), L1("Dragunov"), Z_ONE("dragunov"), Z_ANY},
    {L1("WA2000"), L1("WA2000"), Z_ONE("wa2000"), Z_ANY},
    {L1("L96A1"), L1("L96A1"), Z_ONE("l96a1"), Z_ANY},
    {L1("PSG1"), L1("PSG1"), Z_ONE("psg1"), Z_ANY},
    // Pistols
    {L1("ASP"), L1("ASP"), Z_ONE("asp"), Z_ANY},
    {L1("M1911"), L1("M1911"), Z_ONE("m1911"), Z_ANY},
    {L1("Makarov"), L1("Makarov"), Z_ONE("makarov"), Z_ANY},
    {L1("Python"), L1("Python"), Z_ONE("python"), Z_ANY},
    {L1("CZ75"), L1("CZ75"), Z_ONE("cz75"), Z_ANY},
    // Launchers and Specials
    {L1("M72 LAW"), L1("LAW"), Z_ONE("law"), Z_ANY},
    {L1("RPG"), L1("RPG"), Z_ONE("rpg"), Z_ANY},
    {L1("Strela-3"), L1("Strela"), Z_ONE("strela"), Z_ANY},
    {L1("China Lake"), L1("China Lake"), Z_ONE("china"), Z_ANY},
    {L1("Ballistic Knife Melee"), L1("Ballistic Knife (Melee)"), Z_ONE("knife_ballistic"), Z_ONE("MOD_MELEE")},
    {L1("Ballistic Knife Shoot"), L1("Ballistic Knife (Projectile)"), Z_ONE("knife_ballistic"),
     {L1("MOD_PISTOL_BULLET"), L1("MOD_HEAD_SHOT")}},
    {L1("Crossbow"), L1("Crossbow"), {L1("crossbow"), L1("explosive_bolt_mp")}, Z_ANY},
    // Attachments
    {L1("Nade Launcher"), L1("Grenade Launcher"), Z_ONE("gl_"), Z_ANY},
    {L1("Nade Launcher D/K"), L1("Grenade Launcher"), Z_ONE("gl_"), {L1("MOD_IMPACT"), L1("MOD_GRENADE_SPLASH")}},
    {L1("Masterkey"), L1("Masterkey"), Z_ONE("mk_"), Z_ANY},
    {L1("Flamethrower"), L1("Flamethrower"), Z_ONE("ft_"), Z_ANY},
    {L1("Dual Wield"), L1("Dual Wield"), Z_ONE("dw_"), Z_ANY},
    {L1("Extended Mags"), L1("Extended Mags"), Z_ONE("_extclip"), Z_ANY},
    {L1("Dual Mags"), L1("Dual Mags"), Z_ONE("_dualclip"), Z_ANY},
    {L1("Silencer"), L1("Silencer"), Z_ONE("_silencer"), Z_ANY},
    {L1("Red Dot Sight"), L1("Red Dot Sight"), Z_ONE("_elbit"), Z_ANY},
    {L1("ACOG Sight"), L1("ACOG Scope"), Z_ONE("_acog"), Z_ANY},
    {L1("Reflex Sight"), L1("Reflex Sight"), Z_ONE("_reflex"), Z_ANY},
    {L1("Low Power Scope"), L1("Low Power Scope"), Z_ONE("_lps"), Z_ANY},
    {L1("Variable Zoom"), L1("Variable Zoom"), Z_ONE("_vzoom"), Z_ANY},
    {L1("Full Auto Pistol"), L1("Full Auto Pistols"), Z_ONE("_auto"), Z_ANY},
    {L1("Speed Reloader"), L1("Speed Reloader"), Z_ONE("_speed"), Z_ANY},
    {L1("Snub Nose"), L1("Snub Nose"), Z_ONE("_snub"), Z_ANY},
    {L1("Grip"), L1("Grip"), Z_ONE("_grip"), Z_ANY},
    {L1("Up. Iron Sight"), L1("Upgraded Iron Sights"), Z_ONE("_upgradesight"), Z_ANY},
    {L1("IR Scope"), L1("IR Scope"), Z_ONE("_ir"), Z_ANY},
    {L1("Rapid Fire"), L1("Rapid Fire"), Z_ONE("_rf"), Z_ANY},
    // Killstreaks
    {L1("RCXD"), L1("RCXD"), Z_ONE("rcbomb"), Z_ANY},
    {L1("Napalm Strike"), L1("Napalm Strike"), Z_ONE("napalm_"), Z_ANY},
    {L1("Sentry Gun"), L1("Sentry Gun"), Z_ONE("auto_gun"), Z_ANY},
    {L1("Mortar Team"), L1("Mortar Team"), Z_ONE("mortar_"), Z_ANY},
    {L1("Attack Helicopter"), L1("Attack Helicopter"), Z_ONE("cobra_"), Z_ANY},
    {L1("Valkyrie Rockets"), L1("Valkyrie Rockets"), Z_ONE("m220_tow_mp"), Z_ANY},
    {L1("Rolling Thunder"), L1("Rolling Thunder"), Z_ONE("airstrike_mp"), Z_ANY},
    {L1("Chopper Gunner"), L1("Chopper Gunner"), Z_ONE("huey_"), Z_ANY},
    {L1("Gunship"), L1("Gunship"), Z_ONE("hind_"), Z_ANY},
    {L1("Attack Dogs"), L1("Attack Dogs"), Z_ONE("dog_"), Z_ANY},
    {L1("Grim Reaper"), L1("Grim Reaper"), Z_ONE("m202_flash"), Z_ANY},
    {L1("Death Machine"), L1("Death Machine"), Z_ONE("minigun"), Z_ANY},
    // Equipment and Other
    {L1("Second Chance"), L1(""), Z_ANY, Z_ANY},
    {L1("Knife"), L1("Knife"), Z_ONE("knife_mp"), Z_ANY},
    {L1("Nade"), L1("Frag Grenade"), Z_ONE("frag_grenade"), Z_ANY},
    {L1("Semtex"), L1("Semtex"), Z_ONE("sticky_"), Z_ANY},
    {L1("Tomahawk"), L1("Tomahawk"), Z_ONE("hatchet_"), Z_ANY},
    {L1("Smoke"), L1("Willy Pete"), Z_ONE("willy_pete"), Z_ANY},
    {L1("Flash"), L1("Flashbang"), Z_ONE("flash_grenade"), Z_ANY},
    {L1("Concussion"), L1("Concussion Grenade"), Z_ONE("concussion_"), Z_ANY},
    {L1("Nova Gas"), L1("Nova gas"), Z_ONE("tabun_gas"), Z_ANY},
    {L1("Decoy"), L1("Decoy Grenade"), Z_ONE("nightingale"), Z_ANY},
    {L1("Claymore"), L1("Claymore"), Z_ONE("claymore"), Z_ANY},
    {L1("C4"), L1("C4"), Z_ONE("satchel"), Z_ANY},
}};

#undef Z_ONE
#undef Z_ANY

// Each entry is a name, a first index and a count. The ranges run on without gaps: each first
// equals the previous first plus its count, covering indexes 0 to 86, which is the layout
// categoryOf relies on.
const std::array<Category, CategoryCount> Categories = {{
    {"Submachine Guns", 0, 9},
    {"Assault Rifles", 9, 10},
    {"Shotguns", 19, 4},
    {"LMGs", 23, 4},
    {"Sniper Rifles", 27, 4},
    {"Pistols", 31, 5},
    {"Launchers and Specials", 36, 7},
    {"Attachments", 43, 20},
    {"Killstreaks", 63, 12},
    {"Equipment and Other", 75, 12},
}};

// Weapon codes are short ASCII words: searched as bytes, they cost a few
// nanoseconds per item instead of a UTF-16 search each.
constexpr qsizetype MaxByteWeapon = 96;

// The caller must keep text.size() at or below MaxByteWeapon. This returns false at the first
// character of 0x80 or above, and the partly filled buffer is then left unused.
bool asciiInto(QStringView text, char* out)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c >= 0x80)
            return false;
        out[i] = static_cast<char>(c);
    }
    return true;
}

// Empty codes are skipped because an empty string is found inside every weapon code.
bool anyContained(const std::array<L1, 2>& codes, std::string_view weapon)
{
    for (const L1 code : codes) {
        if (!code.isEmpty() && weapon.find(std::string_view(code.data(), code.size())) != std::string_view::npos)
            return true;
    }
    return false;
}

bool anyContained(const std::array<L1, 2>& codes, QStringView weapon)
{
    for (const L1 code : codes) {
        if (!code.isEmpty() && weapon.contains(code, Qt::CaseSensitive))
            return true;
    }
    return false;
}

// An empty first entry allows any means. Otherwise the means must equal a listed one exactly,
// letter case included: Ballistic Knife Shoot accepts "MOD_HEAD_SHOT" but not "MOD_MELEE".
bool meansAllowed(const std::array<L1, 2>& means, QStringView meansOfDeath)
{
    if (means[0].isEmpty())
        return true;
    for (const L1 m : means) {
        if (!m.isEmpty() && meansOfDeath.compare(m, Qt::CaseSensitive) == 0)
            return true;
    }
    return false;
}

} // namespace

// std::array::at throws std::out_of_range for an index outside the table.
const Item& item(int index)
{
    return Items.at(index);
}

const Category& category(int index)
{
    return Categories.at(index);
}

// Returns -1 for an index that lies in no category's range.
int categoryOf(int itemIndex)
{
    for (int c = 0; c < CategoryCount; ++c) {
        if (itemIndex >= Categories[c].first && itemIndex < Categories[c].first + Categories[c].count)
            return c;
    }
    return -1;
}

// Out-of-range indexes return false instead of reading past the table.
bool matches(int index, QStringView weapon, QStringView meansOfDeath)
{
    if (index < 0 || index >= ItemCount)
        return false;
    const Item& e = Items[index];
    return anyContained(e.codes, weapon) && meansAllowed(e.means, meansOfDeath);
}

// Returns an empty string when nothing is forbidden, when the weapon code is empty, or when no
// forbidden item matches.
QString restrictedItemName(const Flags& forbidden, QStringView weapon, QStringView meansOfDeath)
{
    if (forbidden.none() || weapon.isEmpty())
        return {};
    // The last matching item wins: search from the end and stop at the first.
    char bytes[MaxByteWeapon];
    // The byte search runs only when the whole code fits the buffer and is plain ASCII. Any other
    // code takes the UTF-16 loop below, which checks the same items in the same backward order.
    if (weapon.size() <= MaxByteWeapon && asciiInto(weapon, bytes)) {
        const std::string_view code(bytes, static_cast<std::size_t>(weapon.size()));
        for (int i = ItemCount - 1; i >= 0; --i) {
            if (forbidden.test(i) && anyContained(Items[i].codes, code) && meansAllowed(Items[i].means, meansOfDeath))
                return Items[i].reportedName;
        }
        return {};
    }
    for (int i = ItemCount - 1; i >= 0; --i) {
        if (forbidden.test(i) && matches(i, weapon, meansOfDeath))
            return Items[i].reportedName;
    }
    return {};
}

// Only the first ItemCount values are read, and missing ones leave their bits clear. A value sets
// its bit only when it trims to "1", so {"1", " 0", "1 "} sets bits 0 and 2.
Flags flagsOf(const QStringList& values)
{
    Flags flags;
    const int n = std::min<int>(ItemCount, static_cast<int>(values.size()));
    for (int i = 0; i < n; ++i)
        flags.set(i, QStringView(values[i]).trimmed() == u"1");
    return flags;
}

// Produces ItemCount digits separated by ItemCount - 1 semicolons, which fits the reserved
// ItemCount * 2 characters. Splitting the result at ";" and passing it to flagsOf gives the same
// flags back.
QString valueOf(const Flags& flags)
{
    QString value;
    value.reserve(ItemCount * 2);
    for (int i = 0; i < ItemCount; ++i) {
        if (i)
            value += u';';
        value += flags.test(i) ? u'1' : u'0';
    }
    return value;
}

} // namespace zentravo::restricted
