#!/usr/bin/env bash
# The main job: builds the client, the devserver and the sample game (dev
# preset), starts the devserver on free loopback ports with the sample game's
# data, boots vesk-client against it to the sample game's lobby, logs out
# (the lobby's button, pressed by --press), boots again to the lobby, and
# stops the server. The exit code is the client's.
#
#   bash scripts/run.sh [--fresh] [--frames N] [--script FILE | --demo NAME] [vesk-client options...]
#
# --fresh       forget earlier runs (build/run/persistent): the next boot
#               updates from version 1 again.
# --frames N    N frames, wherever the boot is (no logout, no stop at the lobby).
# --script FILE run the Lua file in the game's Lua environment once the game's
#               main script has started; the run ends at the lobby unless
#               --until says otherwise.
# --demo NAME   the demo samples/game/lua/game/demo/NAME.lua (also packed into
#               the sample's script bundle) as --script, until "[demo] NAME done".
# A boot that stops on an error panel ends after 15 s of game time on it
# (--give-up-after). Other options go to vesk-client and win over these.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

fresh=0
frames=""
script=""
demo=""
client_args=()
need_value() {
  if [ $# -lt 2 ] || [ -z "$2" ]; then
    echo "run.sh: $1 needs a value" >&2
    exit 2
  fi
}
while [ $# -gt 0 ]; do
  case "$1" in
    --fresh) fresh=1 ;;
    --frames) need_value "$@"; frames="$2"; shift ;;
    --script) need_value "$@"; script="$2"; shift ;;
    --demo) need_value "$@"; demo="$2"; shift ;;
    *) client_args+=("$1") ;;
  esac
  shift
done
if [ -n "$script" ] && [ -n "$demo" ]; then
  echo "run.sh: --script and --demo exclude each other" >&2
  exit 2
fi
if [ -n "$demo" ]; then
  case "$demo" in
    *[!A-Za-z0-9_-]*) echo "run.sh: a demo name is letters, digits, _ and -: '$demo'" >&2; exit 2 ;;
  esac
  script="$root/samples/game/lua/game/demo/$demo.lua"
  if [ ! -f "$script" ]; then
    echo "run.sh: no demo '$demo' (samples/game/lua/game/demo/$demo.lua); demos:" \
      "$(cd samples/game/lua/game/demo && ls *.lua 2>/dev/null | sed 's/\.lua$//' | tr '\n' ' ')" >&2
    exit 2
  fi
fi
if [ -n "$script" ]; then
  if [ ! -r "$script" ]; then
    echo "run.sh: cannot read the script $script" >&2
    exit 2
  fi
  script=$(realpath "$script")
fi

bash scripts/install-deps.sh --main-job
cmake --preset dev >/dev/null
cmake --build --preset dev -j "$(nproc)" --target vesk-client devserver sample-game

build="$root/build/dev"
run="$root/build/run"
[ "$fresh" -eq 1 ] && rm -rf "$run/persistent"
rm -rf "$run/streaming" "$run/server"
mkdir -p "$run/persistent" "$run/server"
cp -r "$build/samples/game/v1/streaming" "$run/streaming"

# The devserver: its own ports, with the sample game's data.
server_args=(--host 127.0.0.1 --port 0 --updates-root "$build/samples/game/updates")
for f in "$root"/samples/game/server/*-config.json; do
  [ -e "$f" ] || continue
  server_args+=("--$(basename "$f" -config.json)-config" "$f")
done
"$build/tools/devserver/devserver" "${server_args[@]}" >"$run/server/out.txt" 2>"$run/server/err.txt" &
server_pid=$!
stop_server() {
  kill "$server_pid" 2>/dev/null || true
  wait "$server_pid" 2>/dev/null || true
}
trap stop_server EXIT

http_port=""
bus_port=""
for _ in $(seq 1 100); do
  http_port=$(sed -n 's/^http port \([0-9]*\)$/\1/p' "$run/server/out.txt")
  bus_port=$(sed -n 's/^bus port \([0-9]*\)$/\1/p' "$run/server/out.txt")
  [ -n "$http_port" ] && [ -n "$bus_port" ] && break
  if ! kill -0 "$server_pid" 2>/dev/null; then
    echo "run.sh: the devserver did not start:" >&2
    cat "$run/server/err.txt" >&2
    exit 1
  fi
  sleep 0.1
done
if [ -z "$http_port" ]; then
  echo "run.sh: the devserver printed no port" >&2
  exit 1
fi
echo "devserver: game server http://127.0.0.1:$http_port/game, chat bus 127.0.0.1:${bus_port:-none}"

# The sample game's app configuration points at this server.
python3 - "$root/samples/game/config/appConfig.json" "$run/streaming/Resources/appConfig.txt" \
  "http://127.0.0.1:$http_port/game" "${bus_port:-0}" "127.0.0.1:$http_port" <<'EOF'
import base64, json, sys
src, out, server, bus, host = sys.argv[1:6]
config = json.load(open(src))
config["server"] = server
config["chatPort"] = bus
config["updateServerHost"] = host
open(out, "w").write(base64.b64encode(json.dumps(config, ensure_ascii=True).encode()).decode())
EOF

args=(--persistent "$run/persistent" --streaming "$run/streaming" --give-up-after 15)
if [ -n "$frames" ]; then
  args+=(--frames "$frames")
elif [ -n "$demo" ]; then
  args+=(--frames 36000 --until "[demo] $demo done")
elif [ -n "$script" ]; then
  args+=(--frames 36000 --until "大厅已就绪")
else
  args+=(--frames 36000 --press "退出登录" --until "大厅已就绪")
fi
[ -n "$script" ] && args+=(--script "$script")
set +e
"$build/app/vesk-client" "${args[@]}" ${client_args[@]+"${client_args[@]}"}
rc=$?
set -e
exit $rc
