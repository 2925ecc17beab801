#!/usr/bin/env bash
# Builds the fuzz preset (clang, libFuzzer, ASan + UBSan) and runs every
# target under fuzz/ for a bounded time from its seed corpus (fuzz/corpus/<name>/,
# dictionary fuzz/dict/<name>.dict when present), after replaying the
# reproducers of mended faults kept there (crash-*), which stay in the search
# corpus too. Each target has its own longest input (-max_len, table below).
# Fails on any crash, leak, sanitizer report or time-out, on a seed longer
# than its target's longest input, and on log lines (libprotobuf's or the
# engine's) on standard error; prints the log tail and the reproducer.
# New inputs go to a scratch folder; the committed corpus is not changed.
#
# Usage: scripts/fuzz.sh [target...]     (names without the fuzz_ prefix)
# Environment: FUZZ_SECONDS (per target, default 30), FUZZ_PARALLEL (targets
# at once, default 12: two rounds for the 24 targets), FUZZ_JOBS (build jobs,
# default nproc), FUZZ_KEEP=1 keeps the scratch folder.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
bash scripts/install-deps.sh

SECONDS_PER=${FUZZ_SECONDS:-30}
PARALLEL=${FUZZ_PARALLEL:-12}
JOBS=${FUZZ_JOBS:-$(nproc)}

echo "== preset fuzz"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$JOBS"

BIN=$ROOT/build/fuzz/fuzz

# Longest input (-max_len) per target. Without one libFuzzer takes its
# largest seed (at least 4 KB) and grows inputs slowly from ~100 bytes, so a
# fault that needs size (deep nesting, many entries) is never reached again.
# 64 KB for the containers and the nested formats; less where inputs are
# short texts, or where a long input only makes each run slow (RSA keys).
declare -A MAX_LEN=(
  [json]=65536 [zip]=65536 [zip_path]=65536 [bundle]=65536 [obfuscated_bundle]=65536
  [asset_loaders]=65536 [object_template]=65536 [manifest]=65536 [update_protocol]=65536
  [config]=65536 [localres]=65536 [bridge_msg]=65536 [tcp_frames]=65536 [mp4_info]=65536
  [pb_decode]=65536 [pb_schema]=16384 [file_infos]=16384 [asset_map]=16384
  [patch_file]=16384 [http_answer]=16384 [pb_slice]=4096 [rsa_key]=4096
  [connect_answer]=4096 [version_number]=256
)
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
  # Reproducers of mended faults (crash-*) are replayed once first, then
  # searched from with the other seeds, so their class can be found again.
  local repro=()
  while IFS= read -r -d '' f; do repro+=("$f"); done < <(find "$seeds" -type f -name 'crash-*' -print0 | sort -z)
  find "$seeds" -type f -exec cp {} "$dir/corpus/" \;
  if [ ${#repro[@]} -gt 0 ]; then
    (cd "$dir" && "$BIN/fuzz_$t" -timeout=10 -rss_limit_mb=2560 -artifact_prefix="$dir/artifacts/" "${repro[@]}") \
        >"$dir/replay.log" 2>&1 || rc=$?
  fi
  if [ "$rc" = 0 ]; then
    (cd "$dir" && "$BIN/fuzz_$t" -max_total_time="$SECONDS_PER" -max_len="${MAX_LEN[$t]}" -timeout=10 \
        -rss_limit_mb=2560 -print_final_stats=1 -artifact_prefix="$dir/artifacts/" "${dict[@]}" "$dir/corpus") \
        >"$dir/log" 2>&1 || rc=$?
  else
    cp "$dir/replay.log" "$dir/log"
  fi
  echo "$rc" >"$dir/rc"
}

echo "== fuzzing ${#targets[@]} targets, ${SECONDS_PER} s each, ${PARALLEL} at a time"
for t in "${targets[@]}"; do
  if [ ! -x "$BIN/fuzz_$t" ]; then echo "no such target: $t"; exit 2; fi
  if [ -z "${MAX_LEN[$t]:-}" ]; then echo "no -max_len for target $t in scripts/fuzz.sh"; exit 2; fi
  # libFuzzer cuts a longer seed to the limit: the input kept would no longer be the one searched from.
  while IFS= read -r -d '' f; do
    n=$(stat -c %s "$f")
    if [ "$n" -gt "${MAX_LEN[$t]}" ]; then
      echo "seed $f ($n bytes) is longer than the -max_len of $t (${MAX_LEN[$t]})"; exit 2
    fi
  done < <(find "$ROOT/fuzz/corpus/$t" -type f -print0 2>/dev/null)
done
running=0
for t in "${targets[@]}"; do
  run_one "$t" &
  running=$((running + 1))
  if [ "$running" -ge "$PARALLEL" ]; then wait -n || true; running=$((running - 1)); fi
done
wait

# Lines of libprotobuf's own log and of the engine log's console.
LOG_LINES='^\[libprotobuf \|^\[\(info\|warning\|error\|exception\)\] '
failed=0
printf "%-18s %10s %6s %12s %8s  %s\n" target executions seeds corpus "new max" result
for t in "${targets[@]}"; do
  dir=$WORK/$t
  rc=$(cat "$dir/rc" 2>/dev/null || echo 99)
  execs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$dir/log" | grep -o '[0-9]*$' | tail -1 || true)
  seeds=$(find "$ROOT/fuzz/corpus/$t" -type f | wc -l)
  corpus=$(grep -o 'corp: [0-9]*/[0-9]*[a-zA-Z]*' "$dir/log" | tail -1 | cut -d' ' -f2 || true)
  # The longest input the run added to the corpus (libFuzzer names them by their SHA-1).
  longest=$(find "$dir/corpus" -type f -regextype posix-extended -regex '.*/[0-9a-f]{40}' -printf '%s\n' 2>/dev/null |
    sort -n | tail -1)
  result=ok
  if [ "$rc" != 0 ] || grep -q 'ERROR: AddressSanitizer\|ERROR: LeakSanitizer\|runtime error:\|ALARM: working on the last Unit' "$dir/log"; then
    result="FAILED (exit $rc)"
  elif grep -q "$LOG_LINES" "$dir/log"; then
    # libprotobuf's lines belong in the engine log, and the engine log's console is off in a target:
    # on standard error they flood the run (and its log file).
    result="FAILED ($(grep -c "$LOG_LINES" "$dir/log") log lines on standard error)"
  fi
  printf '%-18s %10s %6s %12s %8s  %s\n' "$t" "${execs:-?}" "$seeds" "${corpus:-?}" "${longest:-?}" "$result"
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
