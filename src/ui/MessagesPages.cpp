/*
 * Builds the Messages sub-tabs around one QPlainTextEdit shared by the three list pages: each list
 * page records its layout in editorPlaces_, and openSubPage moves the editor into the layout of
 * the tab shown and loads the text MessageEditor returns for that list kind. Every change of the
 * text goes to the message editor, and the editor saves on focus loss and when another tab opens.
 * The timed page's header holds the on/off switch and the delay box, which show Config's stored
 * values after each change.
 */
#include "ui/MessagesPages.h"

#include "ui/WelcomePage.h"

#include "core/Config.h"
#include "engine/Engine.h"
#include "messages/MessageEditor.h"
#include "ui/PmSettingsPage.h"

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

namespace {

// Tab index to list kind; the Welcome and PM Settings tabs give None because they do not use the
// shared editor.
MessageEditor::Kind kindOf(int page)
{
    switch (page) {
    case MessagesPages::TimedMessagesPage:
        return MessageEditor::Kind::TimedMessages;
    case MessagesPages::RulesPage:
        return MessageEditor::Kind::Rules;
    case MessagesPages::ReasonsPage:
        return MessageEditor::Kind::Reasons;
    default:
        return MessageEditor::Kind::None;
    }
}

} // namespace

MessagesPages::MessagesPages(Engine& engine, QWidget* parent)
    : QTabWidget(parent), editor_(engine.messageEditor()), config_(engine.config())
{
    text_ = new QPlainTextEdit;
    text_->setObjectName(QStringLiteral("messageText"));
    text_->setLineWrapMode(QPlainTextEdit::NoWrap); // one line is one entry
    text_->installEventFilter(this);
    // Each change hands the whole text over; text loaded by openSubPage is kept out of this by a
    // signal blocker.
    connect(text_, &QPlainTextEdit::textChanged, this, [this] { editor_.textEdited(text_->toPlainText()); });

    auto* reasonsHelp = new QLabel(QStringLiteral(
        "Type reasons below: ReasonWord|Actual Reason, to use ingame type !warn player ReasonWord"));
    reasonsHelp->setObjectName(QStringLiteral("reasonsHelp"));
    pmSettings_ = new PmSettingsPage(editor_, config_);

    // The tabs must be added in SubPage order, since kindOf and editorPlaces_ are indexed by the
    // tab index.
    addTab(listPage(TimedMessagesPage, timedHeader()), QStringLiteral("Timed Messages"));
    addTab(new zentravo::WelcomePage(engine.welcomeEditor(), engine.config()), QStringLiteral("Welcome Message"));
    addTab(listPage(RulesPage, nullptr), QStringLiteral("Rules"));
    addTab(listPage(ReasonsPage, reasonsHelp), QStringLiteral("Reasons"));
    addTab(pmSettings_, QStringLiteral("PM Settings"));
    // The editor starts on the first tab; currentChanged is connected after the tabs exist, so
    // loading its text is left to showEvent.
    editorPlace_ = editorPlaces_[TimedMessagesPage];
    editorPlace_->addWidget(text_, 1);
    connect(this, &QTabWidget::currentChanged, this, &MessagesPages::openSubPage);
}

QWidget* MessagesPages::listPage(SubPage page, QWidget* header)
{
    auto* widget = new QWidget;
    auto* layout = new QVBoxLayout(widget);
    if (header)
        layout->addWidget(header);
    // Only list pages fill their slot; the Welcome and PM Settings slots stay null and are never
    // read, as their kind is None.
    editorPlaces_[page] = layout;
    return widget;
}

QWidget* MessagesPages::timedHeader()
{
    auto* header = new QWidget;
    auto* layout = new QHBoxLayout(header);
    layout->setContentsMargins(0, 0, 0, 0);
    useTimed_ = new QCheckBox(QStringLiteral("Use Timed Messages"));
    useTimed_->setObjectName(QStringLiteral("useTimedMessages"));
    connect(useTimed_, &QCheckBox::clicked, this, [this](bool on) {
        editor_.setTimedMessagesOn(on);
        useTimed_->setChecked(config_.TimeEN); // a refused save shows what is stored
    });
    delay_ = new QLineEdit;
    delay_->setObjectName(QStringLiteral("messageDelay"));
    delay_->setMaxLength(3);
    // Room for four digits plus a margin, though at most three can be typed.
    delay_->setFixedWidth(delay_->fontMetrics().horizontalAdvance(QStringLiteral("0000")) + 12);
    connect(delay_, &QLineEdit::textEdited, this, &MessagesPages::delayTyped);
    // When editing ends the box shows whatever the message editor makes of the typed text.
    connect(delay_, &QLineEdit::editingFinished, this, [this] { delay_->setText(editor_.delayLeft(delay_->text())); });
    layout->addWidget(useTimed_);
    layout->addSpacing(20);
    layout->addWidget(new QLabel(QStringLiteral("Delay (s):")));
    layout->addWidget(delay_);
    layout->addStretch();
    return header;
}

void MessagesPages::delayTyped(const QString& text)
{
    // The message editor may replace the typed text; only then is the box rewritten.
    const QString shown = editor_.delayTyped(text);
    if (shown != text) {
        delay_->setText(shown);
        // Selecting all makes the next key replace the whole text.
        delay_->selectAll(); // typing goes on over the default
    }
}

void MessagesPages::showEvent(QShowEvent* event)
{
    QTabWidget::showEvent(event);
    // Coming back to the tab shows the stored text (a restore from the task bar is no such visit).
    if (!event->spontaneous())
        openSubPage(currentIndex());
}

bool MessagesPages::eventFilter(QObject* watched, QEvent* event)
{
    // Leaving the editor saves; the event still goes on to the base filter.
    if (watched == text_ && event->type() == QEvent::FocusOut)
        editor_.save();
    return QTabWidget::eventFilter(watched, event);
}

void MessagesPages::openSubPage(int index)
{
    const MessageEditor::Kind kind = kindOf(index);
    if (kind == MessageEditor::Kind::None) {
        editor_.save(); // the welcome and PM Settings pages keep the editor's list
        if (index == PmSettingsSubPage)
            pmSettings_->showModes();
        return;
    }
    const QString text = editor_.open(kind); // saves the list it held first
    // The editor moves only when it sits in another page's layout.
    if (editorPlace_ != editorPlaces_[index]) {
        editorPlace_->removeWidget(text_);
        editorPlace_ = editorPlaces_[index];
        editorPlace_->addWidget(text_, 1);
        text_->show(); // a moved widget is hidden until shown
    }
    {
        // Blocked so the loaded text is not handed back to the message editor as an edit.
        const QSignalBlocker blocker(text_);
        text_->setPlainText(text);
    }
    // The timed header is reread from Config on each visit, showing the stored values rather than
    // what was last typed.
    if (index == TimedMessagesPage) {
        useTimed_->setChecked(config_.TimeEN);
        delay_->setText(QString::number(config_.TimeIn));
    }
}

} // namespace zentravo
