#!/usr/bin/env bash
# The main job: builds the client, the devserver and the sample game (dev
# preset), starts the devserver on free loopback ports with the sample game's
# data, boots vesk-client against it until the sample game reaches its lobby,
# and stops the server.
#
#   bash scripts/run.sh [--fresh] [--frames N] [vesk-client options...]
#
# --fresh forgets earlier runs (build/run/persistent): the next boot updates
# from version 1 again. Without --frames the client stops in the lobby (or
# after 36000 frames). Other options go to vesk-client.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

fresh=0
frames=""
client_args=()
while [ $# -gt 0 ]; do
  case "$1" in
    --fresh) fresh=1 ;;
    --frames) frames="$2"; shift ;;
    *) client_args+=("$1") ;;
  esac
  shift
done

bash scripts/install-deps.sh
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

args=(--persistent "$run/persistent" --streaming "$run/streaming")
if [ -n "$frames" ]; then
  args+=(--frames "$frames")
else
  args+=(--frames 36000 --until "大厅已就绪")
fi
set +e
"$build/app/vesk-client" "${args[@]}" ${client_args[@]+"${client_args[@]}"}
rc=$?
set -e
exit $rc
