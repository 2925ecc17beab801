#!/usr/bin/env bash
# Installs the JVM event-bus bridge used as the real peer of the chat tests
# (npm package vertx3-full, pinned in tests/src/net/bridge/package-lock.json)
# into build/vertx, or into $VESK_VERTX_DIR when set. Idempotent and quiet
# when the pinned version is already there.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
src="$root/tests/src/net/bridge"
dest="${VESK_VERTX_DIR:-$root/build/vertx}"
want="$(sed -n 's/.*"vertx3-full": *"\([0-9.]*\)".*/\1/p' "$src/package.json" | head -n1)"
have=""
if [ -f "$dest/node_modules/vertx3-full/package.json" ]; then
  have="$(sed -n 's/^ *"version": *"\([0-9.]*\)".*/\1/p' "$dest/node_modules/vertx3-full/package.json" | head -n1)"
fi
if [ -n "$want" ] && [ "$have" = "$want" ] && [ -x "$dest/node_modules/vertx3-full/vertx/bin/vertx" ]; then
  exit 0
fi
mkdir -p "$dest"
cp "$src/package.json" "$src/package-lock.json" "$dest/"
echo "installing vertx3-full $want into $dest"
(cd "$dest" && npm ci --no-audit --no-fund --loglevel=error >/dev/null)
