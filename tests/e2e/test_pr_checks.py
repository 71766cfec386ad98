"""`vorl pr checks`: the combined status of a pull request's head, its exit statuses and
`--watch`."""
import json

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
    first = ("✓  ci/build  Build passed  ht…\n"
             "•  ci/docs   Queued        ht…\n"
             "1 successful, 0 failing, 1 pe…\n")
    assert run.out == first + "\x1b[3F\x1b[J" + (
        "✓  ci/build  Build passed  https://ci.example/1\n"
        "✓  ci/docs   Built         https://ci.example/4\n"
        "2 successful, 0 failing, 0 pending\n")
