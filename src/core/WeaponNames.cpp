#include "core/WeaponNames.h"

#include <QHash>

#include <array>
#include <utility>

namespace zentravo {

QString weaponDisplayName(QString code)
{
    // In this order: "ft" (the flamethrower) has no underscore and would
    // otherwise eat into other parts.
    static const std::array<std::pair<const char*, const char*>, 18> attachments{{
        {"_rf", " (Rapid Fire)"},
        {"_gl", " (Grenade Launcher)"},
        {"_extclip", " (Extended Mags)"},
        {"_dualclip", " (Dual Mags)"},
        {"_silencer", " (Silencer)"},
        {"_elbit", " (Red Dot Sight)"},
        {"_acog", " (Acog Scope)"},
        {"_grip", " (Grip)"},
        {"_mk", " (Masterkey)"},
        {"ft", " (Flamethrower)"},
        {"_dw", " (Dual Wield)"},
        {"_reflex", " (Reflex Sight)"},
        {"_lps", " (Low Power Scope)"},
        {"_auto", " (Auto)"},
        {"_speed", " (Speed Reloader)"},
        {"_snub", " (Snub Nose)"},
        {"_upgradesight", " (Upgraded Sights)"},
        {"_ir", " (IR Scope)"},
    }};
    for (const auto& [part, shown] : attachments)
        code.replace(QLatin1String(part), QLatin1String(shown));
    code.replace(u'_', u' ');
    if (!code.isEmpty())
        code[0] = code[0].toUpper();
    return code;
}

QString killWeaponName(QStringView field)
{
    // A game uses a few dozen codes, each on many lines: remember them. The
    // codes of the last few kills are compared first, without building a key.
    struct Recent {
        QString code, name;
    };
    static std::array<Recent, 8> recent;
    static std::size_t nextRecent = 0;
    for (const Recent& r : recent) {
        if (!r.code.isNull() && r.code == field)
            return r.name;
    }
    static QHash<QString, QString> known;
    const QString key = field.toString();
    auto found = known.constFind(key);
    if (found == known.constEnd()) {
        if (known.size() >= 512)
            known.clear();
        QString code = key;
        code.remove(QStringLiteral("_mp"));
        code.replace(QStringLiteral("rottweil72"), QStringLiteral("olympia"));
        found = known.insert(key, weaponDisplayName(code));
    }
    recent[nextRecent] = {key, *found};
    nextRecent = (nextRecent + 1) % recent.size();
    return *found;
}

} // namespace zentravo
