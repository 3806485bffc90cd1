#pragma once

#include <QString>

namespace zentravo {

// Strips a leading clan tag: "[AB]Joe" gives "Joe"; a tag that does not
// close within six characters leaves nothing. Shared by the log parser and
// the slot table, so both name a player alike.
QString withoutClanTag(const QString& name);

} // namespace zentravo
