/*
 * A table model of the online players. Rows are created once, one for each slot from 1 to
 * maxClients-1, and are never removed. Each row is an array of the server's raw texts, indexed by
 * Column. Other code writes cells by slot number through setCell, which finds the row by its Id
 * text and raises dataChanged only for a real change. data() turns the raw texts into display
 * text, sort keys and alignment.
 */
#include "players/OnlineList.h"

#include "players/SlotTable.h"

#include <limits>

namespace zentravo {

namespace {

// The order must follow the Column enum, because headerData indexes this list by section.
const QStringList Headers = {QStringLiteral("ID"),   QStringLiteral("Slot"),  QStringLiteral("Username"),
                             QStringLiteral("Group"), QStringLiteral("GUID"), QStringLiteral("IP"),
                             QStringLiteral("Team"), QStringLiteral("Score"), QStringLiteral("Ping"),
                             QStringLiteral("First Seen")};

} // namespace

OnlineList::OnlineList(QObject* parent) : QAbstractTableModel(parent) {}

int OnlineList::rowCount(const QModelIndex& parent) const
{
    // A flat table: no index has child rows.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int OnlineList::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QString OnlineList::displayText(Column column, const QString& cell)
{
    if (column == Team) {
        // The teamstatus team numbers; anything else is shown as the server wrote it.
        static const QStringList Names = {QStringLiteral("None"), QStringLiteral("Allies"), QStringLiteral("Axis"),
                                          QStringLiteral("Spectator")};
        bool ok = false;
        const int team = cell.toInt(&ok);
        // Example: "2" shows as "Axis", while "7" or "abc" show as written.
        return ok && team >= 0 && team < Names.size() ? Names[team] : cell;
    }
    if (column == Ping && cell == u"CNCT")
        return QStringLiteral("connecting");
    return cell;
}

QVariant OnlineList::data(const QModelIndex& index, int role) const
{
    // The bounds checks keep the row and the array index inside rows_ and its ColumnCount cells.
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= ColumnCount)
        return {};
    const Column column = Column(index.column());
    const QString& cell = rows_[index.row()][column];
    switch (role) {
    case Qt::DisplayRole:
        return displayText(column, cell);
    case SortRole:
        if (column == Slot || column == Team || column == Score || column == Ping) {
            bool ok = false;
            const int number = cell.toInt(&ok);
            if (ok)
                return number;
            // Text that is not a number: an empty cell sorts first as -1, and any other text (such
            // as "CNCT") sorts after every number at int max.
            return cell.isEmpty() ? QVariant(-1) : QVariant(std::numeric_limits<int>::max());
        }
        // Lower case lets the text columns sort without regard to case.
        return cell.toLower();
    case Qt::TextAlignmentRole:
        if (column == Slot || column == Score || column == Ping)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    default:
        return {};
    }
}

void OnlineList::setStale(bool stale)
{
    if (stale_ == stale)
        return;
    stale_ = stale;
    // Only the foreground role is reported changed. A list with no rows has no range to report.
    if (!rows_.empty())
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1), {Qt::ForegroundRole});
}

QVariant OnlineList::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 || section >= ColumnCount)
        return {};
    return Headers[section];
}

void OnlineList::createRows(int maxClients)
{
    // Runs once: a list that has rows keeps them, and below 2 clients there is no player slot.
    // Example: maxClients 5 gives rows for slots 1 to 4, inserted as rows 0 to 3.
    if (!rows_.empty() || maxClients < 2)
        return;
    beginInsertRows({}, 0, maxClients - 2);
    for (int slot = 1; slot < maxClients; ++slot) {
        Row row;
        // Id and Slot both start as the slot number. rowOfSlot finds a row by its Id text.
        row[Id] = row[Slot] = QString::number(slot);
        rows_.push_back(row);
    }
    endInsertRows();
}

int OnlineList::rowOfSlot(int slot) const
{
    const QString key = QString::number(slot);
    // A linear search over at most maxClients-1 rows.
    for (size_t i = 0; i < rows_.size(); ++i) {
        if (rows_[i][Id] == key)
            return static_cast<int>(i);
    }
    return -1;
}

QString OnlineList::cell(int slot, Column column) const
{
    const int row = rowOfSlot(slot);
    return row < 0 ? QString() : rows_[row][column];
}

bool OnlineList::setCell(int slot, Column column, const QString& text)
{
    const int row = rowOfSlot(slot);
    if (row < 0)
        return false;
    QString& current = rows_[row][column];
    if (current != text) {
        current = text;
        // Counted only for a real change, which is what cellWrites() reports.
        ++cellWrites_;
        const QModelIndex changed = index(row, column);
        Q_EMIT dataChanged(changed, changed, {Qt::DisplayRole});
    }
    return true;
}

void OnlineList::clearRow(int slot)
{
    // Id and Slot stay. Each cell goes through setCell, so a cell that is already empty emits
    // nothing.
    for (int column = Username; column <= FirstSeen; ++column)
        setCell(slot, Column(column), QString());
}

void OnlineList::clearFreeRows(const SlotTable& table)
{
    // The same bounds as the rows: slots 1 to maxClients-1, and only numbers SlotTable accepts.
    for (int slot = 1; slot < table.maxClients() && SlotTable::isSlot(slot); ++slot) {
        if (table[slot].Name.isEmpty())
            clearRow(slot);
    }
}

void OnlineList::fillEmptyTeamAndScore()
{
    // setCell replaces a cell's text in place and never resizes rows_, so the references of this
    // loop stay valid while it writes.
    for (const Row& row : rows_) {
        if (row[Username].isEmpty())
            continue;
        // The slot number is read back from the Id text that createRows wrote.
        const int slot = row[Id].toInt();
        if (row[Team].isEmpty())
            setCell(slot, Team, QStringLiteral("0"));
        if (row[Score].isEmpty())
            setCell(slot, Score, QStringLiteral("0"));
    }
}

} // namespace zentravo
