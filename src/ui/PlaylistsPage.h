#pragma once

#include "maps/PlaylistTable.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace zentravo {

class Playlists;
class RotationEditor;

// Game Settings -> Playlists: the running playlist, the next-playlist
// selectors (mode, game type, players, next map) and SET, the default map
// rotation and the Team Tactical sub-game types. The engine's playlists,
// next map and rotation editor do the work; the page shows their state.
class PlaylistsPage final : public QWidget {
    Q_OBJECT
public:
    PlaylistsPage(Playlists& playlists, RotationEditor& rotation, QWidget* parent = nullptr);

    PlaylistSelection selection() const;

private:
    QWidget* selectorPanel();
    QWidget* rotationPanel();
    QWidget* tacticalPanel();
    void showRunning();
    void showSelection(const PlaylistSelection& selection);
    void selectionChanged();
    void showChecklists();
    void rotationItemChanged(QListWidgetItem* item);
    void tacticalItemChanged(QListWidgetItem* item);

    Playlists& playlists_;
    RotationEditor& rotation_;
    QLabel* runningPlaylist_ = nullptr;
    QLabel* runningMode_ = nullptr;
    QLabel* runningPlayers_ = nullptr;
    QLabel* nextPlaylist_ = nullptr;
    QComboBox* mode_ = nullptr;
    QComboBox* gameType_ = nullptr;
    QComboBox* players_ = nullptr;
    QComboBox* map_ = nullptr;
    QLabel* selectionLabel_ = nullptr;
    QLabel* mapLabel_ = nullptr;
    QPushButton* set_ = nullptr;
    QListWidget* rotationList_ = nullptr;
    QLabel* rotationSaved_ = nullptr;
    QListWidget* tacticalList_ = nullptr;
    bool selectorsFilled_ = false;
    bool refreshing_ = false; // checklist changes made by showChecklists
};

} // namespace zentravo
