#!/usr/bin/env python3
"""Instructions per iteration of benchmarks, from one callgrind run.

Usage:
  valgrind --tool=callgrind --callgrind-out-file=OUT build/bench/bench/bench_X \\
      --benchmark_filter='BM_A|BM_B' --benchmark_min_time=0.05
  python3 scripts/callgrind-ratio.py OUT PER_ITERATION_FUNCTION BM_A BM_B [...]

For each benchmark: the inclusive instruction count of every function its
loop calls at least 20 times (so the setup each run of the benchmark does
once is left out), divided by how often it called PER_ITERATION_FUNCTION (a
text that names the function called once per iteration, e.g.
"Text::onPopulateMesh"). Prints each figure and each benchmark's ratio to
the first one.
"""
import re
import subprocess
import sys

CALLER = re.compile(r"\s*([\d,]+)\s+\([^)]*\)\s+<\s+(.*)\((\d+)x\)")


def main():
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    out_file, per_iteration, benchmarks = sys.argv[1], sys.argv[2], sys.argv[3:]
    text = subprocess.run(["callgrind_annotate", "--inclusive=yes", "--tree=caller", "--threshold=100", out_file],
                          capture_output=True, text=True, check=True).stdout
    figures = []
    for bm in benchmarks:
        caller = bm + "(benchmark::State&)"
        total, iterations = 0, 0
        for block in text.split("\n\n"):
            lines = block.splitlines()
            callee = next((l for l in lines if re.match(r"\s*[\d,]+\s+\([^)]*\)\s+\*", l)), "")
            for line in lines:
                m = CALLER.match(line)
                if not m or caller not in m.group(2):
                    continue
                ir, calls = int(m.group(1).replace(",", "")), int(m.group(3))
                if calls >= 20:
                    total += ir
                if per_iteration in callee:
                    iterations = max(iterations, calls)
        if iterations == 0:
            sys.exit(f"{bm}: no call of {per_iteration} found")
        figures.append(total / iterations)
        print(f"{bm}: {total / iterations:.0f} instructions per iteration ({iterations} iterations)")
    for bm, f in zip(benchmarks[1:], figures[1:]):
        print(f"{bm} / {benchmarks[0]}: {f / figures[0]:.3f}")


if __name__ == "__main__":
    main()
