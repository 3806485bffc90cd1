#!/usr/bin/env bash
# Installs what is missing, builds, runs every test, then a short fuzz pass
# (ZENTRAVO_FUZZ_SECONDS per target, default 30; 0 skips it).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/build.sh"
if [[ -x "$root/scripts/postgres.sh" ]]; then
  eval "$("$root/scripts/postgres.sh")"
fi
cd "$root/build"
ctest --output-on-failure -j "$(nproc)" "$@"

# A short fuzz pass: every fuzz target for a while from its seed corpus, so
# that an input which breaks a parser again fails the run.
if [[ "${ZENTRAVO_FUZZ_SECONDS:-30}" != 0 ]]; then
  "$root/scripts/fuzz.sh" "${ZENTRAVO_FUZZ_SECONDS:-30}"
fi
