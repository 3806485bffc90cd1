#pragma once

#include <QWidget>

#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPoint;
class QPushButton;
class QTableView;

namespace zentravo {

class Engine;
class PlayerLogActions;
class PlayerLogModel;

// The "Player Log" page: every record of the player database, read as the
// list scrolls, sorted and searched by the database, online players marked.
// "Auto Update" refreshes the shown rows after each player-list poll, "Auto
// Scroll" keeps the last loaded row in view; Delete and the right-click menu
// act on the record of a row.
class PlayerLogPage : public QWidget {
    Q_OBJECT
public:
    explicit PlayerLogPage(Engine& engine, QWidget* parent = nullptr);
    ~PlayerLogPage() override;

    PlayerLogModel& model() { return *model_; }
    QTableView* table() const { return table_; }
    QLineEdit* searchBox() const { return search_; }
    QLabel* countLabel() const { return count_; }
    QCheckBox* autoUpdateBox() const { return autoUpdate_; }
    QCheckBox* autoScrollBox() const { return autoScroll_; }
    QPushButton* deleteButton() const { return delete_; }

    // Reads the list afresh (the "Refresh" button; showing the page).
    void reload();
    // Refreshes what changed: the online marks, and the rows when a poll came in.
    void statusRefreshed();
    // Opens the record menu for the row under a point of the table's viewport.
    void showMenuAt(const QPoint& pos);
    // Deletes the selected row's record after asking.
    void deleteSelected();

    // Widths of the columns after the ID ("PL Columns"), and putting stored ones back.
    QStringList columnWidths() const;
    void applyColumnWidths(const QStringList& widths);

Q_SIGNALS:
    // The operator resized a column.
    void columnWidthsChanged();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void afterRead(bool ok);
    void saveOption(const QString& key, bool on);

    Engine& engine_;
    std::unique_ptr<PlayerLogModel> model_;
    std::unique_ptr<PlayerLogActions> actions_;
    QTableView* table_ = nullptr;
    QLineEdit* search_ = nullptr;
    QLabel* count_ = nullptr;
    QCheckBox* autoUpdate_ = nullptr;
    QCheckBox* autoScroll_ = nullptr;
    QPushButton* delete_ = nullptr;
    int pollsSeen_ = -1; // status replies parsed at the last row refresh
    bool applyingWidths_ = false;
};

} // namespace zentravo
