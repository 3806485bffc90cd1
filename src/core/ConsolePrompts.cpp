/*
 * Answers every prompt without asking anyone. Each box becomes one line, passed to the printer
 * callback when one was given and otherwise written to the stream. The box then gets the safe
 * answer for its buttons. Text and reason requests are logged as cancelled or declined and always
 * return no value.
 */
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
    // Reached only for a value outside the enum.
    return "";
}

} // namespace

void ConsolePrompts::print(const QString& line, PromptIcon icon)
{
    if (printer_) {
        printer_(line, icon);
        return;
    }
    std::fprintf(out_, "%s\n", line.toLocal8Bit().constData());
    // Flushed so that each line shows at once, even on a buffered stream.
    std::fflush(out_);
}

PromptAnswer ConsolePrompts::ask(const Prompt& prompt)
{
    const PromptAnswer answer = safeAnswer(prompt.buttons);
    print(QStringLiteral("%1: %2 [answered %3]").arg(prompt.title, prompt.text, QLatin1String(answerName(answer))),
          prompt.icon);
    return answer;
}

std::optional<QString> ConsolePrompts::askText(const QString& title, const QString& label, const QString&)
{
    print(QStringLiteral("%1: %2 [cancelled]").arg(title, label), PromptIcon::Question);
    return std::nullopt;
}

std::optional<QString> ConsolePrompts::askReason(const ReasonRequest& request)
{
    // A ban confirmation (no reason list) is logged as a declined Yes/No, and a reason list as
    // cancelled; both mean nothing is done.
    print(QStringLiteral("%1: %2 [%3]")
              .arg(request.title, request.text,
                   request.showReasons ? QStringLiteral("cancelled") : QStringLiteral("answered No")),
          PromptIcon::Question);
    return std::nullopt;
}

} // namespace zentravo
