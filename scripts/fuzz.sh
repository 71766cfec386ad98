#!/usr/bin/env bash
# Runs every libFuzzer target of a fuzz build for the given number of seconds each, starting from
# the seed inputs in fuzz/corpus/<target>. A crash or sanitizer report stops the run with the
# failing input kept in <build>/artifacts/.
# Usage: scripts/fuzz.sh [build/fuzz] [seconds per target]
set -euo pipefail
build=${1:-build/fuzz}
seconds=${2:-600}
root=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$build/artifacts"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

passed=0 failed=0
for binary in "$build"/fuzz/fuzz_*; do
  [ -x "$binary" ] || continue
  target=$(basename "$binary")
  target=${target#fuzz_}
  mkdir -p "$work/$target" "$root/fuzz/corpus/$target"
  echo "fuzz $target: ${seconds}s"
  if "$binary" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=0 \
       -artifact_prefix="$build/artifacts/$target-" "$work/$target" "$root/fuzz/corpus/$target" \
       >"$work/$target.log" 2>&1; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    tail -n 40 "$work/$target.log" >&2
  fi
done
echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
