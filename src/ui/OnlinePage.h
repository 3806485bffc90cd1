#pragma once

#include <QSortFilterProxyModel>
#include <QWidget>

class QCheckBox;
class QLabel;
class QTableView;

namespace zentravo {

class Engine;
class OnlineList;
class OnlinePlayerMenu;

// The online list as shown: empty slots left out unless asked for, numbers
// sorted as numbers, every row grey while the server is silent.
class OnlineFilter : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit OnlineFilter(OnlineList& list, QObject* parent = nullptr);
    void setShowEmpty(bool show);
    bool showsEmpty() const { return showEmpty_; }
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    OnlineList& list_;
    bool showEmpty_ = false;
};

// The "Online" sub-page: the player count, the server's state when it stopped
// answering, the "Show empty slots" switch and the list. A right-click or a
// double-click on a player opens the moderation menu.
class OnlinePage : public QWidget {
    Q_OBJECT
public:
    explicit OnlinePage(Engine& engine, QWidget* parent = nullptr);

    QTableView* table() const { return table_; }
    OnlineFilter* filter() const { return filter_; }
    QCheckBox* showEmpty() const { return showEmpty_; }
    QLabel* countLabel() const { return count_; }
    QLabel* silenceLabel() const { return silence_; }
    OnlinePlayerMenu* menu() const { return menu_; }

    // Run every second with the status bar.
    void refresh();

private:
    Engine& engine_;
    QLabel* count_;
    QLabel* silence_;
    QCheckBox* showEmpty_;
    OnlineFilter* filter_;
    QTableView* table_;
    OnlinePlayerMenu* menu_;
};

} // namespace zentravo
