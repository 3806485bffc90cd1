/*
 * Shows the player database through a PlayerLogModel in a single-selection table, with a search
 * box, Refresh and Delete buttons, and the Auto Update and Auto Scroll options. The model turns
 * stored group values into names through the engine's group table, and PlayerLogActions carries
 * out deletes, group changes and moderation on the record behind a row. Each read of the model
 * ends in afterRead, which reports a failed read, updates the total count and follows the last row
 * when Auto Scroll is on. The engine's statusRefresh drives statusRefreshed, which refreshes rows
 * at most once per new poll reply while the page is visible.
 */
#include "ui/PlayerLogPage.h"

#include "core/Config.h"
#include "core/RunState.h"
#include "engine/Engine.h"
#include "logs/ActivityLog.h"
#include "logs/EditedSetting.h"
#include "permissions/GroupAssignment.h"
#include "permissions/GroupTable.h"
#include "permissions/Moderation.h"
#include "permissions/PlayerLogActions.h"
#include "players/PlayerLogModel.h"
#include "players/SlotTable.h"
#include "engine/EngineParts.h"
#include "ui/ColourText.h"
#include "ui/PlayerMenuEntries.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QKeyEvent>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

namespace zentravo {

namespace {

constexpr int MaxColumnWidth = 10000; // wider than any screen: a stored value beyond it is not a width

// The status column: a green mark for a player online now, a grey one for a record of someone away.
class StatusMarkDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The base paint draws background and selection first, then the mark goes on top; a cell with
    // no OnlineRole value gets no mark. The circle is half the shorter side, centred: a 24 by 20
    // cell gets a 10 pixel circle.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::paint(painter, option, index);
        const QVariant online = index.data(PlayerLogModel::OnlineRole);
        if (!online.isValid())
            return;
        const int size = std::min(option.rect.height(), option.rect.width()) / 2;
        QRect mark(0, 0, size, size);
        mark.moveCenter(option.rect.center());
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(online.toBool() ? QColor(0, 170, 0) : QColor(170, 170, 170));
        painter->drawEllipse(mark);
        painter->restore();
    }
};

} // namespace

PlayerLogPage::PlayerLogPage(Engine& engine, QWidget* parent)
    : QWidget(parent), engine_(engine),
      model_(std::make_unique<PlayerLogModel>(
          engine.database(),
          [&engine](const QString& stored) {
              // "D" is whatever the default group is now.
              const GroupTable& groups = engine.groups();
              // Any value other than "D" is looked up by FindGroup.
              return stored == u"D" ? groups.entry(groups.DefaultGroup()).Name : groups.FindGroup(stored);
          })),
      actions_(std::make_unique<PlayerLogActions>(engine.slots(), engine.groups(), engine.prompts(),
                                                  engine.groupAssignment(), engine.operatorModeration(),
                                                  engine.poller()))
{
    search_ = new QLineEdit;
    search_->setObjectName(QStringLiteral("playerLogSearch"));
    search_->setPlaceholderText(QStringLiteral("Search name or GUID, then Enter"));
    search_->setClearButtonEnabled(true);
    auto* refresh = new QPushButton(QStringLiteral("Refresh"));
    delete_ = new QPushButton(QStringLiteral("Delete"));
    autoUpdate_ = new QCheckBox(QStringLiteral("Auto Update"));
    autoScroll_ = new QCheckBox(QStringLiteral("Auto Scroll"));
    // Both checks are set before their toggled handlers are connected below, so starting up writes
    // nothing back to the settings.
    autoUpdate_->setChecked(engine_.config().PLAutoUpdate);
    autoScroll_->setChecked(engine_.config().PLAutoScroll);
    count_ = new QLabel;

    table_ = new QTableView;
    table_->setModel(model_.get());
    table_->verticalHeader()->hide();
    // Each row is the font height plus 6 pixels.
    table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 6);
    // The hidden ID column is also left out of columnWidths and applyColumnWidths, which start at
    // Status.
    table_->setColumnHidden(PlayerLogModel::Id, true);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setWordWrap(false);
    table_->setItemDelegateForColumn(PlayerLogModel::Status, new StatusMarkDelegate(table_));
    table_->setItemDelegateForColumn(PlayerLogModel::Username, new ColourTextDelegate(table_));
    table_->setColumnWidth(PlayerLogModel::Status, 24);
    // Until the operator sizes them, dates show whole and names have room.
    const int dateWidth = table_->fontMetrics().horizontalAdvance(QStringLiteral("0000-00-00 00:00:00")) + 16;
    table_->setColumnWidth(PlayerLogModel::FirstSeen, dateWidth);
    table_->setColumnWidth(PlayerLogModel::LastSeen, dateWidth);
    // Room for 14 of the widest common letter.
    table_->setColumnWidth(PlayerLogModel::Username, table_->fontMetrics().horizontalAdvance(QLatin1Char('M')) * 14);
    QHeaderView* header = table_->horizontalHeader();
    header->setSortIndicatorShown(true);
    // Section -1 shows no column as sorted until the operator clicks one.
    header->setSortIndicator(-1, Qt::AscendingOrder);
    header->setSectionsClickable(true);
    header->setStretchLastSection(true);
    table_->setContextMenuPolicy(Qt::CustomContextMenu);

    auto* options = new QHBoxLayout;
    options->addWidget(search_, 1);
    options->addWidget(refresh);
    options->addWidget(delete_);
    options->addWidget(autoUpdate_);
    options->addWidget(autoScroll_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(options);
    layout->addWidget(table_, 1);
    layout->addWidget(count_);

    // The search runs only on Enter; afterRead gets true here, so it recounts and scrolls without
    // reporting an error.
    connect(search_, &QLineEdit::returnPressed, this, [this] {
        model_->setSearch(search_->text().trimmed());
        afterRead(true);
    });
    connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) {
        // Typing alone never searches; only emptying the box while a search is active brings the
        // full list back.
        if (text.isEmpty() && !model_->search().isEmpty()) { // cleared: every record again
            model_->setSearch(QString());
            afterRead(true);
        }
    });
    connect(refresh, &QPushButton::clicked, this, &PlayerLogPage::reload);
    connect(delete_, &QPushButton::clicked, this, &PlayerLogPage::deleteSelected);
    table_->installEventFilter(this); // the Delete key on the list
    // Each toggle changes the running configuration and stores the option as "1" or "0".
    connect(autoUpdate_, &QCheckBox::toggled, this, [this](bool on) {
        engine_.parts().config.PLAutoUpdate = on;
        saveOption(QStringLiteral("PL Auto Update"), on);
    });
    connect(autoScroll_, &QCheckBox::toggled, this, [this](bool on) {
        engine_.parts().config.PLAutoScroll = on;
        saveOption(QStringLiteral("PL Auto Scroll"), on);
    });
    connect(header, &QHeaderView::sectionClicked, this, [this, header](int column) {
        // headerClicked gives the new order for a sortable column and nothing for one that does
        // not sort.
        const auto order = model_->headerClicked(column);
        if (order)
            header->setSortIndicator(column, *order);
        else // a column that does not sort keeps the indicator where it was
            header->setSortIndicator(model_->sortColumn(), model_->sortOrder());
        afterRead(true);
    });
    connect(header, &QHeaderView::sectionResized, this, [this] {
        // applyingWidths_ is set during applyColumnWidths, so restoring stored widths is not
        // reported as the operator resizing.
        if (!applyingWidths_)
            Q_EMIT columnWidthsChanged();
    });
    connect(table_, &QWidget::customContextMenuRequested, this, &PlayerLogPage::showMenuAt);
    connect(&engine_, &Engine::statusRefresh, this, &PlayerLogPage::statusRefreshed);
}

PlayerLogPage::~PlayerLogPage() = default;

bool PlayerLogPage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == table_ && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->matches(QKeySequence::Delete)) {
        deleteSelected();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void PlayerLogPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // An empty model gets a full reload; otherwise showing the page only refreshes the rows
    // already read.
    if (model_->rowCount() == 0)
        reload();
    else
        afterRead(model_->refresh());
}

void PlayerLogPage::reload()
{
    // The online marks are set before the read so the rows come back marked, and the poll count is
    // stored so the next statusRefreshed skips this same poll.
    model_->setOnlineIds(actions_->onlineRecordIds());
    afterRead(model_->reload());
    pollsSeen_ = engine_.slots().RepliesParsed;
}

void PlayerLogPage::statusRefreshed()
{
    // The online marks are updated on every status refresh, even when the rows are not read again.
    model_->setOnlineIds(actions_->onlineRecordIds());
    // Rows are read again only for a new poll: with pollsSeen_ at 5 and RepliesParsed at 5 nothing
    // happens; at 6 the rows refresh and 6 is stored. The starting -1 never matches a real count.
    if (!autoUpdate_->isChecked() || !isVisible() || engine_.slots().RepliesParsed == pollsSeen_)
        return;
    pollsSeen_ = engine_.slots().RepliesParsed;
    afterRead(model_->refresh());
}

void PlayerLogPage::afterRead(bool ok)
{
    if (!ok)
        engine_.log().report(Severity::Error, QStringLiteral("Error loading database view!"));
    count_->setText(QStringLiteral("Total Players: %1").arg(model_->totalCount()));
    // Only a list read to its end has a last row worth following; a long one
    // would otherwise be read block after block on every refresh.
    const int rows = model_->rowCount();
    if (autoScroll_->isChecked() && rows > 0 && model_->fullyLoaded()) {
        // The last row is selected as well as scrolled into view.
        table_->selectRow(rows - 1);
        table_->scrollTo(model_->index(rows - 1, PlayerLogModel::Username));
    }
}

void PlayerLogPage::saveOption(const QString& key, bool on)
{
    writeEditedSetting(engine_.settings(), engine_.log(), engine_.state(), key,
                       on ? QStringLiteral("1") : QStringLiteral("0"));
}

namespace {

PlayerLogActions::Row rowOf(const PlayerLogModel& model, int row)
{
    // A menu or delete action gets the record ID with the row's name, GUID and group cells.
    return {model.recordId(row), model.cell(row, PlayerLogModel::Username), model.cell(row, PlayerLogModel::Guid),
            model.cell(row, PlayerLogModel::Group)};
}

} // namespace

void PlayerLogPage::showMenuAt(const QPoint& pos)
{
    const QModelIndex at = table_->indexAt(pos);
    // A click outside any row opens no menu.
    if (!at.isValid())
        return;
    // The row is selected first so that a Delete chosen from the menu acts on the row that was
    // clicked.
    table_->selectRow(at.row());
    const PlayerLogActions::Row row = rowOf(*model_, at.row());
    // A record ID of 0 marks a row with no record behind it, and such a row gets no menu.
    if (row.recordId == 0)
        return;

    QMenu menu(table_);
    // The returned tables map each created action back to its group or moderation action once exec
    // returns.
    const QHash<QAction*, OperatorModeration::GroupChoice> groupOf = addGroupMenu(menu, actions_->groupMenu(row));
    QAction* remove = menu.addAction(QStringLiteral("Delete"));
    QHash<QAction*, ModerationAction> actionOf;
    // The moderation entries appear only when actions_ finds the record's player online.
    if (actions_->onlineTarget(row)) {
        menu.addSeparator();
        actionOf = addModerationEntries(menu);
    }

    QAction* chosen = menu.exec(table_->viewport()->mapToGlobal(pos));
    // exec returns null when the menu is dismissed.
    if (!chosen)
        return;
    if (chosen == remove) {
        deleteSelected();
        return;
    }
    // An action found in neither table returns without refreshing.
    if (const auto group = groupOf.constFind(chosen); group != groupOf.constEnd())
        actions_->chooseGroup(row, *group);
    else if (const auto action = actionOf.constFind(chosen); action != actionOf.constEnd())
        actions_->requestAction(*action, row);
    else
        return;
    afterRead(model_->refresh()); // the record's group as it now stands
}

void PlayerLogPage::deleteSelected()
{
    // With single selection, at most one row is selected, so the first is the only one.
    const QModelIndexList selected = table_->selectionModel()->selectedRows();
    if (selected.isEmpty())
        return;
    const int row = selected.first().row();
    if (!actions_->confirmDelete(rowOf(*model_, row)))
        return;
    // recordDeleted is called whether or not the model's deleteRow succeeded.
    const bool deleted = model_->deleteRow(row);
    actions_->recordDeleted();
    if (deleted && model_->rowCount() > 0)
        table_->selectRow(std::min(row, model_->rowCount() - 1));
    // The count is set directly, not through afterRead, so a delete never scrolls the list.
    count_->setText(QStringLiteral("Total Players: %1").arg(model_->totalCount()));
}

QStringList PlayerLogPage::columnWidths() const
{
    QStringList widths;
    // One width per column from Status to the last, in column order; applyColumnWidths reads the
    // list in the same order.
    for (int column = PlayerLogModel::Status; column < PlayerLogModel::ColumnCount; ++column)
        widths << QString::number(table_->columnWidth(column));
    return widths;
}

void PlayerLogPage::applyColumnWidths(const QStringList& widths)
{
    applyingWidths_ = true;
    // The loop stops at whichever ends first, the list or the columns; extra entries are ignored
    // and missing ones leave their columns as they are.
    for (int i = 0; i < widths.size() && PlayerLogModel::Status + i < PlayerLogModel::ColumnCount; ++i) {
        bool ok = false;
        const int width = widths[i].trimmed().toInt(&ok);
        // An entry is applied only if it reads as a number from 1 to MaxColumnWidth: " 120 " is
        // applied, while "abc", "0" and "20000" are skipped.
        if (ok && width > 0 && width <= MaxColumnWidth)
            table_->setColumnWidth(PlayerLogModel::Status + i, width);
    }
    applyingWidths_ = false;
}

} // namespace zentravo
