#!/usr/bin/python3
"""Completion latency (a benchmark, not a test): median wall time of
`vorl __complete issue show ""` against the forge double, next to one curl of the same list
URL through the same proxy, in one run. Target: at most 1.5 times curl.

Usage: bench/completion.py [path/to/vorl] [runs]"""
import os
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))

from forge.harness import make_env, make_git_repo  # noqa: E402
from forge.server import ForgeServer  # noqa: E402
from forge import DEFAULT_SEED  # noqa: E402

TOKEN = "alice-token-0123456789"
LIST_URL = "https://forge.example/api/v1/repos/team/tool/issues?type=issues&state=all&limit=50"


def median_ms(argv, env, cwd, runs):
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        subprocess.run(argv, env=env, cwd=cwd, check=True, stdout=subprocess.DEVNULL)
        times.append(time.perf_counter() - start)
    return statistics.median(times) * 1000


def main():
    vorl = os.path.realpath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build/release/vorl"))
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 30
    with tempfile.TemporaryDirectory(prefix="vorl-bench-") as work:
        os.makedirs(os.path.join(work, "ca"))
        server = ForgeServer(os.path.join(work, "ca"))
        server.state.load(DEFAULT_SEED)
        server.start()
        try:
            env = make_env(server, os.path.join(work, "run"))
            repo = os.path.join(work, "repo")
            make_git_repo(env, repo)
            subprocess.run(["git", "config", "vorl.token", TOKEN], cwd=repo, env=env, check=True)
            out = subprocess.run([vorl, "__complete", "issue", "show", ""], cwd=repo, env=env,
                                 capture_output=True, text=True).stdout
            if not out.endswith(":4\n") or out.count("\n") < 2:
                sys.exit(f"completion did not answer as expected:\n{out}")
            commands = [
                ("curl (one list request)", ["curl", "-sf", "-o", "/dev/null", "--cacert", server.ca_file,
                                             "--proxy", server.proxy_url, "-H", f"Authorization: token {TOKEN}",
                                             LIST_URL]),
                ('vorl __complete issue show ""', [vorl, "__complete", "issue", "show", ""]),
            ]
            for _, argv in commands:  # warm-up
                subprocess.run(argv, env=env, cwd=repo, check=True, stdout=subprocess.DEVNULL)
            results = [(name, median_ms(argv, env, repo, runs)) for name, argv in commands]
        finally:
            server.stop()
    ref = results[0][1]
    print(f"{'command':<32} {'median ms':>10} {'x curl':>8}")
    for name, ms in results:
        print(f"{name:<32} {ms:>10.2f} {ms / ref:>8.2f}")
    print(f"target: at most 1.50 x curl ({runs} runs each)")


if __name__ == "__main__":
    main()
