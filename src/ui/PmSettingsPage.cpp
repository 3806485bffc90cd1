/*
 * Builds one row per announcement kind, each a two-button exclusive group, placed in the screen
 * order of ShownRows but stored in choices_ by the kind's integer value. showModes reads the
 * config's PMSettings through AnnounceModes and checks button 0 or 1 in each group. saveModes runs
 * on any click in any group: it gathers every group's checked id in kind order and hands the full
 * list to the message editor. It then re-reads the config, so the radios always end up matching
 * what was stored. The constructor calls showModes last, because showModes needs every group to
 * exist.
 */
#include "ui/PmSettingsPage.h"

#include "core/Config.h"
#include "core/AnnounceModes.h"
#include "messages/MessageEditor.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

namespace zentravo {

namespace {

// Pairs a kind with its row caption; the second button's caption is chosen from the kind, not
// stored here.
struct Row {
    AnnounceKind kind;
    const char* label;
};

// Top to bottom as the page shows them; the stored order is the kind order.
constexpr std::array<Row, PmSettingsPage::Rows> ShownRows = {{
    {AnnounceKind::Welcome, "Welcome Message:"},
    {AnnounceKind::LanguageWarn, "Language Warn:"},
    {AnnounceKind::LanguageKick, "Language Kick:"},
    {AnnounceKind::WeaponWarn, "Weapon Warn:"},
    {AnnounceKind::WeaponKick, "Weapon Kick:"},
    {AnnounceKind::AdminCheck, "Admincheck:"},
    {AnnounceKind::SecondChanceWarn, "2nd Chance Warn:"},
    {AnnounceKind::SecondChanceKick, "2nd Chance Kick:"},
    {AnnounceKind::SetGroup, "Setgroup:"},
    {AnnounceKind::Rules, "Rules:"},
    {AnnounceKind::Rank, "Rank:"},
    {AnnounceKind::TopPlayers, "Top Players:"},
}};

} // namespace

PmSettingsPage::PmSettingsPage(MessageEditor& editor, const Config& config, QWidget* parent)
    : QWidget(parent), editor_(editor), config_(config)
{
    auto* page = new QVBoxLayout(this);
    auto* heading = new QLabel(QStringLiteral("Set how the messages should be announced on the server: Global or "
                                              "Private PM. You can also hide some kick announcements"));
    heading->setWordWrap(true);
    page->addWidget(heading);

    auto* grid = new QGridLayout;
    int line = 0;
    // Every kind value from 0 to Rows-1 must appear exactly once in ShownRows, so that each slot
    // of choices_ is filled before showModes and saveModes walk it by kind.
    for (const Row& row : ShownRows) {
        const int kind = static_cast<int>(row.kind);
        auto* global = new QRadioButton(QStringLiteral("Global"));
        auto* second = new QRadioButton(AnnounceModes::isKick(row.kind) ? QStringLiteral("Hide") : QStringLiteral("Private PM"));
        // The object names carry the kind number, not the screen line: kind 3 gives "pm3Global"
        // and "pm3Second" wherever its row is shown.
        global->setObjectName(QStringLiteral("pm%1Global").arg(kind));
        second->setObjectName(QStringLiteral("pm%1Second").arg(kind));
        auto* group = new QButtonGroup(this);
        // Ids 0 and 1 are the values showModes checks and saveModes reads back through checkedId.
        group->addButton(global, 0);
        group->addButton(second, 1);
        connect(group, &QButtonGroup::buttonClicked, this, &PmSettingsPage::saveModes);
        choices_[static_cast<std::size_t>(kind)] = group;
        grid->addWidget(new QLabel(QLatin1String(row.label)), line, 0);
        grid->addWidget(global, line, 1);
        grid->addWidget(second, line, 2);
        ++line;
    }
    grid->setColumnStretch(3, 1);
    page->addLayout(grid);
    page->addStretch();
    showModes();
}

void PmSettingsPage::showModes()
{
    const AnnounceModes modes = AnnounceModes::fromValues(config_.PMSettings);
    for (int kind = 0; kind < Rows; ++kind) {
        const bool second = modes.usesSecondOption(static_cast<AnnounceKind>(kind));
        // Checking one button of an exclusive group unchecks the other, and setChecked does not
        // emit buttonClicked, so showing the modes never calls saveModes.
        choices_[static_cast<std::size_t>(kind)]->button(second ? 1 : 0)->setChecked(true);
    }
}

void PmSettingsPage::saveModes()
{
    QStringList values;
    for (const QButtonGroup* group : choices_)
        values << QString::number(group->checkedId() == 1 ? 1 : 0);
    editor_.setAnnounceModes(values);
    showModes(); // a refused save shows what is still stored
}

} // namespace zentravo
