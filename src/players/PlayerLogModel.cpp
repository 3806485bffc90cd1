#include "players/PlayerLogModel.h"

#include <algorithm>

namespace zentravo {

namespace {

using Record = PlayerDatabase::ListedRecord;
using Order = PlayerDatabase::ListOrder;

// The record columns the list shows; kills and deaths are not among them.
bool sameShown(const Record& a, const Record& b)
{
    return a.id == b.id && a.userName == b.userName && a.group == b.group && a.guid == b.guid
        && a.firstSeen == b.firstSeen && a.lastSeen == b.lastSeen && a.server == b.server;
}

std::optional<Order::Column> orderOf(int column)
{
    switch (column) {
    case PlayerLogModel::Id:
        return Order::Id;
    case PlayerLogModel::Username:
        return Order::UserName;
    case PlayerLogModel::Group:
        return Order::Group;
    case PlayerLogModel::Guid:
        return Order::Guid;
    case PlayerLogModel::FirstSeen:
        return Order::FirstSeen;
    case PlayerLogModel::LastSeen:
        return Order::LastSeen;
    case PlayerLogModel::Server:
        return Order::Server;
    default:
        return std::nullopt; // the status mark is not stored
    }
}

} // namespace

PlayerLogModel::PlayerLogModel(PlayerDatabase& database, GroupNamer groupName, QObject* parent)
    : QAbstractTableModel(parent), database_(database), groupName_(std::move(groupName))
{
}

int PlayerLogModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int PlayerLogModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant PlayerLogModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rows_.size())
        return {};
    const Record& r = rows_[index.row()];
    if (index.column() == Status) {
        if (r.userName.isEmpty())
            return {};
        const bool online = online_.contains(r.id);
        if (role == OnlineRole)
            return online;
        if (role == Qt::ToolTipRole)
            return online ? QStringLiteral("Online") : QStringLiteral("Offline");
        return {};
    }
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
        return cell(index.row(), static_cast<Column>(index.column()));
    return {};
}

QVariant PlayerLogModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static const QStringList titles{QStringLiteral("ID"),   QString(),
                                    QStringLiteral("Username"), QStringLiteral("Group"),
                                    QStringLiteral("GUID"), QStringLiteral("First Seen"),
                                    QStringLiteral("Last Seen"), QStringLiteral("Server")};
    return titles.value(section);
}

QString PlayerLogModel::cell(int row, Column column) const
{
    if (row < 0 || row >= rows_.size())
        return {};
    const Record& r = rows_[row];
    switch (column) {
    case Id:
        return QString::number(r.id);
    case Username:
        return r.userName;
    case Group:
        return groupName_ ? groupName_(r.group) : r.group;
    case Guid:
        return r.guid;
    case FirstSeen:
        return r.firstSeen;
    case LastSeen:
        return r.lastSeen;
    case Server:
        return r.server;
    default:
        return {};
    }
}

int PlayerLogModel::recordId(int row) const
{
    return row >= 0 && row < rows_.size() ? rows_[row].id : 0;
}

bool PlayerLogModel::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && !atEnd_;
}

void PlayerLogModel::fetchMore(const QModelIndex& parent)
{
    if (parent.isValid() || atEnd_)
        return;
    QList<Record> more;
    int scanned = 0;
    if (!read(scanned_, BlockSize, &more, &scanned)) {
        atEnd_ = true; // a failing database is not asked again by every scroll
        return;
    }
    scanned_ += scanned;
    atEnd_ = scanned < BlockSize;
    // Rows added since the first block may have pushed some of these up: never list one twice.
    more.erase(std::remove_if(more.begin(), more.end(), [this](const Record& r) { return rowOfId_.contains(r.id); }),
               more.end());
    if (more.isEmpty())
        return;
    const int first = static_cast<int>(rows_.size());
    beginInsertRows({}, first, first + static_cast<int>(more.size()) - 1);
    rows_.append(more);
    reindex();
    endInsertRows();
}

bool PlayerLogModel::read(int offset, int limit, QList<Record>* out, int* scanned)
{
    const auto page = database_.listPage(order_, offset, limit);
    if (!page)
        return false;
    *out = page->records;
    *scanned = page->scanned;
    return true;
}

void PlayerLogModel::reindex()
{
    rowOfId_.clear();
    rowOfId_.reserve(rows_.size());
    for (int row = 0; row < rows_.size(); ++row)
        rowOfId_.insert(rows_[row].id, row);
}

bool PlayerLogModel::reload()
{
    QList<Record> first;
    int scanned = 0;
    const bool ok = read(0, BlockSize, &first, &scanned);
    beginResetModel();
    rows_ = ok ? first : QList<Record>();
    scanned_ = scanned;
    atEnd_ = !ok || scanned < BlockSize;
    reindex();
    endResetModel();
    recount();
    return ok;
}

bool PlayerLogModel::refresh()
{
    const int limit = std::max(scanned_, static_cast<int>(BlockSize));
    QList<Record> fresh;
    int scanned = 0;
    if (!read(0, limit, &fresh, &scanned))
        return false;
    scanned_ = scanned;
    atEnd_ = scanned < limit;

    QSet<int> freshIds;
    freshIds.reserve(fresh.size());
    for (const Record& r : std::as_const(fresh))
        freshIds.insert(r.id);

    // Rows whose record is no longer listed go, in runs from the bottom up.
    for (int row = static_cast<int>(rows_.size()) - 1; row >= 0;) {
        if (freshIds.contains(rows_[row].id)) {
            --row;
            continue;
        }
        int first = row;
        while (first > 0 && !freshIds.contains(rows_[first - 1].id))
            --first;
        beginRemoveRows({}, first, row);
        rows_.remove(first, row - first + 1);
        endRemoveRows();
        row = first - 1;
    }
    QSet<int> kept;
    kept.reserve(rows_.size());
    for (const Record& r : std::as_const(rows_))
        kept.insert(r.id);
    // The kept rows must stand in the order the database gives now; a record
    // that moved (its sort column changed) makes the list read afresh.
    {
        int at = 0;
        for (const Record& r : std::as_const(fresh)) {
            if (!kept.contains(r.id))
                continue;
            if (rows_[at].id != r.id) {
                beginResetModel();
                rows_ = fresh;
                reindex();
                endResetModel();
                recount();
                return true;
            }
            ++at;
        }
    }
    // New records go in where the order puts them, in runs.
    for (int row = 0; row < fresh.size();) {
        if (kept.contains(fresh[row].id)) {
            ++row;
            continue;
        }
        int last = row;
        while (last + 1 < fresh.size() && !kept.contains(fresh[last + 1].id))
            ++last;
        beginInsertRows({}, row, last);
        rows_.insert(row, last - row + 1, Record());
        std::copy(fresh.cbegin() + row, fresh.cbegin() + last + 1, rows_.begin() + row);
        endInsertRows();
        row = last + 1;
    }
    // Every row now holds its record: the ones whose shown text changed are told, in runs.
    QList<std::pair<int, int>> changed;
    for (int row = 0; row < fresh.size(); ++row) {
        if (sameShown(rows_[row], fresh[row]))
            continue;
        if (!changed.isEmpty() && changed.last().second == row - 1)
            changed.last().second = row;
        else
            changed.append({row, row});
    }
    rows_ = fresh;
    reindex();
    for (const auto& [first, last] : std::as_const(changed))
        Q_EMIT dataChanged(index(first, 0), index(last, ColumnCount - 1));
    recount();
    return true;
}

void PlayerLogModel::recount()
{
    // A list read to its end is its own count: a search need not read the table twice.
    if (atEnd_)
        total_ = static_cast<int>(rows_.size());
    else
        total_ = database_.listCount(order_).value_or(std::max(total_, static_cast<int>(rows_.size())));
}

void PlayerLogModel::setOnlineIds(const QSet<int>& ids)
{
    if (ids == online_)
        return;
    QSet<int> flipped = ids;
    flipped.unite(online_);
    flipped.subtract(QSet<int>(ids).intersect(online_));
    online_ = ids;
    QList<int> redraw;
    for (const int id : std::as_const(flipped)) {
        const int row = rowOfRecord(id);
        if (row >= 0 && !rows_[row].userName.isEmpty()) // a record without a name shows no mark
            redraw.append(row);
    }
    std::sort(redraw.begin(), redraw.end());
    for (const int row : std::as_const(redraw))
        Q_EMIT dataChanged(index(row, Status), index(row, Status), {OnlineRole, Qt::ToolTipRole});
}

void PlayerLogModel::sort(int column, Qt::SortOrder order)
{
    const std::optional<Order::Column> by = orderOf(column);
    if (!by)
        return;
    sortColumn_ = column;
    order_.column = *by;
    order_.descending = order == Qt::DescendingOrder;
    reload();
}

std::optional<Qt::SortOrder> PlayerLogModel::headerClicked(int column)
{
    if (!orderOf(column))
        return std::nullopt;
    const Qt::SortOrder order = clickToggle_ ? Qt::AscendingOrder : Qt::DescendingOrder;
    clickToggle_ = !clickToggle_;
    sort(column, order);
    return order;
}

void PlayerLogModel::setSearch(const QString& piece)
{
    if (piece == order_.piece)
        return;
    order_.piece = piece;
    reload();
}

bool PlayerLogModel::deleteRow(int row)
{
    const int id = recordId(row);
    if (id == 0 || !database_.deleteRecord(id))
        return false;
    beginRemoveRows({}, row, row);
    rows_.removeAt(row);
    reindex();
    endRemoveRows();
    scanned_ = std::max(0, scanned_ - 1);
    total_ = std::max(0, total_ - 1);
    return true;
}

} // namespace zentravo
