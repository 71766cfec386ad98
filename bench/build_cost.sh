#!/usr/bin/env bash
# The cost of a cold build of one target: compiled objects, CPU seconds (user + system of every
# compiler and linker run, which a loaded machine stretches far less than wall time) and wall
# seconds. No ccache: each compiler run goes through /usr/bin/time instead.
#   bench/build_cost.sh [source-dir] [target...]     (default: this checkout, target "all")
set -euo pipefail
source_dir=$(cd "${1:-$(dirname "$0")/..}" && pwd)
shift || true
targets=("${@:-all}")
build=$(mktemp -d "${TMPDIR:-/tmp}/vorl-build-cost-XXXXXX")
trap 'rm -rf "$build"' EXIT
log="$build/cpu.log"
launcher="/usr/bin/time;-a;-o;$log;-f;%e %U %S"

cmake -S "$source_dir" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS=-O1 \
      "-DCMAKE_CXX_COMPILER_LAUNCHER=$launcher" "-DCMAKE_CXX_LINKER_LAUNCHER=$launcher" \
      -DCCACHE_PROGRAM=OFF >/dev/null
start=$(date +%s.%N)
cmake --build "$build" -j "${JOBS:-2}" --target "${targets[@]}" >/dev/null
end=$(date +%s.%N)
awk -v wall="$(echo "$end - $start" | bc)" -v load="$(cut -d' ' -f1-3 /proc/loadavg)" \
    -v what="${targets[*]}" '
  { runs++; cpu += $2 + $3; if ($2 + $3 > most) most = $2 + $3 }
  END { printf "%s: %d compiler/linker runs, %.0f s CPU (largest %.1f s), %.0f s wall at -j'"${JOBS:-2}"', load %s\n",
               what, runs, cpu, most, wall, load }' "$log"
