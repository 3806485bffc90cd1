/*
 * OnlineFilter sits between OnlineList and the table: it sorts by the list's SortRole, drops rows
 * whose Username is empty unless empty slots are asked for, and greys every cell's text while the
 * list reports itself stale. OnlinePage lays out the count label, the silence warning, the
 * checkbox and the table, and hands double-clicks and right-clicks to OnlinePlayerMenu. refresh
 * rewrites both labels from LinkHealth, the slot table's online count and the player maximum.
 */
#include "ui/OnlinePage.h"

#include "engine/Engine.h"
#include "engine/LinkHealth.h"
#include "players/OnlineList.h"
#include "players/SlotTable.h"
#include "ui/ColourText.h"
#include "ui/OnlinePlayerMenu.h"

#include <QCheckBox>
#include <QColor>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QVBoxLayout>

namespace zentravo {

OnlineFilter::OnlineFilter(OnlineList& list, QObject* parent) : QSortFilterProxyModel(parent), list_(list)
{
    setSourceModel(&list);
    // Sorting reads SortRole rather than the shown text, so numbers can sort as numbers.
    setSortRole(OnlineList::SortRole);
    // Rows change as polls come in: keep the chosen order.
    setDynamicSortFilter(true);
}

void OnlineFilter::setShowEmpty(bool show)
{
    // A repeated value skips the refilter.
    if (showEmpty_ == show)
        return;
    showEmpty_ = show;
    // Reruns filterAcceptsRow over the source rows so the table follows the switch at once.
    invalidateRowsFilter();
}

QVariant OnlineFilter::data(const QModelIndex& index, int role) const
{
    // Only the text colour changes while stale; every other role passes through.
    if (role == Qt::ForegroundRole && list_.isStale())
        return QColor(Qt::gray);
    return QSortFilterProxyModel::data(index, role);
}

bool OnlineFilter::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    if (showEmpty_)
        return true;
    // A row with an empty Username counts as an empty slot.
    return !sourceModel()->index(sourceRow, OnlineList::Username, sourceParent).data().toString().isEmpty();
}

OnlinePage::OnlinePage(Engine& engine, QWidget* parent)
    : QWidget(parent), engine_(engine), count_(new QLabel), silence_(new QLabel),
      showEmpty_(new QCheckBox(QStringLiteral("Show empty slots"))), filter_(new OnlineFilter(engine.onlineList(), this)),
      table_(new QTableView)
{
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(count_);
    silence_->setObjectName(QStringLiteral("serverSilence"));
    silence_->setStyleSheet(QStringLiteral("color: #a00000; font-weight: bold"));
    silence_->hide();
    top->addWidget(silence_, 1);
    top->addStretch();
    top->addWidget(showEmpty_);
    layout->addLayout(top);
    layout->addWidget(table_, 1);

    table_->setModel(filter_);
    table_->verticalHeader()->hide();
    // The Id column stays in the model but is never shown.
    table_->setColumnHidden(OnlineList::Id, true);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSortingEnabled(true);
    table_->sortByColumn(OnlineList::Slot, Qt::AscendingOrder);
    // A date and time stays on one line; the last column takes what is left.
    table_->setWordWrap(false);
    table_->setAlternatingRowColors(true);
    table_->horizontalHeader()->setStretchLastSection(true);
    table_->horizontalHeader()->setSectionsMovable(false);
    table_->setItemDelegateForColumn(OnlineList::Username, new ColourTextDelegate(table_));
    // The menu is parented to the table, which thus owns it, and it takes right-clicks itself.
    menu_ = new OnlinePlayerMenu(table_, engine_.operatorModeration());
    connect(table_, &QTableView::doubleClicked, this,
            [this](const QModelIndex& index) { menu_->showAt(table_->visualRect(index).center()); });
    connect(showEmpty_, &QCheckBox::toggled, filter_, &OnlineFilter::setShowEmpty);
    refresh();
}

void OnlinePage::refresh()
{
    const LinkHealth& health = engine_.linkHealth();
    const bool silent = health.serverSilent();
    // While the server is silent the count reads, for example, "Online Players: ?/" followed by
    // the maximum, and the label is disabled.
    count_->setText(QStringLiteral("Online Players: %1/%2")
                        .arg(silent ? QStringLiteral("?") : QString::number(engine_.slots().OnlinePlayerCount))
                        .arg(engine_.playerMaximum()));
    count_->setEnabled(!silent);
    silence_->setVisible(silent);
    // The warning text is set only while silent and cleared otherwise.
    silence_->setText(silent ? QStringLiteral("The server is ") + LinkHealth::describe(health.rcon())
                                   + QStringLiteral(": the list below is its last answer")
                             : QString());
}

} // namespace zentravo
