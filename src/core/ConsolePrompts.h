#pragma once

#include "core/Prompts.h"

#include <cstdio>
#include <functional>

namespace zentravo {

// Prompts for a run without a window: every box is printed to standard error
// and answered with the safe answer (OK, No, Abort); input boxes and reason
// questions are cancelled.
class ConsolePrompts final : public Prompts {
public:
    // Takes each printed line (without its line end) and the box's icon: a
    // daemon uses it to print in its own output's form (journal priorities).
    using Printer = std::function<void(const QString& line, PromptIcon icon)>;

    explicit ConsolePrompts(std::FILE* out = stderr) : out_(out) {}
    explicit ConsolePrompts(Printer printer) : out_(nullptr), printer_(std::move(printer)) {}

    PromptAnswer ask(const Prompt& prompt) override;
    std::optional<QString> askText(const QString& title, const QString& label, const QString& initial) override;
    std::optional<QString> askReason(const ReasonRequest& request) override;

private:
    void print(const QString& line, PromptIcon icon);

    std::FILE* out_;
    Printer printer_;
};

} // namespace zentravo
