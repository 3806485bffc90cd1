#pragma once

// The context menus of the player tables, worked as the operator works them.

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTableView>
#include <QTimer>

#include <functional>

namespace zentravo::test {

// Right-clicks a cell; `inMenu` runs while the menu is open (it gets nullptr
// when no menu opened) and must close or use it.
inline void rightClick(QTableView* table, const QModelIndex& cell, const std::function<void(QMenu*)>& inMenu)
{
    const QPoint at = table->visualRect(cell).center();
    bool ran = false;
    QTimer::singleShot(0, table, [&] {
        ran = true;
        inMenu(qobject_cast<QMenu*>(QApplication::activePopupWidget()));
    });
    QContextMenuEvent click(QContextMenuEvent::Mouse, at, table->viewport()->mapToGlobal(at));
    QApplication::sendEvent(table->viewport(), &click);
    if (!ran) // no menu, so no nested event loop: let the check run now
        QCoreApplication::processEvents();
}

// "text" per entry, "(x) text" when checked, "-" for a separator.
inline QStringList entries(const QMenu* menu)
{
    QStringList out;
    for (const QAction* action : menu->actions())
        out << (action->isSeparator() ? QStringLiteral("-")
                                      : (action->isChecked() ? QStringLiteral("(x) ") : QString()) + action->text());
    return out;
}

inline QAction* entry(const QMenu* menu, const QString& text)
{
    for (QAction* action : menu->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

} // namespace zentravo::test
