#include "ui/OnlinePlayerMenu.h"

#include "permissions/Moderation.h"
#include "permissions/OperatorModeration.h"
#include "players/OnlineList.h"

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
    const int slot = index.siblingAtColumn(OnlineList::Slot).data().toString().toInt(&isNumber);
    if (!isNumber)
        return;
    const std::optional<OperatorModeration::Target> target = moderation_.targetAt(slot);
    if (!target)
        return;

    QMenu menu(table_);
    QMenu* groups = menu.addMenu(tr("Group"));
    QHash<QAction*, OperatorModeration::GroupChoice> groupOf;
    for (const OperatorModeration::GroupChoice& choice : moderation_.groupMenu(*target)) {
        if (choice.kind == OperatorModeration::GroupChoice::Kind::Separator) {
            groups->addSeparator();
            continue;
        }
        // Group names are the operator's text: an "&" is shown, not a shortcut.
        QAction* entry = groups->addAction(QString(choice.text).replace(u'&', QStringLiteral("&&")));
        entry->setCheckable(true);
        entry->setChecked(choice.checked);
        groupOf.insert(entry, choice);
    }
    const QList<std::pair<QString, ModerationAction>> actions = {{tr("Warn"), ModerationAction::Warn},
                                                                 {tr("Kick"), ModerationAction::Kick},
                                                                 {tr("Tempban"), ModerationAction::TempBan},
                                                                 {tr("Ban"), ModerationAction::Ban}};
    QHash<QAction*, ModerationAction> actionOf;
    for (const auto& [text, action] : actions)
        actionOf.insert(menu.addAction(text), action);

    QAction* chosen = menu.exec(table_->viewport()->mapToGlobal(pos));
    if (!chosen)
        return;
    if (const auto group = groupOf.constFind(chosen); group != groupOf.constEnd())
        moderation_.chooseGroup(*target, *group);
    else if (const auto action = actionOf.constFind(chosen); action != actionOf.constEnd())
        moderation_.requestAction(*action, *target);
}

} // namespace zentravo
