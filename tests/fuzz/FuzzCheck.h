#pragma once

// What every fuzz target shares: a broken invariant stops the run with the
// reason, so that libFuzzer keeps the input that broke it.

#include <QString>

#include <cstdio>
#include <cstdlib>

namespace zentravo::fuzz {

inline void check(bool holds, const char* what, const QString& detail = {})
{
    if (holds)
        return;
    std::fprintf(stderr, "invariant broken: %s %s\n", what, qPrintable(detail));
    std::abort();
}

} // namespace zentravo::fuzz
