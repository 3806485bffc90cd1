/*
 * Builds the right-click menu entries the player tables share and returns tables from each created
 * QAction to what it stands for, so a caller can match the action that QMenu::exec returns.
 * Separator choices add a separator line but no entry and no table slot.
 */
#include "ui/PlayerMenuEntries.h"

#include <QMenu>

namespace zentravo {

QHash<QAction*, OperatorModeration::GroupChoice>
addGroupMenu(QMenu& menu, const QList<OperatorModeration::GroupChoice>& choices)
{
    QMenu* groups = menu.addMenu(QStringLiteral("Group"));
    QHash<QAction*, OperatorModeration::GroupChoice> groupOf;
    for (const OperatorModeration::GroupChoice& choice : choices) {
        if (choice.kind == OperatorModeration::GroupChoice::Kind::Separator) {
            groups->addSeparator();
            continue;
        }
        // Group names are the operator's text: an "&" is shown, not a shortcut.
        QAction* entry = groups->addAction(QString(choice.text).replace(u'&', QStringLiteral("&&")));
        entry->setCheckable(true);
        // Each entry's check mark comes from the choice's checked value.
        entry->setChecked(choice.checked);
        groupOf.insert(entry, choice);
    }
    return groupOf;
}

QHash<QAction*, ModerationAction> addModerationEntries(QMenu& menu)
{
    const QList<std::pair<QString, ModerationAction>> entries = {{QStringLiteral("Warn"), ModerationAction::Warn},
                                                                 {QStringLiteral("Kick"), ModerationAction::Kick},
                                                                 {QStringLiteral("Tempban"), ModerationAction::TempBan},
                                                                 {QStringLiteral("Ban"), ModerationAction::Ban}};
    QHash<QAction*, ModerationAction> actionOf;
    // The entries are added in the list's order, Warn first and Ban last.
    for (const auto& [text, action] : entries)
        actionOf.insert(menu.addAction(text), action);
    return actionOf;
}

} // namespace zentravo
