#pragma once

#include <QMenu>

namespace zentravo {

class NextMap;

// The next-map menu of the status bar: "Default" and the 26 maps, the
// forced one checked. Choosing another map forces it without announcing it
// in game and counts as the operator's own change.
class MapMenu final : public QMenu {
    Q_OBJECT
public:
    explicit MapMenu(NextMap& nextMap, QWidget* parent = nullptr);

    // Checks the item of the forced map (run before the menu shows).
    void showNextMap();

private:
    void chosen(int row);

    NextMap& nextMap_;
    QList<QAction*> items_;
};

} // namespace zentravo
