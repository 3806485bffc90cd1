#pragma once

#include "core/Prompts.h"

class QWidget;

namespace zentravo {

// Message boxes, input boxes and the reason dialog for the window.
class WidgetPrompts final : public Prompts {
public:
    explicit WidgetPrompts(QWidget* parent = nullptr) : parent_(parent) {}
    void setParent(QWidget* parent) { parent_ = parent; }

    PromptAnswer ask(const Prompt& prompt) override;
    std::optional<QString> askText(const QString& title, const QString& label, const QString& initial) override;
    std::optional<QString> askReason(const ReasonRequest& request) override;

private:
    QWidget* parent_;
};

} // namespace zentravo
