#!/usr/bin/env bash
# Builds the fuzz preset (clang, libFuzzer, ASan + UBSan) and runs every
# target under fuzz/ for a bounded time from its seed corpus (fuzz/corpus/<name>/,
# dictionary fuzz/dict/<name>.dict when present), after replaying the
# reproducers of mended faults kept there (crash-*). Fails on any crash, leak,
# sanitizer report or time-out, printing the log tail and the reproducer.
# New inputs go to a scratch folder; the committed corpus is not changed.
#
# Usage: scripts/fuzz.sh [target...]     (names without the fuzz_ prefix)
# Environment: FUZZ_SECONDS (per target, default 30), FUZZ_PARALLEL (targets
# at once, default 4), FUZZ_JOBS (build jobs, default nproc), FUZZ_KEEP=1
# keeps the scratch folder.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
bash scripts/install-deps.sh

SECONDS_PER=${FUZZ_SECONDS:-30}
PARALLEL=${FUZZ_PARALLEL:-4}
JOBS=${FUZZ_JOBS:-$(nproc)}

echo "== preset fuzz"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$JOBS"

BIN=$ROOT/build/fuzz/fuzz
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for f in "$ROOT"/fuzz/*.cpp; do targets+=("$(basename "$f" .cpp)"); done
fi

WORK=$(mktemp -d "${TMPDIR:-/tmp}/vesk-fuzz.XXXXXX")
[ "${FUZZ_KEEP:-0}" = 1 ] || trap 'rm -rf "$WORK"' EXIT

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:allocator_may_return_null=1:${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}"

run_one() {
  local t=$1 dir=$WORK/$1
  mkdir -p "$dir/corpus" "$dir/artifacts"
  local seeds=$ROOT/fuzz/corpus/$t
  mkdir -p "$seeds"
  local dict=()
  [ -f "$ROOT/fuzz/dict/$t.dict" ] && dict=(-dict="$ROOT/fuzz/dict/$t.dict")
  local rc=0
  # Reproducers of mended faults (crash-*) are replayed once; they are large
  # and would slow the search, so the fuzzing starts from the other seeds.
  local repro=()
  while IFS= read -r -d '' f; do repro+=("$f"); done < <(find "$seeds" -type f -name 'crash-*' -print0 | sort -z)
  find "$seeds" -type f ! -name 'crash-*' -exec cp {} "$dir/corpus/" \;
  if [ ${#repro[@]} -gt 0 ]; then
    (cd "$dir" && "$BIN/fuzz_$t" -timeout=10 -rss_limit_mb=2560 -artifact_prefix="$dir/artifacts/" "${repro[@]}") \
        >"$dir/replay.log" 2>&1 || rc=$?
  fi
  if [ "$rc" = 0 ]; then
    (cd "$dir" && "$BIN/fuzz_$t" -max_total_time="$SECONDS_PER" -timeout=10 -rss_limit_mb=2560 \
        -print_final_stats=1 -artifact_prefix="$dir/artifacts/" "${dict[@]}" "$dir/corpus") \
        >"$dir/log" 2>&1 || rc=$?
  else
    cp "$dir/replay.log" "$dir/log"
  fi
  echo "$rc" >"$dir/rc"
}

echo "== fuzzing ${#targets[@]} targets, ${SECONDS_PER} s each, ${PARALLEL} at a time"
running=0
for t in "${targets[@]}"; do
  if [ ! -x "$BIN/fuzz_$t" ]; then echo "no such target: $t"; exit 2; fi
  run_one "$t" &
  running=$((running + 1))
  if [ "$running" -ge "$PARALLEL" ]; then wait -n || true; running=$((running - 1)); fi
done
wait

failed=0
printf "%-18s %10s %6s %12s  %s\n" target executions seeds corpus result
for t in "${targets[@]}"; do
  dir=$WORK/$t
  rc=$(cat "$dir/rc" 2>/dev/null || echo 99)
  execs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$dir/log" | grep -o '[0-9]*$' | tail -1 || true)
  seeds=$(find "$ROOT/fuzz/corpus/$t" -type f | wc -l)
  corpus=$(grep -o 'corp: [0-9]*/[0-9]*[a-zA-Z]*' "$dir/log" | tail -1 | cut -d' ' -f2 || true)
  result=ok
  if [ "$rc" != 0 ] || grep -q 'ERROR: AddressSanitizer\|ERROR: LeakSanitizer\|runtime error:\|ALARM: working on the last Unit' "$dir/log"; then
    result="FAILED (exit $rc)"
  fi
  printf '%-18s %10s %6s %12s  %s\n' "$t" "${execs:-?}" "$seeds" "${corpus:-?}" "$result"
  if [ "$result" != ok ]; then
    failed=1
    echo "---- $t: log tail"
    tail -n 60 "$dir/log"
    for a in "$dir"/artifacts/*; do
      [ -f "$a" ] || continue
      echo "---- $t: reproducer $(basename "$a") ($(stat -c %s "$a") bytes), base64:"
      base64 -w 76 "$a" | head -n 200
      echo "---- rerun: build/fuzz/fuzz/fuzz_$t <file>"
    done
  fi
done
if [ "$failed" != 0 ]; then
  echo "fuzzing: FAILED"
  exit 1
fi
echo "fuzzing: all ${#targets[@]} targets passed"
