/*
 * Builds the Auto Playlist page: a flat list of the automatic playlist's entries, an Add panel of
 * three combo boxes, and a row of action buttons. Each button hands the chosen values or the
 * selected row's position to the AutoPlaylist object. The moves and Delete then select the
 * position that call returns. The page redraws itself through showList whenever the playlist emits
 * changed. showList keeps the selection by position, marks the entry the playlist reports, and
 * brings the Start/Stop text and the startup box in line with the playlist's state.
 */
#include "ui/AutoPlaylistPage.h"

#include "maps/AutoPlaylist.h"
#include "maps/MapTable.h"
#include "maps/PlaylistTable.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace zentravo {

namespace {

// Makes a push button with the given object name; the layout it is later added to takes ownership.
QPushButton* button(const QString& text, const char* name)
{
    auto* b = new QPushButton(text);
    b->setObjectName(QLatin1String(name));
    return b;
}

} // namespace

AutoPlaylistPage::AutoPlaylistPage(AutoPlaylist& autoPlaylist, QWidget* parent) : QWidget(parent), auto_(autoPlaylist)
{
    auto* hint = new QLabel(QStringLiteral(
        "Use Auto Playlist to have the server automatically switch playlists, add playlist and click Start"));
    hint->setWordWrap(true);

    entries_ = new QTreeWidget;
    entries_->setObjectName(QStringLiteral("entries"));
    entries_->setHeaderLabels({QStringLiteral("ID"), QStringLiteral("Playlist")});
    entries_->setRootIsDecorated(false);
    entries_->setSelectionMode(QAbstractItemView::SingleSelection);

    gameType_ = new QComboBox;
    gameType_->setObjectName(QStringLiteral("gameType"));
    // The blank first item makes combo index 0 mean "none chosen". The Add handler subtracts 1, so
    // the blank passes -1 and the third game type (combo index 3) passes 2.
    gameType_->addItem(QString());
    for (int t = 0; t < PlaylistTable::GameTypeCount; ++t)
        gameType_->addItem(AutoPlaylist::gameTypeName(t));
    mode_ = new QComboBox;
    mode_->setObjectName(QStringLiteral("gameMode"));
    // Same blank-first rule as the game type: the blank becomes -1 and mode m becomes m.
    mode_->addItem(QString());
    for (int m = 0; m < PlaylistTable::ModeCount; ++m)
        mode_->addItem(modeNameOf(m));
    map_ = new QComboBox;
    map_->setObjectName(QStringLiteral("map"));
    // "Default Rotation" takes index 0 and the loop adds map rows from 1, so a combo index equals
    // its MapTable row and is passed without an offset.
    map_->addItem(QStringLiteral("Default Rotation"));
    for (int row = 1; row < MapTable::RowCount; ++row)
        map_->addItem(MapTable::row(row).displayName);
    QPushButton* add = button(QStringLiteral("Add"), "add");
    connect(add, &QPushButton::clicked, this, [this] {
        auto_.add(gameType_->currentIndex() - 1, mode_->currentIndex() - 1, map_->currentIndex());
    });

    auto* addPanel = new QGroupBox(QStringLiteral("Add Playlist"));
    auto* form = new QFormLayout(addPanel);
    form->addRow(QStringLiteral("Game Type"), gameType_);
    form->addRow(QStringLiteral("Game Mode"), mode_);
    form->addRow(QStringLiteral("Map"), map_);
    form->addRow(add);

    startStop_ = button(QStringLiteral("Start"), "startStop");
    // The click toggles by the playlist's current state; the button's text is set only in
    // showList.
    connect(startStop_, &QPushButton::clicked, this, [this] { auto_.running() ? auto_.stop() : auto_.start(); });
    QPushButton* startSelected = button(QStringLiteral("Start Selected"), "startSelected");
    // selected() gives -1 when no row is selected, and that value is passed on as it is.
    connect(startSelected, &QPushButton::clicked, this, [this] { auto_.startSelected(selected()); });
    QPushButton* up = button(QStringLiteral("Move Up"), "moveUp");
    // The position returned by the playlist is selected afterwards; select ignores a position that
    // has no row.
    connect(up, &QPushButton::clicked, this, [this] { select(auto_.moveUp(selected())); });
    QPushButton* down = button(QStringLiteral("Move Down"), "moveDown");
    connect(down, &QPushButton::clicked, this, [this] { select(auto_.moveDown(selected())); });
    QPushButton* remove = button(QStringLiteral("Delete"), "remove");
    connect(remove, &QPushButton::clicked, this, [this] { select(auto_.remove(selected())); });
    runOnStartup_ = new QCheckBox(QStringLiteral("Run on startup"));
    runOnStartup_->setObjectName(QStringLiteral("runOnStartup"));
    // The box listens to clicked, so only the operator's clicks reach the playlist, not the state
    // set in showList.
    connect(runOnStartup_, &QCheckBox::clicked, this, [this](bool on) { auto_.setRunOnStartup(on); });

    auto* buttons = new QHBoxLayout;
    // The casts give the initializer list one element type, since the buttons are held as
    // different pointer types.
    for (QWidget* w : {static_cast<QWidget*>(startStop_), static_cast<QWidget*>(startSelected),
                       static_cast<QWidget*>(up), static_cast<QWidget*>(down), static_cast<QWidget*>(remove)})
        buttons->addWidget(w);
    buttons->addStretch();
    buttons->addWidget(runOnStartup_);

    auto* listColumn = new QVBoxLayout;
    listColumn->addWidget(entries_, 1);
    listColumn->addLayout(buttons);
    auto* body = new QHBoxLayout;
    body->addLayout(listColumn, 1);
    body->addWidget(addPanel, 0, Qt::AlignTop);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(hint);
    layout->addLayout(body, 1);

    // Fills the list once now; after that it is rebuilt on each change the playlist reports.
    connect(&auto_, &AutoPlaylist::changed, this, &AutoPlaylistPage::showList);
    showList();
}

int AutoPlaylistPage::selected() const
{
    QTreeWidgetItem* item = entries_->currentItem();
    // The current item can be unselected, so both tests are needed; otherwise the result is -1.
    return item && item->isSelected() ? entries_->indexOfTopLevelItem(item) : -1;
}

void AutoPlaylistPage::select(int position)
{
    // topLevelItem returns null for -1 or for a position past the end, so those calls do nothing.
    QTreeWidgetItem* item = entries_->topLevelItem(position);
    if (!item)
        return;
    entries_->setCurrentItem(item);
    entries_->scrollToItem(item);
}

void AutoPlaylistPage::showList()
{
    // The position is read before clear() deletes the items. The same row number is selected again
    // afterwards, whatever entry now stands there.
    const int keep = selected();
    const QIcon marker = style()->standardIcon(QStyle::SP_MediaPlay);
    entries_->clear();
    const QStringList& entries = auto_.entries();
    for (int i = 0; i < entries.size(); ++i) {
        // The ID column counts from 1, while positions count from 0.
        auto* item = new QTreeWidgetItem({QString::number(i + 1), entries[i]});
        if (i == auto_.markedEntry())
            item->setIcon(0, marker);
        entries_->addTopLevelItem(item);
    }
    select(keep);
    startStop_->setText(auto_.running() ? QStringLiteral("Stop") : QStringLiteral("Start"));
    // The box's signals are blocked while its state is copied from the playlist.
    const QSignalBlocker blocker(runOnStartup_);
    runOnStartup_->setChecked(auto_.runOnStartup());
}

} // namespace zentravo
