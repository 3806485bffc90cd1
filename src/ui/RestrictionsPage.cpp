/*
 * Lays out one column per restriction category, each a checkbox over a multi-select list of that
 * category's items. The editor holds the state. A change in any list's selection rebuilds the
 * whole flag set from all the lists and saves it. A checkbox click saves only its own category.
 * Both then redraw every list from the editor with list signals blocked, so the redraw does not
 * call selectionChanged again. The warnings box sends keystrokes to the editor and, when editing
 * ends, shows the text the editor returns.
 */
#include "ui/RestrictionsPage.h"

#include "enforcement/RestrictionsEditor.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace zentravo {

RestrictionsPage::RestrictionsPage(RestrictionsEditor& editor, QWidget* parent) : QWidget(parent), editor_(editor)
{
    auto* grid = new QGridLayout;
    constexpr int Columns = 5;
    // With five columns, category c goes to grid row c/5 and column c%5; category 7, for example,
    // lands at row 1, column 2.
    for (int c = 0; c < restricted::CategoryCount; ++c)
        grid->addWidget(categoryColumn(c), c / Columns, c % Columns);

    warns_ = new QLineEdit;
    warns_->setObjectName(QStringLiteral("maxWarnings"));
    warns_->setMaxLength(2);
    warns_->setFixedWidth(warns_->fontMetrics().horizontalAdvance(QStringLiteral("000")) + 12);
    connect(warns_, &QLineEdit::textEdited, this, [this](const QString& text) { editor_.warnsTyped(text); });
    // When editing ends, the field shows whatever the editor's warnsLeft returns for the typed
    // text, so the shown value can differ from what was typed.
    connect(warns_, &QLineEdit::editingFinished, this, [this] { warns_->setText(editor_.warnsLeft(warns_->text())); });

    auto* warnsRow = new QHBoxLayout;
    warnsRow->addWidget(new QLabel(QStringLiteral("Max Warnings:")));
    warnsRow->addWidget(warns_);
    warnsRow->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid, 1);
    layout->addLayout(warnsRow);
    showSettings();
}

QWidget* RestrictionsPage::categoryColumn(int c)
{
    const restricted::Category& category = restricted::category(c);
    auto* option = new QCheckBox(QLatin1String(category.caption));
    option->setObjectName(QStringLiteral("category%1").arg(c));
    connect(option, &QCheckBox::clicked, this, [this, c](bool on) { optionClicked(c, on); });

    auto* list = new QListWidget;
    list->setObjectName(QStringLiteral("restrictedList%1").arg(c));
    list->setSelectionMode(QAbstractItemView::MultiSelection);
    // List row r of a category maps to flag index category.first + r; with first 20, row 3 is flag
    // 23. showSelection and selectionChanged both rely on this mapping.
    for (int i = category.first; i < category.first + category.count; ++i)
        list->addItem(QString(restricted::item(i).caption));
    connect(list, &QListWidget::itemSelectionChanged, this, &RestrictionsPage::selectionChanged);

    options_[c] = option;
    lists_[c] = list;
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(option);
    layout->addWidget(list, 1);
    return column;
}

void RestrictionsPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system; only shows caused by the application,
    // such as switching to this page, reload the settings from the editor.
    if (!event->spontaneous())
        showSettings();
}

void RestrictionsPage::showSettings()
{
    showSelection();
    warns_->setText(QString::number(editor_.warnLimit()));
}

void RestrictionsPage::showSelection()
{
    const restricted::Flags flags = editor_.forbidden();
    for (int c = 0; c < restricted::CategoryCount; ++c) {
        const restricted::Category& category = restricted::category(c);
        // Without the blocker, each setSelected would emit itemSelectionChanged, and every such
        // signal would save a half-drawn selection and start another showSelection.
        const QSignalBlocker blocker(lists_[c]);
        for (int row = 0; row < category.count; ++row)
            lists_[c]->item(row)->setSelected(flags.test(category.first + row));
        // The checkbox shows the editor's view of the whole category; setChecked does not emit
        // clicked, so optionClicked is not called from here.
        options_[c]->setChecked(editor_.categoryForbidden(c));
    }
}

void RestrictionsPage::selectionChanged()
{
    restricted::Flags flags;
    for (int c = 0; c < restricted::CategoryCount; ++c) {
        const restricted::Category& category = restricted::category(c);
        for (int row = 0; row < category.count; ++row)
            flags.set(category.first + row, lists_[c]->item(row)->isSelected());
    }
    editor_.setForbidden(flags);
    showSelection(); // a refused save shows what is stored
}

void RestrictionsPage::optionClicked(int c, bool on)
{
    editor_.setCategoryForbidden(c, on);
    // After a whole category is forbidden or allowed, its list goes back to the top.
    lists_[c]->scrollToTop();
    showSelection();
}

} // namespace zentravo
