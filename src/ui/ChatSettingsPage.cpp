/*
 * Shows and edits the chat view's time zone and time format. The combo box and line edit are
 * filled from Config when the page is built and each time it is shown. The operator's choices go
 * to ChatTimeEditor, and the values are then read back from Config. A label previews the current
 * time in the chosen zone and format; it updates on every keystroke, but the format reaches the
 * editor only when editing finishes.
 */
#include "ui/ChatSettingsPage.h"

#include "core/Config.h"
#include "logfeed/ChatTimeEditor.h"

#include <QComboBox>
#include <QDateTime>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace zentravo {

ChatSettingsPage::ChatSettingsPage(ChatTimeEditor& editor, const Config& config, QWidget* parent)
    : QWidget(parent), editor_(editor), config_(config)
{
    zone_ = new QComboBox;
    zone_->setObjectName(QStringLiteral("timeZone"));
    zone_->addItems(ChatTimeEditor::zoneNames());
    format_ = new QLineEdit;
    format_->setObjectName(QStringLiteral("timeFormat"));
    format_->setToolTip(QStringLiteral("d dd ddd dddd, M MM MMM MMMM, yy yyyy, h hh H HH, m mm, s ss, AP ap; "
                                       "text in single quotes as it stands"));
    example_ = new QLabel;
    example_->setObjectName(QStringLiteral("timeExample"));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Time Zone:"), zone_);
    form->addRow(QStringLiteral("Time Format:"), format_);
    form->addRow(QStringLiteral("Chat lines show:"), example_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addStretch(1);

    // activated fires only on the operator's choice. Reading back afterwards makes the box show
    // the value Config now holds.
    connect(zone_, &QComboBox::activated, this, [this](int index) {
        editor_.chooseZone(index);
        showSettings();
    });
    connect(format_, &QLineEdit::textEdited, this, &ChatSettingsPage::showExample);
    // The typed format is handed over once; showSettings then rewrites the field from Config only
    // if it no longer has focus.
    connect(format_, &QLineEdit::editingFinished, this, [this] {
        editor_.formatLeft(format_->text());
        showSettings();
    });
    showSettings();
}

void ChatSettingsPage::showEvent(QShowEvent* event)
{
    showSettings(); // the settings may have been loaded or reloaded since
    QWidget::showEvent(event);
}

void ChatSettingsPage::showSettings()
{
    // Signals are blocked so that loading values from Config is not taken as the operator's edit.
    const QSignalBlocker b1(zone_), b2(format_);
    zone_->setCurrentIndex(config_.GmtIndex);
    // Skipped while the field has focus, so a refresh does not overwrite text still being typed.
    if (!format_->hasFocus())
        format_->setText(config_.ChatFormat);
    showExample();
}

void ChatSettingsPage::showExample()
{
    // The current time is passed as a string of seconds since the epoch.
    const QString now = QString::number(QDateTime::currentSecsSinceEpoch());
    example_->setText(ChatTimeEditor::example(now, zone_->currentIndex(), format_->text()));
}

} // namespace zentravo
