/*
 * Builds random weapon codes in the game log's form and the hits made with them. randomLoadout
 * picks a gun from the guns table and appends up to two of its attachments, then the _mp suffix.
 * randomHit usually reuses that loadout, sometimes an extra or the attached launcher's grenade,
 * and from it derives means of death, hit location and damage. meansOfDeathFor matches by prefix
 * and falls back to the gun table, so it accepts bare, attached and suffixed codes alike.
 */
#include "Weapons.h"

#include <QRandomGenerator>

#include <iterator>

namespace zentravo::gamesim {

namespace {

// One gun row: the base code, the attachments that may follow it, and the means of death used when
// no earlier prefix rule in meansOfDeathFor matches.
struct Gun {
    const char* code;
    const char* attachments; // blank-separated choices
    const char* mod;
};

// Attachment choices follow what each class of gun could carry.
const Gun guns[] = {
    {"mp5k", "extclip dualclip silencer elbit acog reflex rf grip", "MOD_PISTOL_BULLET"},
    {"skorpion", "extclip dualclip silencer grip rf", "MOD_PISTOL_BULLET"},
    {"mac11", "extclip dualclip silencer elbit reflex rf grip", "MOD_PISTOL_BULLET"},
    {"ak74u", "extclip dualclip silencer elbit acog reflex rf grip gl", "MOD_PISTOL_BULLET"},
    {"uzi", "extclip dualclip silencer elbit acog reflex rf grip", "MOD_PISTOL_BULLET"},
    {"pm63", "extclip rf grip", "MOD_PISTOL_BULLET"},
    {"mpl", "dualclip silencer elbit acog reflex rf grip", "MOD_PISTOL_BULLET"},
    {"spectre", "extclip dualclip silencer elbit acog reflex rf grip", "MOD_PISTOL_BULLET"},
    {"kiparis", "extclip dualclip silencer elbit acog reflex rf grip", "MOD_PISTOL_BULLET"},
    {"m16", "extclip dualclip silencer elbit acog reflex ir gl mk ft", "MOD_RIFLE_BULLET"},
    {"enfield", "extclip dualclip silencer elbit acog reflex ir gl mk ft", "MOD_RIFLE_BULLET"},
    {"m14", "extclip silencer elbit acog reflex ir gl mk ft grip", "MOD_RIFLE_BULLET"},
    {"famas", "extclip dualclip silencer elbit acog reflex ir gl mk ft", "MOD_RIFLE_BULLET"},
    {"galil", "extclip dualclip silencer elbit acog reflex ir gl mk ft", "MOD_RIFLE_BULLET"},
    {"aug", "extclip dualclip silencer elbit acog reflex ir gl mk ft", "MOD_RIFLE_BULLET"},
    {"fnfal", "extclip dualclip silencer elbit acog reflex ir gl mk ft", "MOD_RIFLE_BULLET"},
    {"ak47", "extclip dualclip silencer elbit acog reflex ir gl mk ft", "MOD_RIFLE_BULLET"},
    {"commando", "extclip dualclip silencer elbit acog reflex ir gl mk ft", "MOD_RIFLE_BULLET"},
    {"g11", "lps vzoom", "MOD_RIFLE_BULLET"},
    {"rottweil72", "", "MOD_PISTOL_BULLET"},
    {"ithaca", "grip", "MOD_PISTOL_BULLET"},
    {"spas", "silencer", "MOD_PISTOL_BULLET"},
    {"hs10", "dw", "MOD_PISTOL_BULLET"},
    {"hk21", "extclip elbit reflex acog ir", "MOD_RIFLE_BULLET"},
    {"rpk", "extclip dualclip elbit reflex acog ir", "MOD_RIFLE_BULLET"},
    {"m60", "extclip elbit reflex acog ir grip", "MOD_RIFLE_BULLET"},
    {"stoner63", "extclip elbit reflex acog ir", "MOD_RIFLE_BULLET"},
    {"dragunov", "extclip acog ir silencer vzoom", "MOD_RIFLE_BULLET"},
    {"wa2000", "extclip acog ir silencer vzoom", "MOD_RIFLE_BULLET"},
    {"l96a1", "extclip acog ir silencer vzoom", "MOD_RIFLE_BULLET"},
    {"psg1", "extclip acog ir silencer vzoom", "MOD_RIFLE_BULLET"},
    {"asp", "dw", "MOD_PISTOL_BULLET"},
    {"m1911", "upgradesight extclip silencer dw", "MOD_PISTOL_BULLET"},
    {"makarov", "upgradesight extclip silencer dw", "MOD_PISTOL_BULLET"},
    {"python", "acog snub speed dw", "MOD_PISTOL_BULLET"},
    {"cz75", "upgradesight extclip silencer auto dw", "MOD_PISTOL_BULLET"},
    {"m72_law", "", "MOD_PROJECTILE_SPLASH"},
    {"rpg", "", "MOD_PROJECTILE_SPLASH"},
    {"strela", "", "MOD_PROJECTILE_SPLASH"},
    {"china_lake", "", "MOD_GRENADE_SPLASH"},
    {"knife_ballistic", "", "MOD_PISTOL_BULLET"},
    {"crossbow_explosive", "", "MOD_IMPACT"},
};

// Used whole, never with attachments.
const char* const extras[] = {
    "knife_mp", "frag_grenade_mp", "sticky_grenade_mp", "hatchet_mp", "willy_pete_mp",
    "flash_grenade_mp", "concussion_grenade_mp", "tabun_gas_mp", "nightingale_mp", "claymore_mp",
    "satchel_charge_mp", "explosive_bolt_mp", "rcbomb_mp", "napalm_mp", "auto_gun_turret_mp",
    "mortar_mp", "cobra_20mm_mp", "m220_tow_mp", "airstrike_mp", "huey_minigun_mp",
    "hind_minigun_pilot_mp", "dog_bite_mp", "m202_flash_mp", "minigun_mp",
};

// Body parts that a non-splash hit may land on; randomHit turns a bullet hit on head into a head
// shot.
const char* const locations[] = {
    "head", "neck", "torso_upper", "torso_lower", "left_arm_upper", "right_arm_lower",
    "left_leg_upper", "right_leg_lower", "right_hand", "left_foot",
};

// Returns a uniformly chosen element; bounded(N) yields 0 to N-1, so the index is always inside
// the array.
template <typename T, size_t N>
const T& pick(QRandomGenerator& rng, const T (&items)[N])
{
    return items[rng.bounded(int(N))];
}

} // namespace

QByteArray randomLoadout(QRandomGenerator& rng)
{
    const Gun& gun = pick(rng, guns);
    QByteArray code = gun.code;
    // Empty entries, such as the one an empty attachment string splits into, are removed so that
    // guns like rottweil72 get no attachments at all.
    QList<QByteArray> choices = QByteArray(gun.attachments).split(' ');
    choices.removeAll(QByteArray());
    // Zero, one or two attachments, and takeAt removes each pick so none repeats; e.g. pm63 with a
    // count of 2 might become pm63_rf_extclip and then pm63_rf_extclip_mp.
    const int count = choices.isEmpty() ? 0 : rng.bounded(3);
    for (int i = 0; i < count && !choices.isEmpty(); ++i)
        code += '_' + choices.takeAt(rng.bounded(int(choices.size())));
    return code + "_mp";
}

Hit randomHit(QRandomGenerator& rng, const QByteArray& loadout)
{
    Hit hit;
    // Roll 0 to 99: 0 to 11 (12%) picks an extra; 12 to 15 picks the grenade only when the loadout
    // carries gl, otherwise it falls through; the rest uses the loadout itself, or m16_mp when the
    // loadout is empty.
    const int roll = rng.bounded(100);
    if (roll < 12) {
        hit.weapon = pick(rng, extras);
    } else if (roll < 16 && loadout.contains("_gl")) {
        // The gun is the text before the first underscore, so ak74u_gl_mp gives gl_ak74u_mp.
        hit.weapon = "gl_" + loadout.left(loadout.indexOf('_')) + "_mp"; // the launcher's own grenade
    } else {
        hit.weapon = loadout.isEmpty() ? QByteArray("m16_mp") : loadout;
    }
    // A gl_ code maps to MOD_GRENADE_SPLASH, so the launcher grenade always gets location none
    // below.
    hit.meansOfDeath = meansOfDeathFor(hit.weapon);
    // Splash and explosive kills carry location none; every other kind, melee and gas included,
    // gets a random body part.
    hit.location = hit.meansOfDeath.contains("SPLASH") || hit.meansOfDeath == "MOD_EXPLOSIVE"
        ? QByteArray("none")
        : QByteArray(pick(rng, locations));
    // Only bullet deaths become head shots: ak47_mp hitting head turns MOD_RIFLE_BULLET into
    // MOD_HEAD_SHOT, while a knife to the head stays MOD_MELEE.
    if (hit.location == "head" && hit.meansOfDeath.endsWith("BULLET"))
        hit.meansOfDeath = "MOD_HEAD_SHOT";
    // Damage falls in the range 20 to 79.
    hit.damage = 20 + rng.bounded(60);
    return hit;
}

// Each gun appears with only _mp added and no attachments, in table order, followed by every extra
// as written.
QList<QByteArray> weaponCodes()
{
    QList<QByteArray> codes;
    for (const Gun& gun : guns)
        codes.append(QByteArray(gun.code) + "_mp");
    for (const char* extra : extras)
        codes.append(extra);
    return codes;
}

// The prefix rules run in a fixed order and the first match wins. For example, frag_grenade_mp
// matches the grenade rule before any other. knife_ballistic_mp does not start with knife_mp, so
// it falls through to the gun table and gets MOD_PISTOL_BULLET.
QByteArray meansOfDeathFor(const QByteArray& weapon)
{
    if (weapon.startsWith("knife_mp") || weapon.startsWith("dog_bite"))
        return "MOD_MELEE";
    if (weapon.startsWith("gl_") || weapon.contains("grenade") || weapon.startsWith("sticky")
        || weapon.startsWith("china_lake"))
        return "MOD_GRENADE_SPLASH";
    if (weapon.startsWith("hatchet") || weapon.startsWith("explosive_bolt") || weapon.startsWith("crossbow"))
        return "MOD_IMPACT";
    if (weapon.startsWith("claymore") || weapon.startsWith("satchel") || weapon.startsWith("rcbomb")
        || weapon.startsWith("airstrike") || weapon.startsWith("napalm") || weapon.startsWith("mortar"))
        return "MOD_EXPLOSIVE";
    if (weapon.startsWith("m72_law") || weapon.startsWith("rpg") || weapon.startsWith("strela")
        || weapon.startsWith("m220_tow") || weapon.startsWith("m202_flash"))
        return "MOD_PROJECTILE_SPLASH";
    if (weapon.startsWith("tabun") || weapon.startsWith("willy_pete"))
        return "MOD_GAS";
    // Gun codes are matched by prefix, so any attachments and the _mp suffix after the code do not
    // matter; codes that match nothing, such as minigun_mp, end as MOD_RIFLE_BULLET.
    for (const Gun& gun : guns) {
        if (weapon.startsWith(gun.code))
            return gun.mod;
    }
    return "MOD_RIFLE_BULLET";
}

} // namespace zentravo::gamesim
