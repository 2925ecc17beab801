#!/usr/bin/env bash
# Builds the client (dev preset) and runs its main job. Extra arguments go to vesk-client.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset dev >/dev/null
cmake --build --preset dev -j "$(nproc)" --target vesk-client
args=("$@")
[ ${#args[@]} -eq 0 ] && args=(--frames 300 --persistent build/run/persistent --streaming build/run/streaming)
exec ./build/dev/app/vesk-client "${args[@]}"
