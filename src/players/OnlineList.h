#pragma once

#include <QAbstractTableModel>
#include <QStringList>

#include <array>
#include <vector>

namespace zentravo {

class SlotTable;

// The operator's list of online players: one fixed row per slot
// 1..MaxClients-1. Cells are written only when their text changes, so a poll
// that changes nothing redraws nothing. Cells hold the server's text; the
// display role puts it in words (a team's name, "connecting"), the sort role
// gives numbers for the number columns.
class OnlineList : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Id, Slot, Username, Group, Guid, Ip, Team, Score, Ping, FirstSeen, ColumnCount };

    // The role that sorts: numbers for slot, team, score and ping (a
    // connecting player sorts after every ping), text for the rest.
    static constexpr int SortRole = Qt::UserRole + 1;

    explicit OnlineList(QObject* parent = nullptr);

    // What a cell shows: "1" -> "Allies", "CNCT" -> "connecting".
    static QString displayText(Column column, const QString& cell);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Creates the rows when the list is empty.
    void createRows(int maxClients);
    // The row showing a slot; -1 when none.
    int rowOfSlot(int slot) const;
    QString cell(int slot, Column column) const;
    // Writes a cell when its text differs; false when the slot has no row.
    bool setCell(int slot, Column column, const QString& text);
    // Empties "Username" to "First Seen" of the slot's row.
    void clearRow(int slot);
    // clearRow for every slot whose table entry is free.
    void clearFreeRows(const SlotTable& table);
    // Writes "0" into empty "Team" and "Score" cells of occupied rows.
    void fillEmptyTeamAndScore();

    // The server stopped answering: the rows are its last answer, history
    // (views grey them; every cell is reported changed).
    void setStale(bool stale);
    bool isStale() const { return stale_; }

    // How many cells were actually rewritten (a redraw measure).
    qint64 cellWrites() const { return cellWrites_; }

private:
    using Row = std::array<QString, ColumnCount>;
    std::vector<Row> rows_;
    qint64 cellWrites_ = 0;
    bool stale_ = false;
};

} // namespace zentravo
