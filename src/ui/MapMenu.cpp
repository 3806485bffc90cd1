/*
 * Builds one checkable item per map table row in an exclusive action group and keeps the check on
 * the row NextMap reports, rechecking before each showing and on each NextMap change. Picking
 * another row marks a manual, unannounced change and requests that map by its display name.
 */
#include "ui/MapMenu.h"

#include "maps/MapTable.h"
#include "maps/NextMap.h"

#include <QActionGroup>

namespace zentravo {

MapMenu::MapMenu(NextMap& nextMap, QWidget* parent) : QMenu(parent), nextMap_(nextMap)
{
    auto* group = new QActionGroup(this);
    for (int row = 0; row < MapTable::RowCount; ++row) {
        QAction* item = addAction(MapTable::row(row).displayName);
        item->setObjectName(QStringLiteral("map%1").arg(row));
        item->setCheckable(true);
        group->addAction(item);
        connect(item, &QAction::triggered, this, [this, row] { chosen(row); });
        items_ << item;
    }
    connect(this, &QMenu::aboutToShow, this, &MapMenu::showNextMap);
    connect(&nextMap_, &NextMap::changed, this, &MapMenu::showNextMap);
    showNextMap();
}

void MapMenu::showNextMap()
{
    // A row outside the item list, such as -1, checks the first item instead.
    items_.value(nextMap_.nextMapRow(), items_.first())->setChecked(true);
}

void MapMenu::chosen(int row)
{
    // Picking the map already forced sets no flags and sends no request.
    if (row == nextMap_.nextMapRow())
        return;
    nextMap_.setManualChangePending(true);
    nextMap_.setSuppressNextAnnounce(true);
    nextMap_.requestMap(MapTable::row(row).displayName);
    // Rechecks from NextMap, so the check ends on the map NextMap reports after the request.
    showNextMap();
}

} // namespace zentravo
