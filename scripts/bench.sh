#!/usr/bin/env bash
# Builds the bench preset (RelWithDebInfo, static archives linked whole, as
# the product is) and runs its benchmark programs.
#
# Usage: scripts/bench.sh [NAME...]   run the named programs (bench_NAME), or all
#        scripts/bench.sh --smoke     build, check that every program starts and
#                                     lists its benchmarks, and that the static
#                                     client registers what the dev client does
# Extra arguments for the programs: BENCH_ARGS (e.g. "--benchmark_repetitions=3").
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
jobs=$(nproc)
cmake --preset bench >/dev/null
cmake --build --preset bench -j "$jobs"
mapfile -t programs < <(find build/bench/bench -type f -executable -name 'bench_*' | sort)

if [ "${1:-}" = "--smoke" ]; then
  for p in "${programs[@]}"; do
    n=$("$p" --benchmark_list_tests | grep -c . || true)
    if [ "$n" -eq 0 ]; then echo "$p lists no benchmarks"; exit 1; fi
    printf '%-32s %3d benchmarks\n' "$(basename "$p")" "$n"
  done
  # The static client must register everything the shared dev client does.
  if [ -x build/dev/app/vesk-client ]; then
    if ! diff <(build/dev/app/vesk-client --list-registrations) \
              <(build/bench/app/vesk-client --list-registrations); then
      echo "the static client's registrations differ from the dev client's"; exit 1
    fi
    echo "static client: $(build/bench/app/vesk-client --list-registrations | wc -l) registrations, as the dev client"
  fi
  exit 0
fi

read -r -a extra <<<"${BENCH_ARGS:-}"
for p in "${programs[@]}"; do
  name=$(basename "$p"); name=${name#bench_}
  if [ $# -gt 0 ]; then
    keep=0; for want in "$@"; do [ "$want" = "$name" ] && keep=1; done
    [ "$keep" = 1 ] || continue
  fi
  echo "== bench_$name"
  "$p" "${extra[@]}"
done
