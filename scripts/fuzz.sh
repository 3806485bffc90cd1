#!/usr/bin/env bash
# Builds the fuzz targets (clang, address and undefined-behaviour sanitizers)
# into build-fuzz/ and runs each for SECONDS (default 60), starting from its
# seed corpus in tests/fuzz/corpus/; `scripts/fuzz.sh SECONDS TARGET...` runs
# only the targets named. One line per target:
#   fuzz <target> runs=<N> findings=<K>
# Inputs that broke a target are kept in build-fuzz/fuzz-runs/<target>/
# (ZENTRAVO_FUZZ_RUNS moves that folder).
# Exits 1 when any target found something.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
build=${ZENTRAVO_FUZZ_BUILD:-$root/build-fuzz}
runs_dir=${ZENTRAVO_FUZZ_RUNS:-$build/fuzz-runs}
targets=(httpanswer logtail logparser chatcommands status rcon settings)
# Further arguments name the targets to run (all of them when none are named).
if (($# > 1)); then
  shift
  for t in "$@"; do
    [[ " ${targets[*]} " == *" $t "* ]] || { echo "fuzz.sh: no target named $t (${targets[*]})" >&2; exit 2; }
  done
  targets=("$@")
fi

if [[ ! -f "$build/build.ninja" ]]; then
  CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DZENTRAVO_FUZZ=ON -DBUILD_TESTING=OFF >/dev/null
fi
cmake --build "$build" -j "$(nproc)" --target "${targets[@]/#/fuzz_}" >/dev/null

# The engine targets make a throw-away program folder per input; in memory
# (no disk syncs of the player database) they run several times faster.
scratch=""
if [[ -d /dev/shm && -w /dev/shm ]]; then
  scratch=$(mktemp -d /dev/shm/zentravo-fuzz.XXXXXX)
  trap 'rm -rf "$scratch"' EXIT
fi

status=0
for t in "${targets[@]}"; do
  work="$runs_dir/$t"
  mkdir -p "$work/corpus"
  rm -f "$work"/crash-* "$work"/leak-* "$work"/timeout-* "$work"/oom-* "$work/log"
  # New inputs go into the working corpus; the seeds in the repository stay as they are.
  TMPDIR=${scratch:-${TMPDIR:-/tmp}} QT_QPA_PLATFORM=offscreen "$build/tests/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=20 \
    -rss_limit_mb=4096 -print_final_stats=1 -artifact_prefix="$work/" \
    "$work/corpus" "$root/tests/fuzz/corpus/$t" >"$work/log" 2>&1 || true
  runs=$(grep -o '^stat::number_of_executed_units: *[0-9]*' "$work/log" | grep -o '[0-9]*$' || true)
  if [[ -z "$runs" ]]; then
    runs=$(grep -o '^#[0-9]*' "$work/log" | tail -1 | tr -d '#' || true)
  fi
  findings=$(find "$work" -maxdepth 1 \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' -o -name 'oom-*' \) | wc -l)
  echo "fuzz $t runs=${runs:-0} findings=$findings"
  if ((findings > 0)); then
    status=1
    grep -m1 -A12 -E '^==[0-9]+==ERROR|invariant broken|runtime error' "$work/log" | sed 's/^/  /' || true
  fi
done
exit $status
