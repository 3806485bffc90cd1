#pragma once

#include <QWidget>

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QPushButton;
class QTreeWidget;

namespace zentravo {

class AutoPlaylist;

// Game Settings -> Auto Playlist: the cycle's entries (ID, Playlist, the
// marker on the entry last put in force), the Add panel, Start/Stop, Start
// Selected, the moves and delete, and "Run on startup". Every action is the
// automatic playlist's own; the page only shows it.
class AutoPlaylistPage final : public QWidget {
    Q_OBJECT
public:
    explicit AutoPlaylistPage(AutoPlaylist& autoPlaylist, QWidget* parent = nullptr);

private:
    void showList();
    void select(int position);
    int selected() const;

    AutoPlaylist& auto_;
    QTreeWidget* entries_ = nullptr;
    QComboBox* gameType_ = nullptr;
    QComboBox* mode_ = nullptr;
    QComboBox* map_ = nullptr;
    QPushButton* startStop_ = nullptr;
    QCheckBox* runOnStartup_ = nullptr;
};

} // namespace zentravo
