#!/usr/bin/env bash
# Builds the bench preset (RelWithDebInfo, static archives linked whole, as
# the product is) and runs its benchmark programs.
#
# Usage: scripts/bench.sh [NAME...]   run the named programs (bench_NAME), or all
#        scripts/bench.sh --smoke     build the programs in the dev tree (shared
#                                     libraries, no second compile of the
#                                     sources) and check that every program
#                                     starts and lists its benchmarks
# Extra arguments for the programs: BENCH_ARGS (e.g. "--benchmark_repetitions=3").
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
jobs=$(nproc)

if [ "${1:-}" = "--smoke" ]; then
  # The dev tree with the benchmark programs added: the sources are already
  # compiled there, only the programs are new.
  cmake --preset dev -DVESK_BUILD_BENCH=ON >/dev/null
  cmake --build --preset dev -j "$jobs"
  mapfile -t programs < <(find build/dev/bench -type f -executable -name 'bench_*' | sort)
  if [ ${#programs[@]} -eq 0 ]; then echo "no benchmark programs were built"; exit 1; fi
  for p in "${programs[@]}"; do
    n=$("$p" --benchmark_list_tests | grep -c . || true)
    if [ "$n" -eq 0 ]; then echo "$p lists no benchmarks"; exit 1; fi
    printf '%-32s %3d benchmarks\n' "$(basename "$p")" "$n"
  done
  # Leave the dev tree as its preset configures it.
  cmake --preset dev >/dev/null
  exit 0
fi

cmake --preset bench >/dev/null
cmake --build --preset bench -j "$jobs"
mapfile -t programs < <(find build/bench/bench -type f -executable -name 'bench_*' | sort)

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
