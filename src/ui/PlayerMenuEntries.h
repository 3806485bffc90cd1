#pragma once

// The entries the player tables' right-click menus share: the "Group"
// sub-menu and the four moderation actions.

#include "permissions/Moderation.h"
#include "permissions/OperatorModeration.h"

#include <QHash>
#include <QList>

class QAction;
class QMenu;

namespace zentravo {

// Adds the "Group" sub-menu: a checkable entry per group, separators where
// the choices have them. Returns the group each entry stands for.
QHash<QAction*, OperatorModeration::GroupChoice>
addGroupMenu(QMenu& menu, const QList<OperatorModeration::GroupChoice>& choices);

// Adds "Warn", "Kick", "Tempban" and "Ban". Returns the action each stands for.
QHash<QAction*, ModerationAction> addModerationEntries(QMenu& menu);

} // namespace zentravo
