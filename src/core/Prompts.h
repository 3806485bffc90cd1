#pragma once

#include <QString>

#include <optional>

namespace zentravo {

enum class PromptIcon { Information, Warning, Error, Question };
enum class PromptButtons { Ok, YesNo, AbortRetryIgnore };
enum class PromptAnswer { Ok, Yes, No, Abort, Retry, Ignore };

struct Prompt {
    QString title;
    QString text;
    PromptIcon icon = PromptIcon::Information;
    PromptButtons buttons = PromptButtons::Ok;
};

// Every message box and question of the engine goes through this interface:
// the window answers with a dialog, headless mode with a fixed policy, tests
// with a script.
class Prompts {
public:
    virtual ~Prompts() = default;

    virtual PromptAnswer ask(const Prompt& prompt) = 0;
    // An input box; no value means the operator cancelled.
    virtual std::optional<QString> askText(const QString& title, const QString& label, const QString& initial) = 0;

    void inform(const QString& title, const QString& text) { ask({title, text, PromptIcon::Information, PromptButtons::Ok}); }
    void error(const QString& title, const QString& text) { ask({title, text, PromptIcon::Error, PromptButtons::Ok}); }
};

// The answer a prompt gets when nobody can be asked: acknowledge a message,
// decline a Yes/No question, abort on a critical error.
PromptAnswer safeAnswer(PromptButtons buttons);

} // namespace zentravo
