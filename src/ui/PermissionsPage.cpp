/*
 * Edits permission groups: a table of groups, the selected group's command list, move buttons and
 * the master command list. Reads come from GroupTable and changes go through PermissionEditor,
 * whose calls return an optional refusal text shown as a warning. Groups are numbered from 1 and 0
 * means none selected; after each change refresh rebuilds the table and master list and reselects
 * a group, and showCommands reloads the command list and the button states. Both context menus
 * mirror the enabled state of the matching buttons.
 */
#include "ui/PermissionsPage.h"

#include "core/Prompts.h"
#include "engine/Engine.h"
#include "permissions/GroupTable.h"
#include "permissions/PermissionEditor.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>

namespace zentravo {

namespace {

// Column indexes of the group table.
enum Column { IdColumn, NameColumn, DefaultColumn };

// Puts a caption above body, gives body the spare height, places the pair in the grid's top row at
// column, and returns the box so buttons can be added below.
QVBoxLayout* titled(const QString& title, QWidget* body, QGridLayout* grid, int column)
{
    auto* box = new QVBoxLayout;
    box->addWidget(new QLabel(title));
    box->addWidget(body, 1);
    grid->addLayout(box, 0, column);
    return box;
}

} // namespace

PermissionsPage::PermissionsPage(Engine& engine, QWidget* parent)
    : QWidget(parent), editor_(engine.permissionEditor()), groups_(engine.groups()), prompts_(engine.prompts())
{
    groupList_ = new QTableWidget(0, 3);
    groupList_->setObjectName(QStringLiteral("groupList"));
    groupList_->setHorizontalHeaderLabels({QStringLiteral("ID"), QStringLiteral("Name"), QStringLiteral("Default")});
    groupList_->verticalHeader()->hide();
    groupList_->horizontalHeader()->setSectionResizeMode(NameColumn, QHeaderView::Stretch);
    groupList_->setColumnWidth(IdColumn, 40);
    groupList_->setColumnWidth(DefaultColumn, 60);
    groupList_->setSelectionBehavior(QAbstractItemView::SelectRows);
    groupList_->setSelectionMode(QAbstractItemView::SingleSelection);
    groupList_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    groupList_->setContextMenuPolicy(Qt::CustomContextMenu);
    // Selecting a group reloads its commands; refresh and selectGroup block this signal and call
    // showCommands once themselves.
    connect(groupList_, &QTableWidget::itemSelectionChanged, this, [this] { showCommands(); });
    connect(groupList_, &QTableWidget::cellDoubleClicked, this, &PermissionsPage::renameGroup);
    connect(groupList_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // An empty table gets no menu.
        if (groupList_->rowCount() == 0)
            return;
        QMenu menu;
        menu.addAction(QStringLiteral("Set Default Group"), this, &PermissionsPage::setDefaultGroup)
            ->setEnabled(setDefault_->isEnabled());
        menu.exec(groupList_->viewport()->mapToGlobal(at));
    });

    commandList_ = new QListWidget;
    commandList_->setObjectName(QStringLiteral("commandList"));
    commandList_->installEventFilter(this); // the Delete key removes a command
    commandList_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(commandList_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu menu;
        menu.addAction(QStringLiteral("Copy List"), this, &PermissionsPage::copyList)->setEnabled(copy_->isEnabled());
        menu.addAction(QStringLiteral("Paste List"), this, &PermissionsPage::pasteList)->setEnabled(paste_->isEnabled());
        menu.exec(commandList_->viewport()->mapToGlobal(at));
    });

    masterList_ = new QListWidget;
    masterList_->setObjectName(QStringLiteral("masterList"));
    connect(masterList_, &QListWidget::itemDoubleClicked, this, &PermissionsPage::addCommand);

    auto* grid = new QGridLayout(this);
    QVBoxLayout* groupBox = titled(QStringLiteral("Groups"), groupList_, grid, 0);
    auto* groupButtons = new QGridLayout;
    groupButtons->addWidget(button(QStringLiteral("New"), QStringLiteral("newGroup"), &PermissionsPage::newGroup), 0, 0);
    groupButtons->addWidget(button(QStringLiteral("Rename"), QStringLiteral("renameGroup"), &PermissionsPage::renameGroup), 0, 1);
    groupButtons->addWidget(button(QStringLiteral("Delete"), QStringLiteral("deleteGroup"), &PermissionsPage::deleteGroup), 0, 2);
    groupButtons->addWidget(button(QStringLiteral("Up"), QStringLiteral("moveUp"), &PermissionsPage::moveUp), 1, 0);
    groupButtons->addWidget(button(QStringLiteral("Down"), QStringLiteral("moveDown"), &PermissionsPage::moveDown), 1, 1);
    setDefault_ = button(QStringLiteral("Set Default"), QStringLiteral("setDefaultGroup"), &PermissionsPage::setDefaultGroup);
    groupButtons->addWidget(setDefault_, 1, 2);
    groupBox->addLayout(groupButtons);

    QVBoxLayout* commandBox = titled(QStringLiteral("Commands"), commandList_, grid, 1);
    auto* clipboardButtons = new QHBoxLayout;
    copy_ = button(QStringLiteral("Copy List"), QStringLiteral("copyList"), &PermissionsPage::copyList);
    paste_ = button(QStringLiteral("Paste List"), QStringLiteral("pasteList"), &PermissionsPage::pasteList);
    clipboardButtons->addWidget(copy_);
    clipboardButtons->addWidget(paste_);
    commandBox->addLayout(clipboardButtons);

    auto* moves = new QVBoxLayout;
    moves->addStretch();
    moves->addWidget(button(QStringLiteral("< Add"), QStringLiteral("addCommand"), &PermissionsPage::addCommand));
    moves->addWidget(button(QStringLiteral("<<< Add All"), QStringLiteral("addAll"), &PermissionsPage::addAll));
    moves->addWidget(button(QStringLiteral("Remove >"), QStringLiteral("removeCommand"), &PermissionsPage::removeCommand));
    moves->addWidget(button(QStringLiteral("Clear >>>"), QStringLiteral("clearList"), &PermissionsPage::clearList));
    moves->addStretch();
    grid->addLayout(moves, 0, 2);

    titled(QStringLiteral("Master Command List"), masterList_, grid, 3);
    // Groups, commands and master list share width 3:2:2; the move buttons' column keeps its
    // natural width.
    grid->setColumnStretch(0, 3);
    grid->setColumnStretch(1, 2);
    grid->setColumnStretch(3, 2);
    refresh();
}

// Makes a named push button whose click runs the given member function.
QPushButton* PermissionsPage::button(const QString& text, const QString& name, void (PermissionsPage::*action)())
{
    auto* b = new QPushButton(text);
    b->setObjectName(name);
    connect(b, &QPushButton::clicked, this, action);
    return b;
}

void PermissionsPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    refresh(); // the settings may have been re-read meanwhile
}

bool PermissionsPage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == commandList_ && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        removeCommand();
        // Returning true keeps the Delete key from reaching the list itself.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void PermissionsPage::refresh()
{
    // The selection is taken as a number before the rows are rebuilt.
    const int selected = selectedGroup();
    {
        const QSignalBlocker blocker(groupList_);
        const int n = groups_.groupCount();
        // Setting the row count drops rows beyond the new count; group number n goes to row n - 1.
        groupList_->setRowCount(n);
        for (int number = 1; number <= n; ++number) {
            const QStringList cells{QString::number(number), groups_.entry(number).Name,
                                    number == groups_.DefaultGroup() ? QStringLiteral("Yes") : QString()};
            for (int column = 0; column < cells.size(); ++column)
                groupList_->setItem(number - 1, column, new QTableWidgetItem(cells[column]));
        }
        masterList_->clear();
        for (const QString& word : groups_.MasterCommands()) {
            // Empty master entries are skipped.
            if (!word.isEmpty())
                masterList_->addItem(word);
        }
    }
    // Reselects the same number, capped at the new count: with group 5 selected and one group
    // deleted leaving 4, group 4 is selected; with nothing selected, min gives 0 and nothing is
    // selected.
    selectGroup(std::min(selected, groups_.groupCount()));
}

int PermissionsPage::selectedGroup() const
{
    const QList<QTableWidgetSelectionRange> ranges = groupList_->selectedRanges();
    // The first selected range's top row plus one, or 0 when nothing is selected.
    return ranges.isEmpty() ? 0 : ranges.first().topRow() + 1;
}

void PermissionsPage::selectGroup(int number)
{
    {
        const QSignalBlocker blocker(groupList_);
        groupList_->clearSelection();
        // A number outside the rows leaves no selection, and showCommands then runs for group 0.
        if (number >= 1 && number <= groupList_->rowCount())
            groupList_->selectRow(number - 1);
    }
    showCommands();
}

void PermissionsPage::showCommands(int selectRow)
{
    commandList_->clear();
    commandList_->addItems(editor_.commandList(selectedGroup()));
    // A negative or out-of-range row leaves no current row; a valid one is made current and
    // scrolled into view.
    if (selectRow >= 0 && selectRow < commandList_->count()) {
        commandList_->setCurrentRow(selectRow);
        commandList_->scrollToItem(commandList_->item(selectRow));
    }
    updateButtons();
}

void PermissionsPage::updateButtons()
{
    const int number = selectedGroup();
    // Set Default needs a selected group other than the default; Copy needs a non-empty list;
    // Paste needs a selected group and something on the editor's clipboard.
    setDefault_->setEnabled(number != 0 && number != groups_.DefaultGroup());
    copy_->setEnabled(commandList_->count() > 0);
    paste_->setEnabled(number != 0 && !editor_.clipboard().isEmpty());
}

void PermissionsPage::refuse(const QString& title, const std::optional<QString>& refusal)
{
    // No refusal means the change went through, and nothing is shown.
    if (refusal)
        prompts_.ask({title, *refusal, PromptIcon::Warning, PromptButtons::Ok});
}

void PermissionsPage::newGroup()
{
    const QString title = QStringLiteral("New Group");
    // The group limit is checked before any name is asked for.
    if (groups_.groupCount() >= GroupTable::MaxGroups) {
        prompts_.inform(title, QStringLiteral("Too many groups, max is 10!"));
        return;
    }
    const std::optional<QString> name = prompts_.askText(title, QStringLiteral("Enter new group name"), QString());
    // A cancelled prompt or an empty name changes nothing.
    if (!name || name->isEmpty())
        return;
    const auto refusal = editor_.newGroup(*name);
    refresh();
    // On success the last row, where the new group is expected to land, is selected.
    if (!refusal)
        selectGroup(groups_.groupCount());
    // The warning is shown after refresh, so the table behind it shows what is stored.
    refuse(title, refusal);
}

void PermissionsPage::renameGroup()
{
    const int number = selectedGroup();
    if (number == 0)
        return;
    const QString current = groups_.entry(number).Name;
    const QString title = QStringLiteral("Rename Group");
    const std::optional<QString> name =
        prompts_.askText(title, QStringLiteral("Enter the new name for the group: ") + current, current);
    // A name of only spaces is treated like a cancel.
    if (!name || name->trimmed().isEmpty())
        return;
    const auto refusal = editor_.renameGroup(number, *name);
    refresh();
    refuse(title, refusal);
}

void PermissionsPage::deleteGroup()
{
    const int number = selectedGroup();
    if (number == 0)
        return;
    const QString title = QStringLiteral("Delete Group");
    // Deleting the default group is refused here, before the confirmation prompt.
    if (number == groups_.DefaultGroup()) {
        refuse(title, QStringLiteral("Sorry you cannot delete the default group!"));
        return;
    }
    const PromptAnswer answer = prompts_.ask({title, QStringLiteral("Are you sure you want to delete this group?"),
                                              PromptIcon::Question, PromptButtons::YesNo});
    if (answer != PromptAnswer::Yes)
        return;
    const auto refusal = editor_.deleteGroup(number);
    refresh();
    refuse(title, refusal);
}

void PermissionsPage::moveUp()
{
    if (const int number = selectedGroup()) {
        // The editor returns the group's new number; reselecting it after refresh keeps the
        // selection on the moved group.
        const int moved = editor_.moveUp(number);
        refresh();
        selectGroup(moved);
    }
}

void PermissionsPage::moveDown()
{
    if (const int number = selectedGroup()) {
        const int moved = editor_.moveDown(number);
        refresh();
        selectGroup(moved);
    }
}

void PermissionsPage::setDefaultGroup()
{
    const int number = selectedGroup();
    // Repeats the Set Default button's rule so the action does nothing where the button would be
    // disabled.
    if (number == 0 || number == groups_.DefaultGroup())
        return;
    const PromptAnswer answer = prompts_.ask(
        {QStringLiteral("Change Default Group to ") + groups_.entry(number).Name,
         QStringLiteral("Are you sure you want to change the default group? All players who join the server will be able "
                        "to execute commnads in this group!"),
         PromptIcon::Question, PromptButtons::YesNo});
    if (answer != PromptAnswer::Yes)
        return;
    const auto refusal = editor_.setDefaultGroup(number);
    refresh();
    refuse(QStringLiteral("Set Default Group"), refusal);
}

void PermissionsPage::addCommand()
{
    const QListWidgetItem* word = masterList_->currentItem();
    if (selectedGroup() == 0 || !word)
        return;
    // The editor returns the row to select in the new list, which showCommands makes current and
    // scrolls to.
    showCommands(editor_.addCommand(selectedGroup(), word->text()));
}

void PermissionsPage::addAll()
{
    if (selectedGroup() == 0)
        return;
    editor_.addAll(selectedGroup());
    showCommands();
}

void PermissionsPage::removeCommand()
{
    const int row = commandList_->currentRow();
    if (selectedGroup() == 0 || row < 0)
        return;
    editor_.removeCommand(selectedGroup(), row);
    // The widget still holds the old items, so count - 2 is the last index of the shortened list:
    // with 5 items, removing row 4 selects min(4, 3) = 3, while removing row 1 keeps row 1, now
    // holding the next command.
    showCommands(std::min(row, commandList_->count() - 2)); // the row that takes its place
}

void PermissionsPage::clearList()
{
    if (selectedGroup() == 0)
        return;
    const PromptAnswer answer =
        prompts_.ask({QStringLiteral("Clear All Commands"), QStringLiteral("Are you sure you want to clear all commands?"),
                      PromptIcon::Question, PromptButtons::YesNo});
    if (answer == PromptAnswer::Yes)
        editor_.clearList(selectedGroup());
    // The list is reloaded whether or not the clear was confirmed.
    showCommands();
}

void PermissionsPage::copyList()
{
    editor_.copyList(selectedGroup());
    // Copying leaves the list as it is; only the Paste button's state can change.
    updateButtons();
}

void PermissionsPage::pasteList()
{
    if (selectedGroup() == 0)
        return;
    editor_.pasteList(selectedGroup());
    // Reloads the list with the pasted commands and updates the buttons.
    showCommands();
}

} // namespace zentravo
