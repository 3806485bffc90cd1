/*
 * Implements Prompts with Qt dialogs parented to parent_. Each call runs a modal dialog in its own
 * event loop and blocks until the dialog closes. It then turns Qt's result into the program's own
 * answer types, so callers never see QMessageBox or QInputDialog values.
 */
#include "ui/WidgetPrompts.h"

#include "ui/ReasonDialog.h"

#include <QInputDialog>
#include <QMessageBox>

namespace zentravo {

namespace {

// Information, and any value not listed in the switch, gets the plain information icon.
QMessageBox::Icon iconOf(PromptIcon icon)
{
    switch (icon) {
    case PromptIcon::Warning: return QMessageBox::Warning;
    case PromptIcon::Error: return QMessageBox::Critical;
    case PromptIcon::Question: return QMessageBox::Question;
    case PromptIcon::Information: break;
    }
    return QMessageBox::Information;
}

// Ok, and any value not listed in the switch, shows a single OK button.
QMessageBox::StandardButtons buttonsOf(PromptButtons buttons)
{
    switch (buttons) {
    case PromptButtons::YesNo: return QMessageBox::Yes | QMessageBox::No;
    case PromptButtons::AbortRetryIgnore: return QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore;
    case PromptButtons::Ok: break;
    }
    return QMessageBox::Ok;
}

} // namespace

PromptAnswer WidgetPrompts::ask(const Prompt& prompt)
{
    QMessageBox box(iconOf(prompt.icon), prompt.title, prompt.text, buttonsOf(prompt.buttons), parent_);
    switch (box.exec()) {
    case QMessageBox::Yes: return PromptAnswer::Yes;
    case QMessageBox::No: return PromptAnswer::No;
    case QMessageBox::Abort: return PromptAnswer::Abort;
    case QMessageBox::Retry: return PromptAnswer::Retry;
    case QMessageBox::Ignore: return PromptAnswer::Ignore;
    case QMessageBox::Ok: return PromptAnswer::Ok;
    default: return safeAnswer(prompt.buttons); // closed with the window button
    }
}

std::optional<QString> WidgetPrompts::askText(const QString& title, const QString& label, const QString& initial)
{
    bool ok = false;
    // ok is false only when the dialog is cancelled. An accepted empty text still comes back as an
    // empty string, not as nullopt.
    const QString text = QInputDialog::getText(parent_, title, label, QLineEdit::Normal, initial, &ok);
    if (!ok)
        return std::nullopt;
    return text;
}

std::optional<QString> WidgetPrompts::askReason(const ReasonRequest& request)
{
    ReasonDialog dialog(request, parent_);
    // The exec result is ignored, because the dialog's own answer decides however it was closed.
    dialog.exec();
    return dialog.answer();
}

} // namespace zentravo
