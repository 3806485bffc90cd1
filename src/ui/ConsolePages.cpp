/*
 * Builds the chat page and the RCON console page. Each page owns its own OperatorConsole, built
 * from the engine's queue, log and Rules subsystem, and shows one of the log's views above an
 * entry line. The console page also keeps a history of sent commands. An event filter on the
 * command line steps through it with Up and Down.
 */
#include "ui/ConsolePages.h"

#include "engine/Engine.h"
#include "engine/SubsystemRegistry.h"
#include "messages/OperatorConsole.h"
#include "messages/Rules.h"
#include "logs/ActivityLog.h"
#include "ui/LogViewWidget.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace zentravo {

namespace {

std::unique_ptr<OperatorConsole> consoleOf(Engine& engine)
{
    // The Rules subsystem must be registered, since the result of find<Rules>() is dereferenced.
    return std::make_unique<OperatorConsole>(engine.queue(), engine.log(), *engine.subsystems().find<Rules>());
}

// A line edit with its button to the right, under the view.
QHBoxLayout* entryRow(QLineEdit* line, QPushButton* button)
{
    auto* row = new QHBoxLayout;
    row->addWidget(line, 1);
    row->addWidget(button);
    return row;
}

} // namespace

ChatPage::ChatPage(Engine& engine, QWidget* parent)
    : QWidget(parent), console_(consoleOf(engine)), view_(new LogViewWidget(engine.log().chatView())),
      line_(new QLineEdit), button_(new QPushButton(QStringLiteral("Say")))
{
    line_->setObjectName(QStringLiteral("sayLine"));
    line_->setPlaceholderText(QStringLiteral("Say in game"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_, 1);
    layout->addLayout(entryRow(line_, button_));
    connect(line_, &QLineEdit::returnPressed, this, &ChatPage::say);
    connect(button_, &QPushButton::clicked, this, &ChatPage::say);
}

ChatPage::~ChatPage() = default;

void ChatPage::say()
{
    // The line is handed over as typed and then cleared.
    console_->say(line_->text());
    line_->clear();
}

ConsolePage::ConsolePage(Engine& engine, QWidget* parent)
    : QWidget(parent), console_(consoleOf(engine)), view_(new LogViewWidget(engine.log().consoleView())),
      line_(new QLineEdit), button_(new QPushButton(QStringLiteral("Send"))),
      hidePolls_(new QCheckBox(QStringLiteral("Hide status polls")))
{
    view_->setFixedPitch(true);
    view_->setLineWrapMode(QTextEdit::NoWrap); // replies are laid out in columns
    line_->setObjectName(QStringLiteral("commandLine"));
    line_->setPlaceholderText(QStringLiteral("Server command (rules sends the rules)"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(hidePolls_, 0, Qt::AlignRight);
    layout->addWidget(view_, 1);
    layout->addLayout(entryRow(line_, button_));
    connect(hidePolls_, &QCheckBox::toggled, view_, &LogViewWidget::setStatusPollsHidden);
    connect(line_, &QLineEdit::returnPressed, this, &ConsolePage::send);
    connect(button_, &QPushButton::clicked, this, &ConsolePage::send);
    // The filter sees Up and Down before the line edit does.
    line_->installEventFilter(this);
}

ConsolePage::~ConsolePage() = default;

void ConsolePage::send()
{
    const QString command = line_->text();
    console_->send(command);
    // Blank commands are not stored, and neither is a repeat of the newest entry; on an empty
    // history value(-1) gives an empty string. Sending "status" twice keeps one entry.
    if (!command.trimmed().isEmpty() && history_.value(history_.size() - 1) != command)
        history_.append(command);
    // Resets to one past the newest entry, the position of the line being typed.
    historyAt_ = history_.size();
    line_->clear();
}

bool ConsolePage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != line_ || event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    // Returning false passes every other key on to the line edit.
    if (key != Qt::Key_Up && key != Qt::Key_Down)
        return false;
    // The position stays within 0 and size. With history {a, b} and position 2, Up shows "b", then
    // "a", then "a" again; Down at 2 shows the empty string that value() gives there.
    historyAt_ = std::clamp<qsizetype>(historyAt_ + (key == Qt::Key_Up ? -1 : 1), 0, history_.size());
    line_->setText(history_.value(historyAt_));
    // The key is consumed, so the line edit does not also act on it.
    return true;
}

} // namespace zentravo
