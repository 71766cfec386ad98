"""`vorl pr checks`: the combined status of a pull request's head, its exit statuses and
`--watch`."""
import json
import re

import pytest

from command_helpers import sent
from forge.harness import git
from terminal import run_on_terminal

PULLS_OPEN = ("GET", "/repos/team/tool/pulls?limit=50&page=1&state=open", b"")


def status_path(tool, branch="retry-sync"):
    return f"/repos/team/tool/commits/{tool.head_sha(branch)}/status?limit=50"


def outcome(result):
    return result.code, result.out, result.err


def report(forge, tool, *checks):
    """Set (context, state, description, url) statuses on #4's head, in order."""
    for context, state, description, url in checks:
        forge.store().set_status(tool, "retry-sync", context, state, description=description,
                                 target_url=url)


BUILD_OK = ("ci/build", "success", "Build passed", "https://ci.example/1")
TEST_FAILED = ("ci/test", "failure", "2 tests failed", "https://ci.example/2")
LINT_ERROR = ("ci/lint", "error", "Lint crashed", "")
DOCS_PENDING = ("ci/docs", "pending", "Queued", "https://ci.example/4")
STYLE_WARNING = ("ci/style", "warning", "Long lines", "https://ci.example/5")


@pytest.mark.parametrize("checks,rows,summary,code", [
    ([BUILD_OK], ["✓  ci/build  Build passed  https://ci.example/1"],
     "1 successful, 0 failing, 0 pending", 0),
    ([BUILD_OK, TEST_FAILED, DOCS_PENDING],
     ["✓  ci/build  Build passed    https://ci.example/1",
      "✗  ci/test   2 tests failed  https://ci.example/2",
      "•  ci/docs   Queued          https://ci.example/4"],
     "1 successful, 1 failing, 1 pending", 1),
    ([LINT_ERROR, BUILD_OK],
     ["✗  ci/lint   Lint crashed", "✓  ci/build  Build passed  https://ci.example/1"],
     "1 successful, 1 failing, 0 pending", 1),
    ([BUILD_OK, DOCS_PENDING],
     ["✓  ci/build  Build passed  https://ci.example/1",
      "•  ci/docs   Queued        https://ci.example/4"],
     "1 successful, 0 failing, 1 pending", 8),
    ([BUILD_OK, STYLE_WARNING],
     ["✓  ci/build  Build passed  https://ci.example/1",
      "-  ci/style  Long lines    https://ci.example/5"],
     "1 successful, 0 failing, 0 pending, 1 with warnings", 0),
])
def test_rows_summary_and_exit_status(forge, vorl, repo, tool, checks, rows, summary, code):
    report(forge, tool, *checks)
    result = vorl("pr", "checks", "4", cwd=repo)
    assert outcome(result) == (code, "\n".join(rows) + "\n" + summary + "\n", "")
    assert sent(forge) == [("GET", "/repos/team/tool/pulls/4", b""),
                           ("GET", status_path(tool), b"")]


def test_the_latest_report_of_a_context_counts(forge, vorl, repo, tool):
    report(forge, tool, ("ci/build", "failure", "Broken", ""), BUILD_OK)
    result = vorl("pr", "checks", "4", cwd=repo)
    assert outcome(result) == (0, "✓  ci/build  Build passed  https://ci.example/1\n"
                                  "1 successful, 0 failing, 0 pending\n", "")


def test_no_statuses_is_a_notice_and_success(forge, vorl, repo, tool):
    result = vorl("pr", "checks", "4", cwd=repo)
    assert outcome(result) == (0, "", "No checks reported on pull request #4.\n")


def test_server_text_in_caret_notation(forge, vorl, repo, tool):
    report(forge, tool, ("ci/\x1b[2Jx", "success", "ok\x07", "https://ci.example/\x1b]8;;"))
    result = vorl("pr", "checks", "4", cwd=repo)
    assert result.code == 0 and "\x1b" not in result.out and "\x07" not in result.out
    assert "ci/^[[2Jx" in result.out and "ok^G" in result.out


def test_the_current_branchs_open_pull_request_is_the_default(forge, vorl, repo, env, tool):
    report(forge, tool, BUILD_OK)
    git(env, repo, "checkout", "-q", "-b", "retry-sync")
    result = vorl("pr", "checks", cwd=repo)
    assert outcome(result) == (0, "✓  ci/build  Build passed  https://ci.example/1\n"
                                  "1 successful, 0 failing, 0 pending\n", "")
    assert sent(forge) == [PULLS_OPEN, ("GET", status_path(tool), b"")]


def test_no_open_pull_request_for_the_branch_reads_no_status(forge, vorl, repo, env):
    git(env, repo, "checkout", "-q", "-b", "lonely")
    result = vorl("pr", "checks", cwd=repo)
    assert outcome(result) == (1, "", "Error: no open pull request for branch lonely\n")
    assert sent(forge) == [PULLS_OPEN]


def test_json_prints_the_combined_status(forge, vorl, repo, tool):
    report(forge, tool, BUILD_OK, DOCS_PENDING)
    result = vorl("--json", "pr", "checks", "4", cwd=repo)
    got = json.loads(result.out)
    assert result.code == 8
    assert (got["state"], [s["context"] for s in got["statuses"]]) == (
        "pending", ["ci/build", "ci/docs"])


def test_watch_reads_again_until_nothing_is_pending(forge, vorl, repo, tool):
    store = forge.store()
    report(forge, tool, BUILD_OK, DOCS_PENDING)
    store.after_status_read(lambda: None)
    store.after_status_read(lambda: store.set_status(tool, "retry-sync", "ci/docs", "failure",
                                                     description="Broken link"))
    result = vorl("pr", "checks", "4", "--watch", "--interval", "0.05", cwd=repo)
    block = ("✓  ci/build  Build passed  https://ci.example/1\n"
             "•  ci/docs   Queued        https://ci.example/4\n"
             "1 successful, 0 failing, 1 pending\n")
    assert outcome(result) == (1, block + "\n" + block + "\n" +
                               "✓  ci/build  Build passed  https://ci.example/1\n"
                               "✗  ci/docs   Broken link\n"
                               "1 successful, 1 failing, 0 pending\n", "")
    assert [p for _, p, _ in sent(forge)] == ["/repos/team/tool/pulls/4"] + [status_path(tool)] * 3


@pytest.mark.parametrize("interval", ["0", "-1", "soon", "", "nan", "inf"])
def test_a_bad_interval_sends_nothing(forge, vorl, repo, interval):
    result = vorl("pr", "checks", "4", "--watch", "--interval", interval, cwd=repo)
    assert outcome(result) == (
        1, "", f'Error: invalid interval "{interval}": must be a number of seconds above 0\n')
    assert sent(forge) == []


def watch_docs_turning_green(forge, env, repo, tool, **terminal):
    """`pr checks --watch` on a terminal while ci/docs is pending, then built after one reading."""
    store = forge.store()
    report(forge, tool, BUILD_OK, DOCS_PENDING)
    store.after_status_read(lambda: store.set_status(tool, "retry-sync", "ci/docs", "success",
                                                     description="Built",
                                                     target_url="https://ci.example/4"))
    return run_on_terminal(env, ["pr", "checks", "4", "--watch", "--interval", "0.05"], repo,
                           extra_env={"NO_COLOR": "1"}, **terminal)


def test_watch_on_a_terminal_redraws_in_place(forge, env, repo, tool):
    run = watch_docs_turning_green(forge, env, repo, tool)
    assert (run.code, run.err) == (0, "")
    first = ("✓  ci/build  Build passed  https://ci.example/1\n"
             "•  ci/docs   Queued        https://ci.example/4\n"
             "1 successful, 0 failing, 1 pending\n")
    assert run.out == first + "\x1b[3F\x1b[J" + (
        "✓  ci/build  Build passed  https://ci.example/1\n"
        "✓  ci/docs   Built         https://ci.example/4\n"
        "2 successful, 0 failing, 0 pending\n")


def test_watch_on_a_narrow_terminal_cuts_rows_so_that_the_redraw_erases_them(forge, env, repo, tool):
    run = watch_docs_turning_green(forge, env, repo, tool, size=(24, 30))
    assert (run.code, run.err) == (0, "")
    # Each row of a reading that is redrawn is one line of the terminal: three lines erased.
    # The addresses do not fit beside the descriptions: left out, from every frame.
    first = ("✓  ci/build  Build passed\n"
             "•  ci/docs   Queued\n"
             "1 successful, 0 failing, 1 pe…\n")
    assert run.out == first + "\x1b[3F\x1b[J" + (
        "✓  ci/build  Build passed\n"
        "✓  ci/docs   Built\n"
        "2 successful, 0 failing, 0 pending\n")


LONG_CHECKS = [
    ("continuous-integration/forgejo-actions/build (push)", "success",
     "Build passed after 3 retries on the arm64 runner pool", "https://ci.example.org/team/tool/actions/runs/1234/jobs/5"),
    ("ci/test", "failure", "2 tests failed", "https://ci.example.org/team/tool/actions/runs/1234/jobs/6"),
    ("ci/docs", "pending", "Queued", "https://ci.example.org/team/tool/actions/runs/1234/jobs/7"),
]
ANSI = re.compile(r"\x1b\[[0-9;]*[A-Za-z]")


def rows_of(contexts, descriptions, addresses=None):
    """The table's rows with these (cut) cells, aligned as the column writer aligns them."""
    width = max(len(c) for c in contexts)
    rows = [f"{symbol}  {context:<{width}}  {description}" for symbol, context, description
            in zip("✓✗•", contexts, descriptions)]
    if addresses:
        pad = max(len(d) for d in descriptions)
        rows = [f"{row}{' ' * (pad - len(d))}  {a}" for row, d, a in zip(rows, descriptions, addresses)]
    return rows


# On a terminal the table fits its width: the context cut first (to a third at most), the
# address column left out when the descriptions do not fit whole beside it, the descriptions
# cut to the room left; the symbols coloured.
@pytest.mark.parametrize("columns, rows", [
    (120, rows_of(["continuous-integration/forgejo-actions/…", "ci/test", "ci/docs"],
                  [c[2] for c in LONG_CHECKS])),
    (60, rows_of(["continuous-integrat…", "ci/test", "ci/docs"],
                 ["Build passed after 3 retries on th…", "2 tests failed", "Queued"])),
    (200, rows_of([c[0] for c in LONG_CHECKS], [c[2] for c in LONG_CHECKS], [c[3] for c in LONG_CHECKS])),
])
@pytest.mark.parametrize("watch", [False, True], ids=["once", "watch"])
def test_the_table_fits_the_terminal(forge, env, repo, tool, columns, rows, watch):
    report(forge, tool, *LONG_CHECKS)
    store = forge.store()
    if watch:  # one reading while ci/docs is pending, then the final one
        store.after_status_read(lambda: store.set_status(tool, "retry-sync", "ci/docs", "failure",
                                                         description="Queued",
                                                         target_url=LONG_CHECKS[2][3]))
    args = ["pr", "checks", "4"] + (["--watch", "--interval", "0.05"] if watch else [])
    run = run_on_terminal(env, args, repo, size=(24, columns))
    assert run.code == 1, run.err
    frames = run.out.split("\x1b[4F\x1b[J")
    assert len(frames) == (2 if watch else 1)
    final = frames[-1].splitlines()
    assert [ANSI.sub("", line) for line in final[:3]] == [
        row.replace("•", "✗") if watch else row for row in rows]
    for frame in frames:
        assert all(len(ANSI.sub("", line)) <= columns for line in frame.splitlines())
    assert final[1].startswith("\x1b[31m✗\x1b[0m")
    assert frames[0].splitlines()[0].startswith("\x1b[32m✓\x1b[0m")
    assert frames[0].splitlines()[2].startswith("\x1b[33m•\x1b[0m")


def test_piped_output_keeps_every_column_whole(forge, vorl, repo, tool):
    report(forge, tool, *LONG_CHECKS)
    result = vorl("pr", "checks", "4", cwd=repo)
    assert result.out.splitlines()[0] == "✓  " + "  ".join(LONG_CHECKS[0][i] for i in (0, 2, 3))
