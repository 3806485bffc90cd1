#include "core/ConsolePrompts.h"

namespace zentravo {

namespace {

const char* answerName(PromptAnswer answer)
{
    switch (answer) {
    case PromptAnswer::Ok: return "OK";
    case PromptAnswer::Yes: return "Yes";
    case PromptAnswer::No: return "No";
    case PromptAnswer::Abort: return "Abort";
    case PromptAnswer::Retry: return "Retry";
    case PromptAnswer::Ignore: return "Ignore";
    }
    return "";
}

} // namespace

PromptAnswer ConsolePrompts::ask(const Prompt& prompt)
{
    const PromptAnswer answer = safeAnswer(prompt.buttons);
    std::fprintf(out_, "%s: %s [answered %s]\n", prompt.title.toLocal8Bit().constData(),
                 prompt.text.toLocal8Bit().constData(), answerName(answer));
    std::fflush(out_);
    return answer;
}

std::optional<QString> ConsolePrompts::askText(const QString& title, const QString& label, const QString&)
{
    std::fprintf(out_, "%s: %s [cancelled]\n", title.toLocal8Bit().constData(), label.toLocal8Bit().constData());
    std::fflush(out_);
    return std::nullopt;
}

std::optional<QString> ConsolePrompts::askReason(const ReasonRequest& request)
{
    std::fprintf(out_, "%s: %s [%s]\n", request.title.toLocal8Bit().constData(), request.text.toLocal8Bit().constData(),
                 request.showReasons ? "cancelled" : "answered No");
    std::fflush(out_);
    return std::nullopt;
}

} // namespace zentravo
