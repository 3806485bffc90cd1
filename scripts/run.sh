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
#   scripts/run.sh --help          this text
#
# The demo keeps its folder between runs; remove .demo to start afresh.
# The first bot, Rook, is the demo's admin: before the tool starts he is put
# into the first group of the settings (Admin) with "zentravo setgroup", and
# now and then he types admin commands (!players, !say, !cmd, !groups, ...).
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
    --bots)
      if [[ $# -lt 2 || ! $2 =~ ^[0-9]+$ ]]; then echo "--bots needs a number" >&2; exit 1; fi
      bots="$2"; shift 2 ;;
    -h|--help) sed -n '2,/^set -euo/p' "$0" | sed -e '$d' -e 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "unknown option $1 (scripts/run.sh --help lists the options)" >&2; exit 1 ;;
  esac
done
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then headless=1; fi

if [[ ! -x "$root/build/src/app/zentravo" ]]; then
  echo "Building Zentravo: the first build takes a few minutes (later runs only rebuild what changed)."
fi
# Progress goes to the terminal; a failed build stops here with its errors shown.
set +e
"$root/scripts/build.sh" | grep -v '^ninja: no work to do'
built=${PIPESTATUS[0]}
set -e
if ((built != 0)); then echo "The build failed" >&2; exit 1; fi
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
admin_guid=31415926 # the first bot's GUID in the simulator
"$sim" --password "$password" --bots "$bots" --map-seconds 180 --admin-guid "$admin_guid" >"$fifo" &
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
  --log-url "http://127.0.0.1:$http$path" --slots 18 --name "Zentravo Demo" >/dev/null

# The admin bot goes into the first group the demo's settings name.
admin_group=$(sed -n 's/^Groups = \([^;\r]*\).*/\1/p' "$home/Data/Settings.txt" | head -n 1)
if ((bots > 0)) && [[ -n "$admin_group" ]]; then
  "$tool" setgroup --home "$home" --name Rook "$admin_guid" "$admin_group" ||
    echo "The admin bot Rook could not be given the group $admin_group; the demo goes on without an admin" >&2
fi

args=(--home "$home")
if ((headless)); then args+=(--headless); fi
echo "Zentravo is running (home $home); press Ctrl-C to stop."
set +e
"$tool" "${args[@]}"
status=$?
set -e
exit "$status"
