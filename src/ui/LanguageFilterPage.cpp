/*
 * Edits the language filter: a switch, a one-character warn box and the bad-word list, each wired
 * to the editor. Typing goes to the editor as it happens. The list is saved when it loses focus,
 * and the warn box is then rewritten from the editor. reload takes the list from the editor and
 * the switch and limit from the config. Each non-spontaneous show calls it, so every visit starts
 * from what is stored.
 */
#include "ui/LanguageFilterPage.h"

#include "core/Config.h"
#include "enforcement/LanguageFilterEditor.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace zentravo {

LanguageFilterPage::LanguageFilterPage(LanguageFilterEditor& editor, const Config& config, QWidget* parent)
    : QWidget(parent), editor_(editor), config_(config)
{
    enabled_ = new QCheckBox(QStringLiteral("Enable Language Filter"));
    enabled_->setObjectName(QStringLiteral("languageFilterOn"));
    // clicked fires only on the operator's click, not on setChecked, so resetting the box here or
    // in reload never loops back into the editor.
    connect(enabled_, &QCheckBox::clicked, this, [this](bool on) {
        editor_.setFilterOn(on);
        enabled_->setChecked(config_.LangFilter); // a refused save shows what is in force
    });

    warns_ = new QLineEdit;
    warns_->setObjectName(QStringLiteral("languageWarns"));
    warns_->setMaxLength(1); // one digit
    warns_->setFixedWidth(warns_->fontMetrics().horizontalAdvance(QStringLiteral("000")) + 12);
    // textEdited is emitted only for typing, so the setText calls in reload and on focus-out do
    // not reach the editor.
    connect(warns_, &QLineEdit::textEdited, this, [this](const QString& text) { editor_.warnsTyped(text); });
    // The page filters its own children's events to catch their FocusOut in eventFilter.
    warns_->installEventFilter(this);

    list_ = new QPlainTextEdit;
    list_->setObjectName(QStringLiteral("badWordList"));
    list_->setLineWrapMode(QPlainTextEdit::NoWrap); // one line is one entry
    list_->installEventFilter(this);
    // textChanged also fires for setPlainText, which is why reload blocks this widget's signals
    // while loading.
    connect(list_, &QPlainTextEdit::textChanged, this, [this] { editor_.textEdited(list_->toPlainText()); });

    auto* help = new QLabel(QStringLiteral(
        "Seperate each bad word by line to warn before kick. Type k|badword for autokick without warn"));
    help->setObjectName(QStringLiteral("languageFilterHelp"));
    help->setWordWrap(true);

    auto* row = new QHBoxLayout;
    row->addWidget(enabled_);
    row->addSpacing(20);
    row->addWidget(new QLabel(QStringLiteral("Warns:")));
    row->addWidget(warns_);
    row->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(help);
    layout->addWidget(list_, 1);
}

void LanguageFilterPage::reload()
{
    {
        // The blocker keeps the loaded text from going back to the editor as if it had been typed.
        const QSignalBlocker blocker(list_);
        list_->setPlainText(editor_.open());
    }
    enabled_->setChecked(config_.LangFilter);
    warns_->setText(QString::number(config_.LangWarn));
}

void LanguageFilterPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Opening the page shows what is stored (a restore from the task bar is no such visit).
    if (!event->spontaneous())
        reload();
}

bool LanguageFilterPage::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut) {
        // Leaving the list saves it whole; leaving the warn box replaces whatever was typed with
        // the editor's warnsLeft text.
        if (watched == list_)
            editor_.save();
        else if (watched == warns_)
            warns_->setText(editor_.warnsLeft());
    }
    // The event is passed on, so the widgets still get their own focus handling.
    return QWidget::eventFilter(watched, event);
}

} // namespace zentravo
