#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/build.sh"
if [[ -x "$root/scripts/postgres.sh" ]]; then
  eval "$("$root/scripts/postgres.sh")"
fi
cd "$root/build"
ctest --output-on-failure -j "$(nproc)" "$@"
