#pragma once

#include <QString>
#include <QStringView>

namespace zentravo {

// A weapon code as players read it: attachments spelled out in a fixed
// order ("ak47_gl_extclip" -> "Ak47 (Grenade Launcher) (Extended Mags)"),
// the remaining "_" as blanks, the first letter upper-cased.
QString weaponDisplayName(QString code);

// The weapon field of a kill or damage line ("ak47_gl_mp"): without "_mp",
// "rottweil72" shown as the olympia it is, then as above.
QString killWeaponName(QStringView field);

} // namespace zentravo
