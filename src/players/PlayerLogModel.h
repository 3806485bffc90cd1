#pragma once

#include "players/PlayerDatabase.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

namespace zentravo {

// The player log: the player database as a list the operator browses. Rows
// are read a block at a time as the list scrolls to them; the order and the
// search run in the database, so a million records cost no more than a
// hundred. A refresh reads the loaded rows again and tells the list only
// about the rows that changed.
class PlayerLogModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Id, Status, Username, Group, Guid, FirstSeen, LastSeen, Server, ColumnCount };
    // The status column's mark: true online, false offline; none for a record without a name.
    static constexpr int OnlineRole = Qt::UserRole + 1;
    // Rows read per block: a screen and more.
    static constexpr int BlockSize = 200;

    // The group column's text for a stored group value ("D", "0", a name).
    using GroupNamer = std::function<QString(const QString& stored)>;

    PlayerLogModel(PlayerDatabase& database, GroupNamer groupName, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;
    // Orders by a column (not the status column) and reads the first block again.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    // A header click: the first click sorts descending, every further click
    // (on any column) reverses. The order applied; nothing for a column that
    // does not sort.
    std::optional<Qt::SortOrder> headerClicked(int column);
    int sortColumn() const { return sortColumn_; }
    Qt::SortOrder sortOrder() const { return order_.descending ? Qt::DescendingOrder : Qt::AscendingOrder; }

    // Only records whose name or GUID holds the piece ("" = all); reads afresh.
    void setSearch(const QString& piece);
    QString search() const { return order_.piece; }

    // Empties the list and reads the first block; false on a database error.
    bool reload();
    // Reads the loaded rows again: changed rows are announced as changed,
    // new and vanished ones inserted and removed, the rest left alone.
    // False on a database error (the rows stay as they were).
    bool refresh();
    // The records of the players online now.
    void setOnlineIds(const QSet<int>& ids);

    // Records the order and search list (at the last reload or refresh).
    int totalCount() const { return total_; }
    // Every row the order lists is loaded.
    bool fullyLoaded() const { return atEnd_; }
    int recordId(int row) const;
    QString cell(int row, Column column) const;
    int rowOfRecord(int id) const { return rowOfId_.value(id, -1); }

    // Deletes the record of a row from the database and the list; false when
    // the database did not remove it.
    bool deleteRow(int row);

private:
    bool read(int offset, int limit, QList<PlayerDatabase::ListedRecord>* out, int* scanned);
    void reindex();
    void recount();

    PlayerDatabase& database_;
    GroupNamer groupName_;
    PlayerDatabase::ListOrder order_;
    int sortColumn_ = Id;
    bool clickToggle_ = false; // shared by every column: the next click sorts ascending when set
    QList<PlayerDatabase::ListedRecord> rows_;
    QHash<int, int> rowOfId_;
    QSet<int> online_;
    int scanned_ = 0;   // database rows gone through so far (a search skips some)
    bool atEnd_ = true; // the last read found no more rows
    int total_ = 0;
};

} // namespace zentravo
