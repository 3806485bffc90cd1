#pragma once

#include <QString>

namespace zentravo {

class GroupTable;
class PlayerDatabase;
class SlotTable;

// The group name of a GUID from its database record: "D" or no record is
// the default group, "0" the Owner, "Banned" the banned group.
QString groupNameOf(PlayerDatabase& db, const GroupTable& groups, const QString& guid);

// The group number (as text) of a GUID from the online table alone; the
// default group when the GUID is not online.
QString onlineGroupNumberOf(const SlotTable& slots, const GroupTable& groups, const QString& guid);

} // namespace zentravo
