#pragma once

#include <QObject>

class QMenu;
class QPoint;
class QTableView;

namespace zentravo {

class OperatorModeration;

// The right-click menu of the online player list: the "Group" sub-menu, then
// "Warn", "Kick", "Tempban" and "Ban". It only shows the entries and hands
// the choice on; the player is taken when the menu opens.
class OnlinePlayerMenu : public QObject {
    Q_OBJECT
public:
    OnlinePlayerMenu(QTableView* table, OperatorModeration& moderation);

    // Opens the menu for the row under a point of the table's viewport;
    // nothing on a row without a listed player.
    void showAt(const QPoint& pos);

private:
    QTableView* table_;
    OperatorModeration& moderation_;
};

} // namespace zentravo
