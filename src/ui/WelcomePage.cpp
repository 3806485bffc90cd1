/*
 * Edits the welcome message template and its on/off switch. Each user action goes to
 * WelcomeEditor, while the shown values are read from Config. Keystrokes, the end of editing,
 * "Default", "Preview" and the checkbox each call one editor method. showSettings refills both
 * widgets from the config with their signals blocked, so the refill does not reach the editor as
 * an edit.
 */
#include "ui/WelcomePage.h"

#include "core/Config.h"
#include "messages/WelcomeEditor.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace zentravo {

WelcomePage::WelcomePage(WelcomeEditor& editor, const Config& config, QWidget* parent)
    : QWidget(parent), editor_(editor), config_(config)
{
    auto* help = new QLabel(QStringLiteral("Set the welcome message, use <group> for group, <player> for player name, "
                                           "and <server> for server name, <return> for returning players (back)."));
    // Plain text makes the placeholders such as <group> and <player> show literally instead of
    // being taken as markup tags.
    help->setTextFormat(Qt::PlainText);
    help->setWordWrap(true);
    template_ = new QLineEdit;
    template_->setObjectName(QStringLiteral("welcomeTemplate"));
    switch_ = new QCheckBox(QStringLiteral("Welcome players to server"));
    switch_->setObjectName(QStringLiteral("welcomeSwitch"));
    default_ = new QPushButton(QStringLiteral("Default"));
    default_->setObjectName(QStringLiteral("welcomeDefault"));
    preview_ = new QPushButton(QStringLiteral("Preview"));
    preview_->setObjectName(QStringLiteral("welcomePreview"));

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(switch_);
    buttons->addStretch(1);
    buttons->addWidget(default_);
    buttons->addWidget(preview_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(help);
    layout->addWidget(template_);
    layout->addLayout(buttons);
    layout->addStretch(1);

    connect(template_, &QLineEdit::textEdited, this, [this](const QString& text) { editor_.templateEdited(text); });
    // editingFinished fires on Enter or loss of focus, and the editor then flushes what the
    // keystrokes gave it.
    connect(template_, &QLineEdit::editingFinished, this, [this] { editor_.flush(); });
    connect(default_, &QPushButton::clicked, this, [this] {
        const QSignalBlocker blocker(template_);
        // The default text comes from the editor's restoreDefault and is shown with the field's
        // signals blocked.
        template_->setText(editor_.restoreDefault());
    });
    // The preview uses the field's current text, including typing not yet flushed.
    connect(preview_, &QPushButton::clicked, this, [this] { editor_.preview(template_->text()); });
    connect(switch_, &QCheckBox::clicked, this, [this](bool on) { editor_.setWelcomeOn(on); });
    showSettings();
}

void WelcomePage::showSettings()
{
    // Both widgets are blocked while they are filled, and the blockers release them when the
    // method returns.
    const QSignalBlocker b1(template_), b2(switch_);
    template_->setText(config_.WelcomeMessage);
    switch_->setChecked(config_.WelcomeM);
}

} // namespace zentravo
