#pragma once

#include "core/Prompts.h"

#include <cstdio>

namespace zentravo {

// Prompts for a run without a window: every box is printed to standard error
// and answered with the safe answer (OK, No, Abort); input boxes and reason
// questions are cancelled.
class ConsolePrompts final : public Prompts {
public:
    explicit ConsolePrompts(std::FILE* out = stderr) : out_(out) {}

    PromptAnswer ask(const Prompt& prompt) override;
    std::optional<QString> askText(const QString& title, const QString& label, const QString& initial) override;
    std::optional<QString> askReason(const ReasonRequest& request) override;

private:
    std::FILE* out_;
};

} // namespace zentravo
