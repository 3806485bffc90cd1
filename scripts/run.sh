#!/usr/bin/env bash
# Installs what is missing, builds, and runs Zentravo.
#
# By default it runs a demo: the bundled simulated game server with a few
# bots, and the tool pointed at it from a demo folder (.demo/home). It opens
# the window when a display is available and runs headless otherwise.
#
#   scripts/run.sh                 demo (window if $DISPLAY is set)
#   scripts/run.sh --headless      demo without a window
#   scripts/run.sh --bots 12       demo with more bots
#   scripts/run.sh --no-demo ARGS  the tool alone, e.g. --no-demo --home ~/myserver
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

demo=1
headless=0
bots=6
tool_args=()
while (($#)); do
  case "$1" in
    --no-demo) demo=0; shift; tool_args+=("$@"); break ;;
    --headless) headless=1; shift ;;
    --bots) bots="$2"; shift 2 ;;
    *) echo "unknown option $1 (see the top of $0)" >&2; exit 1 ;;
  esac
done
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then headless=1; fi

"$root/scripts/build.sh" >/dev/null
tool="$root/build/src/app/zentravo"
sim="$root/build/tools/gamesim/zentravo-gamesim"

if ((demo == 0)); then
  exec "$tool" "${tool_args[@]}"
fi

home="$root/.demo/home"
mkdir -p "$root/.demo"
password=demo
fifo="$root/.demo/gamesim.out"
rm -f "$fifo"
mkfifo "$fifo"
"$sim" --password "$password" --bots "$bots" --map-seconds 180 >"$fifo" &
sim_pid=$!
exec 3<"$fifo"
rm -f "$fifo"
cleanup() { kill "$sim_pid" 2>/dev/null || true; wait "$sim_pid" 2>/dev/null || true; }
trap cleanup EXIT
trap 'exit 130' INT TERM

ready=""
while read -r -t 30 line <&3; do
  if [[ "$line" == ready\ * ]]; then ready="$line"; break; fi
done
if [[ -z "$ready" ]]; then
  echo "The simulated game server did not start" >&2
  exit 1
fi
# Keep draining the simulator's output so it never blocks on a full pipe.
cat <&3 >"$root/.demo/gamesim.log" &

# ready rcon=PORT http=PORT control=PORT log=URL-PATH
rcon=$(sed -E 's/.* rcon=([0-9]+).*/\1/' <<<"$ready")
http=$(sed -E 's/.* http=([0-9]+).*/\1/' <<<"$ready")
path=$(sed -E 's/.* log=([^ ]+).*/\1/' <<<"$ready")
echo "Simulated game server: RCON 127.0.0.1:$rcon, game log http://127.0.0.1:$http$path"

"$tool" configure --home "$home" --server "127.0.0.1:$rcon" --password "$password" \
  --log-url "http://127.0.0.1$path" --slots 18 --name "Zentravo Demo" >/dev/null

args=(--home "$home" --log-host "127.0.0.1:$http")
if ((headless)); then args+=(--headless); fi
echo "Zentravo is running (home $home); press Ctrl-C to stop."
set +e
"$tool" "${args[@]}"
status=$?
set -e
exit "$status"
