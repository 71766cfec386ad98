#!/usr/bin/env python3
"""Benchmarks of vorl against reference programs, measured side by side in one run on this
machine against the forge double (never part of the tests). Prints a table of medians and
ratios; with --markdown FILE also appends the table to FILE.

Usage: bench/bench.py path/to/vorl [--runs N] [--markdown bench/RESULTS.md]
"""

import argparse
import datetime
import os
import platform
import resource
import shlex
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.realpath(__file__)), ".."))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))

from forge import DEFAULT_SEED, ForgeServer  # noqa: E402
from forge.faults import Fault  # noqa: E402
from forge.harness import make_env, make_git_repo, store_credential  # noqa: E402

TOKEN = "alice-token-0123456789"  # alice's token in the default seed
HOST = "forge.example"


def seeded_server(work):
    """The forge double with the default seed, its CA made under `work`; not started yet."""
    os.makedirs(os.path.join(work, "ca"))
    server = ForgeServer(os.path.join(work, "ca"))
    server.state.load(DEFAULT_SEED)
    return server


def run_once(argv, env, cwd, pipe=False):
    """(wall seconds, CPU seconds of the process and every child it waited for); with `pipe`,
    standard output is a pipe that this process drains, as a shell pipeline's reader would."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.perf_counter()
    if pipe:
        with subprocess.Popen(argv, env=env, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                              stdin=subprocess.DEVNULL) as child:
            while child.stdout.read(1 << 16):
                pass
        if child.returncode != 0:
            raise subprocess.CalledProcessError(child.returncode, argv)
    else:
        subprocess.run(argv, env=env, cwd=cwd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                       stdin=subprocess.DEVNULL, check=True)
    wall = time.perf_counter() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    return wall, cpu


def side_by_side(commands, env, cwd, runs, pipe=False):
    """Median wall and CPU time of each command, the commands run in turn so that the machine's
    load falls on all of them alike."""
    for argv in commands:
        for _ in range(3):
            run_once(argv, env, cwd, pipe)
    samples = [([], []) for _ in commands]
    for _ in range(runs):
        for (walls, cpus), argv in zip(samples, commands):
            wall, cpu = run_once(argv, env, cwd, pipe)
            walls.append(wall)
            cpus.append(cpu)
    return [(statistics.median(w), statistics.median(c)) for w, c in samples]


def git_wrapper(directory, log):
    """A `git` first on PATH that logs each argument vector and the CPU time of the real git
    (its children included) before handing over to it."""
    real = shutil.which("git")
    path = os.path.join(directory, "git")
    with open(path, "w") as f:
        f.write("#!/bin/sh\n"
                f"printf 'argv:' >>'{log}'; printf ' %s' \"$@\" >>'{log}'; echo >>'{log}'\n"
                f"exec /usr/bin/time -a -o '{log}' -f 'cpu: %U %S' '{real}' \"$@\"\n")
    os.chmod(path, 0o755)


def git_children(vorl_argv, env, cwd, workdir, runs=10):
    """(git runs per command, their median CPU seconds per command, the argument vectors)."""
    wrapper_dir = os.path.join(workdir, "wrapper")
    os.makedirs(wrapper_dir, exist_ok=True)
    log = os.path.join(workdir, "git.log")
    git_wrapper(wrapper_dir, log)
    wrapped = dict(env, PATH=wrapper_dir + os.pathsep + env["PATH"])
    cpus, counts, argvs = [], [], []
    for _ in range(runs):
        open(log, "w").close()
        subprocess.run(vorl_argv, env=wrapped, cwd=cwd, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, check=True)
        lines = open(log).read().splitlines()
        argvs = [line[len("argv: "):] for line in lines if line.startswith("argv:")]
        counts.append(len(argvs))
        cpus.append(sum(float(x) for line in lines if line.startswith("cpu:")
                        for x in line.split()[1:]))
    return statistics.median(counts), statistics.median(cpus), argvs


def peak_rss_kib(argv, env, cwd):
    out = subprocess.run(["/usr/bin/time", "-f", "%M", *argv], env=env, cwd=cwd,
                         stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True, check=True)
    return int(out.stderr.strip().splitlines()[-1])


def curl_argv(server, requests, cacert=True):
    """curl sending `requests` ((method, url, body) or a bare URL for a GET) as vorl does: the
    same proxy, CA (or, without `cacert`, curl's default trust store), token and headers, one
    connection."""
    trust = ["--cacert", server.ca_file] if cacert else []
    argv = ["curl", "-sS", "--fail", "--proxy", server.proxy_url, *trust]
    for i, request in enumerate(requests):
        method, url, body = request if isinstance(request, tuple) else ("GET", request, b"")
        if i:
            argv.append("--next")
            argv += ["--proxy", server.proxy_url, *trust]
        argv += ["-o", "/dev/null", "-H", "Accept: application/json",
                 "-H", f"Authorization: token {TOKEN}", "--compressed", "-X", method]
        if body:
            argv += ["-H", "Content-Type: application/json", "--data-binary", body.decode()]
        argv.append(url)
    return argv


def urls_of(server, since):
    return [f"https://{r.host}{r.target}" for r in server.log.requests[since:]]


def requests_of(server, since):
    return [(r.method, f"https://{r.host}{r.target}", r.body or b"") for r in server.log.requests[since:]]


def scratch_trust_store(work, ca_file):
    """The system's trust store rebuilt under `work` by update-ca-certificates, with the
    double's CA added as a local certificate: a bundle file and a hashed directory, as
    update-ca-certificates leaves /etc/ssl/certs."""
    local, certs, hooks = (os.path.join(work, d) for d in ("local-ca", "etc-ssl-certs", "hooks"))
    for d in (local, certs, hooks):
        os.makedirs(d)
    shutil.copy(ca_file, os.path.join(local, "vorl-bench-ca.crt"))
    subprocess.run(["update-ca-certificates", "--fresh", "--localcertsdir", local,
                    "--etccertsdir", certs, "--hooksdir", hooks], check=True,
                   stdout=subprocess.DEVNULL)
    return certs


def body_text(seed, size):
    """About `size` bytes of issue text that compresses about as well as a real long report
    (gzip: about a quarter): paragraphs of words, list items, log lines with commit ids and
    paths, an accented word now and then."""
    syllables = ["ka", "re", "lo", "ti", "mun", "sa", "ver", "di", "pol", "que", "ne", "ris", "to", "ba",
                 "len", "gu", "fe", "zo", "mi", "cha"]
    state = seed * 7919 + 1

    def rand(n):
        nonlocal state
        state = (state * 6364136223846793005 + 1442695040888963407) % (1 << 64)
        return (state >> 33) % n

    def word():
        text = "".join(syllables[rand(len(syllables))] for _ in range(1 + rand(3)))
        return text + "é" if rand(40) == 0 else text

    lines, length = [], 0
    while length < size:
        kind = rand(6)
        if kind == 0:
            line = f"    at {word()}/{word()}.go:{rand(900) + 1} commit {rand(1 << 60):015x}"
        else:
            line = ("- " if kind == 1 else "") + " ".join(word() for _ in range(8 + rand(10))) + "."
        lines.append(line)
        length += len(line.encode()) + 1
    return "\n".join(lines)


def large_answer_rows(server, env, cwd, vorl, runs, row, notes, cacert):
    """The listing of 50 issues with 20 KB bodies (about 1 MB), as text and as --json, and
    `api --paginate` of ten such pages (about 10 MB), against curl of the same URLs writing the
    answers into the same pipe; the cost of a MB is the difference between the two sizes."""
    size = {}

    def measure(name, command, ref_name, pipe_runs=runs):
        argv = [vorl, *command]
        mark = len(server.log.requests)
        subprocess.run(argv, env=env, cwd=cwd, check=True, stdout=subprocess.DEVNULL)
        urls = urls_of(server, mark)
        curl = [a for a in curl_argv(server, urls, cacert) if a not in ("-o", "/dev/null")]
        size[name] = len(subprocess.run(curl, env=env, cwd=cwd, check=True, stdout=subprocess.PIPE).stdout)
        result = side_by_side([argv, curl], env, cwd, pipe_runs, pipe=True)
        row(f"vorl {name}", result[0], ref_name, result[1])
        return result, urls, curl

    measure("issue list --limit 50 (1 MB)", ["issue", "list", "--limit", "50"], "curl | (same URL)")
    one, urls, curl_one = measure("--json issue list --limit 50", ["--json", "issue", "list", "--limit", "50"],
                                  "curl | (same URL)")
    page, _, _ = measure("api issues?limit=50 (1 MB)", ["api", "repos/{owner}/{repo}/issues?limit=50"],
                         "curl | (same URL)")
    pages, page_urls, _ = measure("api --paginate (10 MB)",
                                  ["api", "--paginate", "repos/{owner}/{repo}/issues?limit=50"],
                                  "curl | --next x10", max(5, runs // 3))
    mib = (size["api --paginate (10 MB)"] - size["api issues?limit=50 (1 MB)"]) / (1 << 20)
    (vw1, vc1), (cw1, cc1) = page
    (vw10, vc10), (cw10, cc10) = pages
    notes.append(f"large answers ({'CA file' if cacert else 'system store'}): one page "
                 f"{size['api issues?limit=50 (1 MB)']} bytes, {len(page_urls)} pages "
                 f"{size['api --paginate (10 MB)']} bytes; cost of a MB (10 pages less one): vorl "
                 f"{(vw10 - vw1) / mib * 1000:.1f} ms wall, {(vc10 - vc1) / mib * 1000:.1f} ms CPU; curl "
                 f"{(cw10 - cw1) / mib * 1000:.1f} ms wall, {(cc10 - cc1) / mib * 1000:.1f} ms CPU "
                 f"(CPU x {(vc10 - vc1) / max(cc10 - cc1, 1e-9):.2f})")
    for name, command in (("issue list --limit 50", ["issue", "list", "--limit", "50"]),
                          ("--json issue list --limit 50", ["--json", "issue", "list", "--limit", "50"])):
        notes.append(f"peak memory, `vorl {name}` (1 MB answer): {peak_rss_kib([vorl, *command], env, cwd)} KiB "
                     f"(curl of the same URL: {peak_rss_kib(curl_one, env, cwd)} KiB)")


def system_store_rows(server, work, env, repos, vorl, runs, row, notes, download, big=None):
    """vorl and curl with their default trust store, /etc/ssl/certs seen as the scratch store
    (a bind mount in this process's own mount namespace: gone when the benchmark ends)."""
    certs = scratch_trust_store(work, server.ca_file)
    subprocess.run(["mount", "--bind", certs, "/etc/ssl/certs"], check=True)
    plain = {k: v for k, v in env.items() if k not in ("SSL_CERT_FILE", "GIT_SSL_CAINFO")}
    hashes = sum(1 for name in os.listdir(certs) if name.endswith(".0"))
    notes.append(f"system-store rows: /etc/ssl/certs rebuilt by update-ca-certificates with the "
                 f"double's CA ({hashes} hash links, one bundle file), no SSL_CERT_FILE")
    commands = [["issue", "list"], ["--json", "issue", "show", "1"], ["label", "list"], ["repo", "view"],
                ["release", "list"]]
    repos = [(source, cwd) for source, cwd in repos if cwd is not None]
    for source, cwd in repos:
        for command in commands:
            argv = [vorl, *command]
            mark = len(server.log.requests)
            subprocess.run(argv, env=plain, cwd=cwd, check=True, stdout=subprocess.DEVNULL)
            urls = urls_of(server, mark)
            [(vw, vc), (cw, cc)] = side_by_side([argv, curl_argv(server, urls, cacert=False)], plain,
                                                cwd, runs)
            row(f"vorl {' '.join(command)} ({source}, system store)", (vw, vc), "curl (defaults)",
                (cw, cc))
    # The 50 MiB release file, and the peak memory of both programs as a user's machine runs them.
    vorl_download, curl_download = download
    if curl_download:
        curl_download = [a for a in curl_download if a not in ("--cacert", server.ca_file)]
    cwd = repos[0][1]
    if vorl_download:
        [(dw, dc), (xw, xc)] = side_by_side([vorl_download, curl_download], plain, cwd, max(5, runs // 3))
        row("vorl release download (50 MiB, system store)", (dw, dc), "curl (defaults)", (xw, xc))
        notes.append(f"peak memory with the system store, `vorl release download` of 50 MiB: "
                     f"{peak_rss_kib(vorl_download, plain, cwd)} KiB (curl of the same URL with its defaults: "
                     f"{peak_rss_kib(curl_download, plain, cwd)} KiB); `vorl repo view`: "
                     f"{peak_rss_kib([vorl, 'repo', 'view'], plain, cwd)} KiB")
    if big is not None:
        large_answer_rows(server, plain, big, vorl, runs, row, notes, cacert=False)
    subprocess.run(["umount", "/etc/ssl/certs"], check=True)


def status_rows(server, vorl, env, repos, runs, row, notes):
    """`vorl status`: its five requests sent at once, against curl sending one of them."""
    mark = len(server.log.requests)
    subprocess.run([vorl, "status"], env=env, cwd=repos[0][1], check=True, stdout=subprocess.DEVNULL)
    sent = server.log.requests[mark:]
    one = urls_of(server, mark)[:1]
    for source, cwd in repos:
        [(sw, sc), (cw, cc)] = side_by_side([[vorl, "status"], curl_argv(server, one)], env, cwd, runs)
        row(f"vorl status ({source})", (sw, sc), "curl (1 of its 5)", (cw, cc))
    notes.append(f"`vorl status`: {len(sent)} requests on {len({r.connection for r in sent})} connections")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("vorl")
    parser.add_argument("--runs", type=int, default=30)
    parser.add_argument("--markdown")
    parser.add_argument("--large-only", action="store_true",
                        help="only the rows of large answers (and the small ones on the system store)")
    parser.add_argument("--system-store", action="store_true",
                        help="also the rows against the system trust store; needs a private mount "
                             "namespace (bench/run.sh makes one with unshare)")
    args = parser.parse_args()
    vorl = os.path.realpath(args.vorl)

    with tempfile.TemporaryDirectory(prefix="vorl-bench-") as work:
        server = seeded_server(work)
        for i in range(50):
            server.state.add_issue("team/tool", f"Benchmark issue {i + 1}")
        server.start()
        env = make_env(server, work)
        repo = make_git_repo(env, os.path.join(work, "repo"))
        # A new user's set-up: the token in git's credential store, nothing in vorl.token.
        store_credential(env, HOST, "alice", TOKEN)

        rows, notes = [], []

        def row(name, ours, ref_name, ref):
            rows.append((name, ref_name, ours, ref))

        # The same with the token in vorl.token: no credential helper to wait for.
        configured = make_git_repo(env, os.path.join(work, "configured"))
        subprocess.run(["git", "config", "vorl.token", TOKEN], env=env, cwd=configured, check=True)
        download, curl_download = None, None
        if not args.large_only:
            [(vw, vc), (gw, gc)] = side_by_side([[vorl, "--version"], ["git", "--version"]], env, repo,
                                                args.runs)
            row("vorl --version", (vw, vc), "git --version", (gw, gc))

            mark = len(server.log.requests)
            subprocess.run([vorl, "issue", "list"], env=env, cwd=repo, check=True,
                           stdout=subprocess.DEVNULL)
            list_urls = urls_of(server, mark)
            [(lw, lc), (cw, cc)] = side_by_side([[vorl, "issue", "list"], curl_argv(server, list_urls)],
                                                env, repo, args.runs)
            row("vorl issue list", (lw, lc), "curl (same URL)", (cw, cc))

            # The same with the token in vorl.token: no credential helper to wait for.
            [(kw, kc), (cw, cc)] = side_by_side([[vorl, "issue", "list"], curl_argv(server, list_urls)],
                                                env, configured, args.runs)
            row("vorl issue list (vorl.token)", (kw, kc), "curl (same URL)", (cw, cc))

            status_rows(server, vorl, env, [("vorl.token", configured), ("credential store", repo)],
                        args.runs, row, notes)

            # One repository record: the current repository's (with vorl.token), against curl.
            mark = len(server.log.requests)
            subprocess.run([vorl, "repo", "view"], env=env, cwd=configured, check=True, stdout=subprocess.DEVNULL)
            view_urls = urls_of(server, mark)
            [(rw, rc), (cw, cc)] = side_by_side([[vorl, "repo", "view"], curl_argv(server, view_urls)],
                                                env, configured, args.runs)
            row("vorl repo view (vorl.token)", (rw, rc), "curl (same URL)", (cw, cc))
            [(rw, rc), (cw, cc)] = side_by_side([[vorl, "repo", "view", "team/tool"], curl_argv(server, view_urls)],
                                                env, repo, args.runs)
            row("vorl repo view team/tool", (rw, rc), "curl (same URL)", (cw, cc))

            # Three requests: the labels, the open milestones, the new issue.
            create = [vorl, "issue", "create", "--title", "Bench", "--label", "bug", "--milestone", "v1.0",
                      "--no-edit"]
            mark = len(server.log.requests)
            subprocess.run(create, env=env, cwd=repo, check=True, stdout=subprocess.DEVNULL)
            create_requests = requests_of(server, mark)
            [(ew, ec), (fw, fc)] = side_by_side([create, curl_argv(server, create_requests)], env, repo,
                                                args.runs)
            row("vorl issue create (flags)", (ew, ec), f"curl --next x{len(create_requests)}", (fw, fc))

            # A 5,000-line diff, plain (not a terminal): the bytes as the server sent them.
            server.state.host(HOST).repo("team/tool").issue(4).pull.diff = "".join(
                f"diff --git a/f{i} b/f{i}\n--- a/f{i}\n+++ b/f{i}\n@@ -1 +1 @@\n-old {i}\n+new {i}\n"
                for i in range(5000 // 6)) + "+\n" * (5000 % 6)
            mark = len(server.log.requests)
            subprocess.run([vorl, "pr", "diff", "4"], env=env, cwd=repo, check=True, stdout=subprocess.DEVNULL)
            diff_urls = urls_of(server, mark)
            [(dw, dc), (xw, xc)] = side_by_side([[vorl, "pr", "diff", "4"], curl_argv(server, diff_urls)],
                                                env, repo, args.runs)
            row("vorl pr diff (5,000 lines)", (dw, dc), "curl (same URL)", (xw, xc))
            [(dw, dc), (xw, xc)] = side_by_side([[vorl, "pr", "diff", "4"], curl_argv(server, diff_urls)],
                                                env, configured, args.runs)
            row("vorl pr diff (vorl.token)", (dw, dc), "curl (same URL)", (xw, xc))

            # Two reads: the pull request, then the combined status of its head (three contexts).
            tool = server.state.host(HOST).repo("team/tool")
            for context in ("ci/build", "ci/test", "ci/lint"):
                server.state.host(HOST).set_status(tool, "retry-sync", context, "success",
                                                   description="passed", target_url="https://ci.example/1")
            mark = len(server.log.requests)
            subprocess.run([vorl, "pr", "checks", "4"], env=env, cwd=repo, check=True,
                           stdout=subprocess.DEVNULL)
            checks_urls = urls_of(server, mark)
            [(hw, hc), (uw, uc)] = side_by_side([[vorl, "pr", "checks", "4"], curl_argv(server, checks_urls)],
                                                env, configured, args.runs)
            row("vorl pr checks (vorl.token)", (hw, hc), f"curl --next x{len(checks_urls)}", (uw, uc))

            if shutil.which("jq"):
                # One process filtering with libjq against the usual two-tool pipeline.
                to_stdout = [a for a in curl_argv(server, list_urls) if a not in ("-o", "/dev/null")]
                pipeline = ["sh", "-c", shlex.join(to_stdout) + " | jq '.[].title'"]
                [(jw, jc), (pw, pc)] = side_by_side(
                    [[vorl, "--json", "issue", "list", "--jq", ".[].title"], pipeline], env, repo, args.runs)
                row("vorl --json issue list --jq '.[].title'", (jw, jc), "curl | jq '.[].title'", (pw, pc))

            mark = len(server.log.requests)
            complete = [vorl, "__complete", "issue", "show", ""]
            subprocess.run(complete, env=env, cwd=repo, check=True, stdout=subprocess.DEVNULL)
            complete_urls = urls_of(server, mark)
            # Until issue numbers complete from the server, the completion sends nothing and
            # start-up is its cost.
            reference = (curl_argv(server, complete_urls), "curl (same URLs)") if complete_urls \
                else (["git", "--version"], "git --version")
            [(pw, pc), (qw, qc)] = side_by_side([complete, reference[0]], env, repo, args.runs)
            row('vorl __complete issue show ""', (pw, pc), reference[1], (qw, qc))
            notes.append(f'requests of `vorl __complete issue show ""`: {len(complete_urls)}')

            server.log.clear()
            subprocess.run([vorl, "issue", "list"], env=env, cwd=repo, check=True,
                           stdout=subprocess.DEVNULL)
            hosts = {}
            for r in server.log.requests:
                hosts.setdefault(r.host, set()).add(r.connection)
            connections = ", ".join(f"{h}: {len(c)}" for h, c in sorted(hosts.items()))
            notes.append(f"connections per `vorl issue list`: {connections} (requests: "
                         f"{len(server.log.requests)})")

            count, git_cpu, argvs = git_children([vorl, "issue", "list"], env, repo, work)
            notes.append(f"git children per `vorl issue list`: {count:g}, their CPU "
                         f"{git_cpu * 1000:.1f} ms (measured through a logging wrapper): "
                         + "; ".join(f"`git {a}`" for a in argvs))

            # Releases: the listing, and a 50 MiB file downloaded by vorl (streamed to a pending file
            # beside the target) and by curl (straight to its file), both to the same disk.
            mark = len(server.log.requests)
            subprocess.run([vorl, "release", "list"], env=env, cwd=repo, check=True, stdout=subprocess.DEVNULL)
            release_urls = urls_of(server, mark)
            [(rw, rc), (cw, cc)] = side_by_side([[vorl, "release", "list"], curl_argv(server, release_urls)],
                                                env, repo, args.runs)
            row("vorl release list", (rw, rc), "curl (same URL)", (cw, cc))
            [(rw, rc), (cw, cc)] = side_by_side([[vorl, "release", "list"], curl_argv(server, release_urls)],
                                                env, configured, args.runs)
            row("vorl release list (vorl.token)", (rw, rc), "curl (same URL)", (cw, cc))

            big = os.path.join(work, "big.bin")
            with open(big, "wb") as f:
                f.write(os.urandom(50 * 1024 * 1024))
            upload = [vorl, "release", "upload", "v1.0", big, "--clobber"]
            subprocess.run(upload, env=env, cwd=repo, check=True, stdout=subprocess.DEVNULL)
            url = f"https://{HOST}/team/tool/releases/download/v1.0/big.bin"
            fetched = os.path.join(work, "fetched")
            os.makedirs(fetched)
            download = [vorl, "release", "download", "v1.0", "--pattern", "big.bin", "--dir", fetched, "--clobber"]
            curl_download = ["curl", "-sS", "--fail", "--proxy", server.proxy_url, "--cacert", server.ca_file,
                             "-H", f"Authorization: token {TOKEN}", "-o", os.path.join(work, "curl.bin"), url]
            [(dw, dc), (xw, xc)] = side_by_side([download, curl_download], env, repo, max(5, args.runs // 3))
            row("vorl release download (50 MiB)", (dw, dc), "curl (same URL)", (xw, xc))
            notes.append(f"peak memory, `vorl release download` of 50 MiB: {peak_rss_kib(download, env, repo)} KiB "
                         f"(curl of the same URL: {peak_rss_kib(curl_download, env, repo)} KiB); "
                         f"`vorl release upload --clobber` of the same file: {peak_rss_kib(upload, env, repo)} KiB; "
                         f"`vorl release list`: {peak_rss_kib([vorl, 'release', 'list'], env, repo)} KiB")

            # The repository scan of owner completion: 1,000 visible repositories in 20 pages of 50,
            # each page answered after 100 ms, against curl fetching the same pages one after another.
            for i in range(1000 - len(server.state.host(HOST).repos)):
                server.state.add_repo(f"Org{i % 3}", f"r{i:04d}")
            server.faults.add(Fault("delay", path="/repos/search", seconds=0.1, times=None))
            scan = [vorl, "__complete", "issues", "--global", "--owner", ""]
            mark = len(server.log.requests)
            subprocess.run(scan, env=env, cwd=repo, check=True, stdout=subprocess.DEVNULL)
            scan_urls = urls_of(server, mark)
            [(sw, sc), (tw, tc)] = side_by_side([scan, curl_argv(server, scan_urls)], env, repo,
                                                max(3, args.runs // 5))
            row("vorl __complete --owner (scan)", (sw, sc), f"curl x{len(scan_urls)} in turn", (tw, tc))
            server.faults.clear()

        # 500 issues with 20 KB bodies in a repository of their own, its token in vorl.token.
        server.state.add_repo("team", "big")
        for i in range(500):
            server.state.add_issue("team/big", f"Large issue {i + 1}", body=body_text(i, 20 * 1024))
        big = make_git_repo(env, os.path.join(work, "big"), remote_url=f"https://{HOST}/team/big.git")
        subprocess.run(["git", "config", "vorl.token", TOKEN], env=env, cwd=big, check=True)

        if args.system_store:
            system_store_rows(server, work, env, [("vorl.token", configured),
                                                  ("credential store", None if args.large_only else repo)],
                              vorl, args.runs, row,
                              notes, (download, curl_download), big)
        else:
            notes.append("system-store rows skipped: no private mount namespace (run as root "
                         "through bench/run.sh)")
            large_answer_rows(server, env, big, vorl, args.runs, row, notes, cacert=True)

        if not args.large_only:
            colour = [vorl, "--color", "always", "issue", "list", "--limit", "50"]
            notes.append(f"peak memory, `vorl --color always issue list --limit 50`: "
                         f"{peak_rss_kib(colour, env, repo)} KiB (curl of the same URL: "
                         f"{peak_rss_kib(curl_argv(server, list_urls), env, repo)} KiB)")
        server.stop()

    header = f"{'command':<32} {'reference':<18} {'wall ms':>8} {'ref ms':>8} {'wall x':>7} " \
             f"{'CPU ms':>8} {'ref CPU':>8} {'CPU x':>6}"
    lines = [header]
    for name, ref_name, (w, c), (rw, rc) in rows:
        lines.append(f"{name:<32} {ref_name:<18} {w * 1000:>8.2f} {rw * 1000:>8.2f} {w / rw:>7.2f} "
                     f"{c * 1000:>8.2f} {rc * 1000:>8.2f} {c / rc:>6.2f}")
    print("\n".join(lines))
    for n in notes:
        print(n)

    if args.markdown:
        cpu = platform.processor() or platform.machine()
        try:
            cpu = next(line.split(":", 1)[1].strip() for line in open("/proc/cpuinfo")
                       if line.startswith("model name"))
        except (OSError, StopIteration):
            pass
        with open(args.markdown, "a") as f:
            f.write(f"\n## {datetime.date.today().isoformat()}, {cpu}, {os.cpu_count()} cores, "
                    f"{args.runs} runs each\n\n```\n" + "\n".join(lines) + "\n```\n\n")
            f.writelines(f"- {n}\n" for n in notes)
    return 0


if __name__ == "__main__":
    sys.exit(main())
