/*
 * Builds the ping kicker and name check controls and passes each operator change to the editor,
 * which decides what it means; the page only shows the text and check states the editor returns.
 * showSettings fills every control from the configuration with all their signals blocked, so
 * filling is never taken for an operator edit. The "Use Ping Kicker" check is not read from a
 * stored flag but derived from the max ping text, so typing a ping and clicking the check both
 * keep the two in step.
 */
#include "ui/PingNamePage.h"

#include "core/Config.h"
#include "enforcement/PingNameEditor.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace zentravo {

PingNamePage::PingNamePage(PingNameEditor& editor, const Config& config, QWidget* parent)
    : QWidget(parent), editor_(editor), config_(config)
{
    usePing_ = new QCheckBox(QStringLiteral("Use Ping Kicker"));
    usePing_->setObjectName(QStringLiteral("usePingKicker"));
    maxPing_ = new QLineEdit;
    maxPing_->setObjectName(QStringLiteral("maxPing"));
    maxWarns_ = new QLineEdit;
    maxWarns_->setObjectName(QStringLiteral("maxPingWarns"));
    unknown_ = new QCheckBox(QStringLiteral("Autokick Unknown Soldiers"));
    unknown_->setObjectName(QStringLiteral("autokickUnknown"));
    xbox_ = new QCheckBox(QStringLiteral("Autokick Xbox Names"));
    xbox_->setObjectName(QStringLiteral("autokickXbox"));

    auto* form = new QFormLayout;
    form->addRow(usePing_);
    form->addRow(QStringLiteral("Max Ping:"), maxPing_);
    form->addRow(QStringLiteral("Max Warns: "), maxWarns_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(unknown_);
    layout->addWidget(xbox_);
    layout->addStretch(1);

    connect(usePing_, &QCheckBox::clicked, this, [this](bool on) {
        // The box's signals stay blocked while the editor's answer is written into it, so no
        // handler sees that write.
        const QSignalBlocker blocker(maxPing_);
        maxPing_->setText(editor_.setPingKickerOn(on, maxPing_->text()));
        if (on)
            maxPing_->setFocus();
    });
    connect(maxPing_, &QLineEdit::textEdited, this, &PingNamePage::maxPingTyped);
    // Only leaving the box hands the final text to the editor; single keystrokes are just reshaped
    // in maxPingTyped.
    connect(maxPing_, &QLineEdit::editingFinished, this, [this] { editor_.maxPingLeft(maxPing_->text()); });
    connect(maxWarns_, &QLineEdit::textEdited, this, [this](const QString& text) {
        const QString shown = PingNameEditor::maxWarnsTyped(text);
        // The text is rewritten only when the filter changed it, because setText moves the cursor
        // to the end.
        if (shown != text)
            maxWarns_->setText(shown);
    });
    connect(maxWarns_, &QLineEdit::editingFinished, this, [this] { editor_.maxWarnsLeft(maxWarns_->text()); });
    connect(unknown_, &QCheckBox::clicked, this, [this](bool on) { editor_.setAutokickUnknown(on); });
    connect(xbox_, &QCheckBox::clicked, this, [this](bool on) { editor_.setAutokickXbox(on); });
    showSettings();
}

void PingNamePage::showSettings()
{
    const QSignalBlocker b1(maxPing_), b2(maxWarns_), b3(usePing_), b4(unknown_), b5(xbox_);
    maxPing_->setText(QString::number(config_.MaxPing));
    maxWarns_->setText(QString::number(config_.MaxPingWarns));
    // The check follows the ping text just written rather than a separate setting.
    usePing_->setChecked(PingNameEditor::pingKickerShownOn(maxPing_->text()));
    unknown_->setChecked(config_.AutokickUnknown);
    xbox_->setChecked(config_.AutokickXbox);
}

void PingNamePage::maxPingTyped(const QString& text)
{
    const QString shown = PingNameEditor::maxPingTyped(text);
    if (shown != text)
        maxPing_->setText(shown);
    // setChecked does not emit clicked, so keeping the check in step here never reaches the
    // editor's setPingKickerOn.
    usePing_->setChecked(PingNameEditor::pingKickerShownOn(shown));
}

} // namespace zentravo
