#!/usr/bin/env python3
"""Peak memory (maximum resident set size, from /usr/bin/time) of commands whose answer carries
one huge text: an issue whose description is 50 MB, read by `issue show`, `issue list`,
`--json issue show` and `status` (where the same item is in four of its five answers). Never a
test: run by hand, against the forge double.

Usage: bench/memory.py path/to/vorl [--megabytes 50] [--markdown bench/RESULTS.md]
"""

import argparse
import datetime
import os
import platform
import subprocess
import sys
import tempfile

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.realpath(__file__)), ".."))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))
sys.path.insert(0, os.path.dirname(os.path.realpath(__file__)))

from bench import HOST, TOKEN, body_text, seeded_server  # noqa: E402
from forge.harness import make_env, make_git_repo  # noqa: E402

COMMANDS = [
    ["issue", "show", "{number}"],
    ["issue", "list"],
    ["--json", "issue", "show", "{number}"],
    ["status"],
]


def peak(argv, env, cwd):
    """(peak resident KiB, bytes written to standard output) of one run."""
    with tempfile.TemporaryFile() as out:
        result = subprocess.run(["/usr/bin/time", "-f", "%M", *argv], env=env, cwd=cwd, stdout=out,
                                stderr=subprocess.PIPE, text=True)
        if result.returncode != 0:
            raise SystemExit(f"{' '.join(argv)} failed:\n{result.stderr[-2000:]}")
        return int(result.stderr.strip().splitlines()[-1]), out.seek(0, os.SEEK_END)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("vorl")
    parser.add_argument("--megabytes", type=int, default=50)
    parser.add_argument("--markdown")
    args = parser.parse_args()
    vorl = os.path.realpath(args.vorl)

    with tempfile.TemporaryDirectory(prefix="vorl-bench-") as work:
        server = seeded_server(work)
        # An issue of bob's for the issue commands, and for status alice's own pull request in
        # another repository, assigned to her, her review requested, its text mentioning her: it
        # is in all four of status's searches, and the issue in none.
        text = body_text(1, 1000 * 1000)
        body = (text * (args.megabytes + 1))[:args.megabytes * 1000 * 1000]
        item = server.state.add_issue("team/tool", "A very long report", user="bob", body=body)
        server.state.add_pull("alice/dotfiles", "A very long change", "long-change", user="alice",
                              assignees=["alice"], body="@alice " + body,
                              reviews=[{"state": "REQUEST_REVIEW", "user": "alice"}])
        server.start()
        try:
            env = make_env(server, work)
            repo = make_git_repo(env, os.path.join(work, "repo"), remote_url=f"https://{HOST}/team/tool.git")
            subprocess.run(["git", "config", "vorl.token", TOKEN], env=env, cwd=repo, check=True)
            rows = []
            for command in COMMANDS:
                argv = [vorl, *(word.format(number=item.number) for word in command)]
                kib, written = peak(argv, env, repo)
                rows.append((" ".join(argv[1:]), kib, written))
        finally:
            server.stop()

    size = len(body.encode())
    lines = [f"one description of {size} bytes ({size / (1 << 20):.1f} MiB); vorl {vorl}", "",
             "| command | peak RSS MiB | x description | output bytes |", "|---|---:|---:|---:|"]
    for name, kib, written in rows:
        lines.append(f"| `vorl {name}` | {kib / 1024:.0f} | {kib * 1024 / size:.2f} | {written} |")
    text = "\n".join(lines)
    print(text)
    if args.markdown:
        with open(args.markdown, "a") as f:
            f.write(f"\n## Peak memory, {datetime.date.today()}, {platform.machine()}\n\n{text}\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
