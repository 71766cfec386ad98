#!/usr/bin/env bash
# Start-up benchmarks (not tests): median wall time over 30 runs with git as the reference.
# Usage: bench/run.sh [path/to/vorl]
set -euo pipefail
vorl=$(realpath "${1:-build/release/vorl}")
command -v hyperfine >/dev/null || { echo "bench needs hyperfine (apt-get install hyperfine)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
git -C "$work" init -q repo
git -C "$work/repo" remote add origin git@forge.example:team/tool.git

cd "$work/repo"
hyperfine --runs 30 --warmup 3 --shell=none --export-json "$work/startup.json" \
  --command-name 'git --version' 'git --version' \
  --command-name 'vorl --version' "$vorl --version" \
  --command-name 'vorl remote show' "$vorl remote show" >/dev/null

/usr/bin/python3 - "$work/startup.json" <<'PY'
import json, sys
results = json.load(open(sys.argv[1]))["results"]
ref = next(r for r in results if r["command"] == "git --version")["median"]
print(f"{'command':<20} {'median ms':>10} {'x git --version':>16}")
for r in results:
    print(f"{r['command']:<20} {r['median'] * 1000:>10.2f} {r['median'] / ref:>16.2f}")
PY
/usr/bin/time -f "vorl remote show: max RSS %M KiB" "$vorl" remote show >/dev/null
