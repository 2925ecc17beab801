#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the benchmarks need,
# then the JVM event-bus bridge of the chat tests (scripts/install-vertx.sh).
# Idempotent: does nothing (and prints nothing) when everything is present.
#
#   bash scripts/install-deps.sh [--main-job]
#
# --main-job: only what building and running the client's main job needs
# (no JVM, no npm, no event-bus bridge: the client and the devserver use none).
set -euo pipefail
main_job=0
case "${1:-}" in
  --main-job) main_job=1 ;;
  "") ;;
  *) echo "install-deps.sh: unknown option $1" >&2; exit 2 ;;
esac

PACKAGES=(
  cmake ninja-build g++ pkg-config ccache
  clang libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  liblua5.4-dev lua5.4
  libssl-dev openssl
  libarchive-dev zip unzip 7zip
  nlohmann-json3-dev
  libprotobuf-dev protobuf-compiler
  libglm-dev libasio-dev libcpp-httplib-dev
  libcurl4-openssl-dev libpng-dev libxxhash-dev
  libtsl-ordered-map-dev
  python3
)
if [ "$main_job" -eq 0 ]; then
  # The chat tests' peer: the event-bus bridge on a JVM, fetched with npm.
  PACKAGES+=(default-jdk-headless)
  # scripts/format.sh
  PACKAGES+=(clang-format)
  # MP4 and QuickTime seed files of the fuzzers (fuzz/make-seeds.sh).
  PACKAGES+=(gstreamer1.0-tools gstreamer1.0-plugins-base gstreamer1.0-plugins-good)
  # The machine's own Node.js usually brings npm; Debian's npm only when it does not.
  command -v npm >/dev/null 2>&1 || PACKAGES+=(npm)
fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  echo "installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

if [ "$main_job" -eq 0 ]; then
  bash "$(dirname "$0")/install-vertx.sh"
fi
