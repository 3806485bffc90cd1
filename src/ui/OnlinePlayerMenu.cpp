/*
 * Opens a context menu for the row under a point: it reads the slot number from that row's Slot
 * column, asks OperatorModeration for the target in that slot, adds the group entries and the
 * moderation entries, and passes the picked one back. The target is taken once, before the menu
 * runs, and that value is what the choice is applied to.
 */
#include "ui/OnlinePlayerMenu.h"

#include "permissions/Moderation.h"
#include "permissions/OperatorModeration.h"
#include "players/OnlineList.h"
#include "ui/PlayerMenuEntries.h"

#include <QMenu>
#include <QTableView>

namespace zentravo {

OnlinePlayerMenu::OnlinePlayerMenu(QTableView* table, OperatorModeration& moderation)
    : QObject(table), table_(table), moderation_(moderation)
{
    table_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(table_, &QWidget::customContextMenuRequested, this, &OnlinePlayerMenu::showAt);
}

void OnlinePlayerMenu::showAt(const QPoint& pos)
{
    const QModelIndex index = table_->indexAt(pos);
    if (!index.isValid())
        return;
    bool isNumber = false;
    // Slot text that is not a number, such as an empty slot cell, opens no menu.
    const int slot = index.siblingAtColumn(OnlineList::Slot).data().toString().toInt(&isNumber);
    if (!isNumber)
        return;
    const std::optional<OperatorModeration::Target> target = moderation_.targetAt(slot);
    if (!target)
        return;

    QMenu menu(table_);
    const QHash<QAction*, OperatorModeration::GroupChoice> groupOf = addGroupMenu(menu, moderation_.groupMenu(*target));
    const QHash<QAction*, ModerationAction> actionOf = addModerationEntries(menu);

    // exec blocks until an item is picked, and gives null when the menu is dismissed.
    QAction* chosen = menu.exec(table_->viewport()->mapToGlobal(pos));
    if (!chosen)
        return;
    // Group entries are looked up first; an action found in neither map does nothing.
    if (const auto group = groupOf.constFind(chosen); group != groupOf.constEnd())
        moderation_.chooseGroup(*target, *group);
    else if (const auto action = actionOf.constFind(chosen); action != actionOf.constEnd())
        moderation_.requestAction(*action, *target);
}

} // namespace zentravo
