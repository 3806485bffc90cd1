/*
 * Builds the three panels of the playlist page: the running playlist with the next-playlist
 * selectors, the default map rotation checklist, and the Team Tactical game type checklist.
 * Selector changes update the labels and the SET button at once through selectionChanged, and SET
 * hands the selection to Playlists as the operator's choice; checklist clicks go to the
 * RotationEditor. Each of the two models' changed signals redraws its part of the page, and
 * refreshing_ stops those redraws from being sent back to the editor as clicks. List item i stands
 * for map row i + 1, while index 0 of the next-map box is "Default Rotation".
 */
#include "ui/PlaylistsPage.h"

#include "maps/MapTable.h"
#include "maps/Playlists.h"
#include "maps/RotationEditor.h"

#include <QAction>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace zentravo {

namespace {

// A name's position in this list is the gameType value selection() reads from the box.
const QStringList GameTypes = {
    QStringLiteral("Team Deathmatch"), QStringLiteral("Free For All"), QStringLiteral("Capture The Flag"),
    QStringLiteral("Search and Destroy"), QStringLiteral("Headquarters"), QStringLiteral("Domination"),
    QStringLiteral("Sabotage"), QStringLiteral("Demolition"), QStringLiteral("Team Tactical")};

QLabel* label(const char* name)
{
    auto* l = new QLabel;
    l->setObjectName(QLatin1String(name));
    return l;
}

QComboBox* selector(const char* name, const QStringList& items)
{
    auto* box = new QComboBox;
    box->setObjectName(QLatin1String(name));
    box->addItems(items);
    // Each box starts with nothing chosen, index -1, until the operator or showSelection picks an
    // entry.
    box->setCurrentIndex(-1);
    return box;
}

} // namespace

PlaylistsPage::PlaylistsPage(Playlists& playlists, RotationEditor& rotation, QWidget* parent)
    : QWidget(parent), playlists_(playlists), rotation_(rotation)
{
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(selectorPanel(), 1);
    layout->addWidget(rotationPanel());
    layout->addWidget(tacticalPanel());

    // The connections come before the first fill, so each later change of either model redraws the
    // page.
    connect(&playlists_, &Playlists::changed, this, &PlaylistsPage::showRunning);
    connect(&rotation_, &RotationEditor::changed, this, &PlaylistsPage::showChecklists);
    showRunning();
    showChecklists();
}

QWidget* PlaylistsPage::selectorPanel()
{
    runningPlaylist_ = label("runningPlaylist");
    runningMode_ = label("runningMode");
    runningPlayers_ = label("runningPlayers");
    nextPlaylist_ = label("nextPlaylist");

    mode_ = selector("mode", {QStringLiteral("Softcore"), QStringLiteral("Hardcore"), QStringLiteral("Barebones")});
    gameType_ = selector("gameType", GameTypes);
    players_ = selector("maxPlayers", {QStringLiteral("18"), QStringLiteral("12")});
    QStringList maps{QStringLiteral("Default Rotation")};
    // Row 0 is skipped, so next-map index n is map row n and index 0 stays "Default Rotation".
    for (int row = 1; row < MapTable::RowCount; ++row)
        maps << MapTable::row(row).displayName;
    map_ = selector("nextMap", maps);
    map_->setCurrentIndex(0);
    for (QComboBox* box : {mode_, gameType_, players_, map_})
        connect(box, &QComboBox::currentIndexChanged, this, &PlaylistsPage::selectionChanged);

    selectionLabel_ = label("selection");
    mapLabel_ = label("selectedMap");
    set_ = new QPushButton(QStringLiteral("SET"));
    set_->setObjectName(QStringLiteral("set"));
    connect(set_, &QPushButton::clicked, this,
            [this] { playlists_.applySelection(selection(), Playlists::PlaylistSource::Operator); });
    auto* loadCurrent = new QPushButton(QStringLiteral("Load Current"));
    loadCurrent->setObjectName(QStringLiteral("loadCurrent"));
    connect(loadCurrent, &QPushButton::clicked, this, [this] { showSelection(playlists_.runningSelection()); });

    auto* running = new QGroupBox(QStringLiteral("Current Playlist"));
    auto* runningLayout = new QVBoxLayout(running);
    for (QLabel* l : {runningPlaylist_, runningMode_, runningPlayers_, nextPlaylist_})
        runningLayout->addWidget(l);

    auto* next = new QGroupBox(QStringLiteral("Next Playlist"));
    auto* form = new QFormLayout(next);
    form->addRow(QStringLiteral("Game Mode"), mode_);
    form->addRow(QStringLiteral("Game Type"), gameType_);
    form->addRow(QStringLiteral("Max Players"), players_);
    form->addRow(QStringLiteral("Next Map"), map_);
    form->addRow(mapLabel_);
    form->addRow(selectionLabel_);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(set_);
    buttons->addWidget(loadCurrent);
    buttons->addStretch();
    form->addRow(buttons);

    auto* panel = new QWidget;
    auto* column = new QVBoxLayout(panel);
    column->addWidget(running);
    column->addWidget(next);
    column->addStretch();
    // Runs once here so the labels and SET match the starting selectors; it touches only this
    // panel's widgets.
    selectionChanged();
    return panel;
}

QWidget* PlaylistsPage::rotationPanel()
{
    rotationList_ = new QListWidget;
    rotationList_->setObjectName(QStringLiteral("rotation"));
    for (int row = 1; row < MapTable::RowCount; ++row) {
        auto* item = new QListWidgetItem(MapTable::row(row).displayName, rotationList_);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
    }
    connect(rotationList_, &QListWidget::itemChanged, this, &PlaylistsPage::rotationItemChanged);
    // The two actions appear on the list's right-click menu through ActionsContextMenu.
    auto* checkAll = new QAction(QStringLiteral("Check All"), rotationList_);
    checkAll->setObjectName(QStringLiteral("checkAll"));
    connect(checkAll, &QAction::triggered, this, [this] { rotation_.setAllInRotation(true); });
    auto* checkNone = new QAction(QStringLiteral("Check None"), rotationList_);
    checkNone->setObjectName(QStringLiteral("checkNone"));
    connect(checkNone, &QAction::triggered, this, [this] { rotation_.setAllInRotation(false); });
    rotationList_->addActions({checkAll, checkNone});
    rotationList_->setContextMenuPolicy(Qt::ActionsContextMenu);

    rotationSaved_ = label("rotationSaved");
    rotationSaved_->setText(QStringLiteral("Rotation Saved!"));

    auto* box = new QGroupBox(QStringLiteral("Default Map Rotation"));
    auto* layout = new QVBoxLayout(box);
    layout->addWidget(rotationList_, 1);
    layout->addWidget(rotationSaved_);
    return box;
}

QWidget* PlaylistsPage::tacticalPanel()
{
    tacticalList_ = new QListWidget;
    tacticalList_->setObjectName(QStringLiteral("tactical"));
    for (int i = 0; i < Playlists::TacticalTypeCount; ++i) {
        auto* item = new QListWidgetItem(Playlists::tacticalLabel(i), tacticalList_);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
    }
    connect(tacticalList_, &QListWidget::itemChanged, this, &PlaylistsPage::tacticalItemChanged);
    auto* box = new QGroupBox(QStringLiteral("Team Tactical Game Types"));
    auto* layout = new QVBoxLayout(box);
    layout->addWidget(tacticalList_, 1);
    return box;
}

PlaylistSelection PlaylistsPage::selection() const
{
    PlaylistSelection s;
    s.gameType = gameType_->currentIndex();
    s.mode = mode_->currentIndex();
    // Box index 0 means 18 players and index 1 means 12; no choice gives 0.
    s.maxPlayers = players_->currentIndex() == 0 ? 18 : players_->currentIndex() == 1 ? 12 : 0;
    // No map chosen, index -1, is taken as row 0, the default rotation.
    s.mapRow = qMax(0, map_->currentIndex());
    return s;
}

void PlaylistsPage::showSelection(const PlaylistSelection& s)
{
    {
        // With the four boxes blocked, setting them causes no call per box; selectionChanged runs
        // once after the block.
        const QSignalBlocker b1(mode_), b2(gameType_), b3(players_), b4(map_);
        mode_->setCurrentIndex(s.mode);
        gameType_->setCurrentIndex(s.gameType);
        // The reverse of selection(): 18 picks index 0, 12 picks index 1, and any other count
        // clears the box.
        players_->setCurrentIndex(s.maxPlayers == 18 ? 0 : s.maxPlayers == 12 ? 1 : -1);
        map_->setCurrentIndex(s.mapRow);
    }
    selectionChanged();
}

void PlaylistsPage::selectionChanged()
{
    const PlaylistSelection s = selection();
    const int number = selectionNumber(s);
    selectionLabel_->setText(selectionLabel(s));
    // A selection number of -1 turns the label red; only a number above 0 enables SET, so 0 leaves
    // the label plain and SET disabled.
    selectionLabel_->setStyleSheet(number == -1 ? QStringLiteral("color: red") : QString());
    set_->setEnabled(number > 0);
    mapLabel_->setText(QStringLiteral("Selected next map: ")
                       + (s.mapRow == 0 ? QStringLiteral("Default") : map_->currentText()));
}

void PlaylistsPage::showRunning()
{
    runningPlaylist_->setText(playlists_.runningPlaylistText());
    runningMode_->setText(playlists_.runningModeText());
    runningPlayers_->setText(playlists_.runningPlayersText());
    nextPlaylist_->setText(playlists_.nextPlaylistText());
    // The selectors start from the running playlist, on the default rotation.
    if (!selectorsFilled_ && playlists_.currentPlaylist() != 0) {
        selectorsFilled_ = true;
        PlaylistSelection running = playlists_.runningSelection();
        running.mapRow = 0;
        showSelection(running);
    }
}

void PlaylistsPage::showChecklists()
{
    // refreshing_ makes the two itemChanged handlers ignore the check states set here.
    refreshing_ = true;
    for (int row = 1; row < MapTable::RowCount; ++row)
        rotationList_->item(row - 1)->setCheckState(rotation_.inRotation(row) ? Qt::Checked : Qt::Unchecked);
    for (int i = 0; i < Playlists::TacticalTypeCount; ++i)
        tacticalList_->item(i)->setCheckState(rotation_.tacticalAllowed(i) ? Qt::Checked : Qt::Unchecked);
    // The "Rotation Saved!" label shows only while the editor reports the rotation saved.
    rotationSaved_->setVisible(rotation_.rotationSaved());
    refreshing_ = false;
}

void PlaylistsPage::rotationItemChanged(QListWidgetItem* item)
{
    if (refreshing_)
        return;
    // The item's list position plus one is the map row: the first item is map row 1.
    rotation_.setInRotation(rotationList_->row(item) + 1, item->checkState() == Qt::Checked);
}

void PlaylistsPage::tacticalItemChanged(QListWidgetItem* item)
{
    if (refreshing_)
        return;
    // Tactical items map to type indexes directly, with no offset.
    rotation_.setTacticalAllowed(tacticalList_->row(item), item->checkState() == Qt::Checked);
}

} // namespace zentravo
