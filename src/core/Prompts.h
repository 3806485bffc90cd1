#pragma once

#include <QString>
#include <QStringList>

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

// The operator's reason for a warning, kick or temporary ban, picked from the
// reasons or typed; a ban is only confirmed (Yes / No) and offers no list.
struct ReasonRequest {
    QString title;
    QString text;
    QStringList reasons;
    bool showReasons = true;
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
    // The chosen reason, "" for "No Reason" (or an empty OK, or Yes to a ban);
    // no value for Cancel or No. Where nobody can be asked the answer is no:
    // nothing is done to the player.
    virtual std::optional<QString> askReason(const ReasonRequest&) { return std::nullopt; }

    void inform(const QString& title, const QString& text) { ask({title, text, PromptIcon::Information, PromptButtons::Ok}); }
    void error(const QString& title, const QString& text) { ask({title, text, PromptIcon::Error, PromptButtons::Ok}); }
};

// The answer a prompt gets when nobody can be asked: acknowledge a message,
// decline a Yes/No question, abort on a critical error.
PromptAnswer safeAnswer(PromptButtons buttons);

} // namespace zentravo
