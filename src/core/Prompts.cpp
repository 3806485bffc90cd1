/*
 * Picks the answer a prompt gets when nobody can be asked: No for Yes/No, Abort for
 * Abort/Retry/Ignore.
 */
#include "core/Prompts.h"

namespace zentravo {

PromptAnswer safeAnswer(PromptButtons buttons)
{
    switch (buttons) {
    case PromptButtons::YesNo:
        return PromptAnswer::No;
    case PromptButtons::AbortRetryIgnore:
        return PromptAnswer::Abort;
    case PromptButtons::Ok:
        break;
    }
    // Also the answer for OK boxes and any value outside the enum.
    return PromptAnswer::Ok;
}

} // namespace zentravo
