#!/usr/bin/env bash
# Benchmarks (never run as tests): vorl against git and curl, side by side in one run on this
# machine, against the forge double; run as root, also against the system trust store. Prints
# the table; BENCH_RECORD=1 also appends it to bench/RESULTS.md with the date and the machine.
# Usage: bench/run.sh [path/to/vorl [bench.py options, e.g. --large-only]]
#        (BENCH_RUNS=N sets the runs per command, default 30)
set -euo pipefail
vorl=$(realpath "${1:-build/release/vorl}")
here=$(cd "$(dirname "$0")" && pwd)
command -v curl >/dev/null || { echo "bench needs curl" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "bench needs /usr/bin/time (apt-get install time)" >&2; exit 1; }
record=()
[ "${BENCH_RECORD:-0}" = 1 ] && record=(--markdown "$here/RESULTS.md")
bench=(/usr/bin/python3 "$here/bench.py" "$vorl" --runs "${BENCH_RUNS:-30}" "${record[@]}" "${@:2}")
# The system-store rows see /etc/ssl/certs replaced by a scratch store holding the double's CA,
# through a bind mount in a mount namespace of their own: the machine's store is never touched,
# and nothing is left behind when the run ends.
if [ "$(id -u)" = 0 ] && command -v unshare >/dev/null && command -v update-ca-certificates >/dev/null &&
   unshare --mount --propagation private true 2>/dev/null; then
  exec unshare --mount --propagation private "${bench[@]}" --system-store
fi
exec "${bench[@]}"
