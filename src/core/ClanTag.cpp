/*
 * Removes a leading "[...]" tag closed within six characters; a name without '[' comes back only
 * trimmed.
 */
#include "core/ClanTag.h"

namespace zentravo {

QString withoutClanTag(const QString& name)
{
    const QString trimmed = name.trimmed();
    if (!trimmed.startsWith(u'['))
        return trimmed;
    QString result;
    // The last ']' in that range wins, so "[A]B]Joe" gives "Joe"; with none, result stays empty.
    for (qsizetype i = 1; i <= 6 && i < trimmed.size(); ++i) {
        if (trimmed[i] == u']')
            result = trimmed.mid(i + 1);
    }
    return result;
}

} // namespace zentravo
