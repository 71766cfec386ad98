"""Opening pages in the browser: `browse` and `--web` on the show and list commands. A
stand-in browser records its argument vector; without one the address is printed."""
import json

import pytest

from command_helpers import sent, token_repo

PAGE = "https://forge.example/team/tool"
NO_BROWSER = {"PATH": "/usr/bin:/bin", "DISPLAY": None, "WAYLAND_DISPLAY": None}


ISSUE_1 = [("GET", "/repos/team/tool/issues/1", b"")]
PULL_4 = [("GET", "/repos/team/tool/pulls/4", b"")]


@pytest.mark.parametrize("args, url, requests", [
    (["browse"], PAGE, []),
    (["browse", "4"], f"{PAGE}/issues/4", []),
    # A record's page is the address the server gives it.
    (["issue", "show", "1", "--web"], f"{PAGE}/issues/1", ISSUE_1),
    (["issue", "1", "-w"], f"{PAGE}/issues/1", ISSUE_1),
    (["pr", "show", "4", "--web"], f"{PAGE}/pulls/4", PULL_4),
    (["pr", "4", "--web"], f"{PAGE}/pulls/4", PULL_4),
    (["milestone", "show", "v0.9", "--web"], f"{PAGE}/milestone/3",
     [("GET", "/repos/team/tool/milestones?state=all&limit=50", b"")]),
    # Lists are built from the remote; only a state other than the page's default is kept.
    (["issue", "list", "--web", "--labels", "bug"], f"{PAGE}/issues", []),
    (["issues", "--web", "--state", "closed"], f"{PAGE}/issues?state=closed", []),
    (["prs", "-w", "--state", "all"], f"{PAGE}/pulls?state=all", []),
    (["pr", "list", "--web", "--state", "open"], f"{PAGE}/pulls", []),
    (["issue", "--web"], f"{PAGE}/issues", []),
    (["pr", "--web"], f"{PAGE}/pulls", []),
])
def test_opens_the_page_with_the_browser(forge, vorl, repo, browser, args, url, requests):
    browser_env, record = browser
    r = vorl(*args, cwd=repo, env=browser_env)
    assert (r.code, r.out, r.err) == (0, "", "")
    assert record.read_text() == f"--new-tab\n{url}\n"
    assert sent(forge) == requests


@pytest.mark.parametrize("args, url", [
    (["browse", "7"], "https://forge.example/team/a%20b/issues/7"),
    (["issues", "--web", "--state", "a b&c"], "https://forge.example/team/a%20b/issues?state=a+b%26c"),
])
def test_prints_the_escaped_address_when_nothing_can_open_it(git_repo, env, vorl, tmp_path, args, url):
    repo = token_repo(git_repo, env, "https://forge.example/team/a%20b.git")
    r = vorl(*args, cwd=repo, env=dict(NO_BROWSER, BROWSER=str(tmp_path / "missing")))
    assert (r.code, r.out, r.err) == (0, url + "\n", "")


def test_a_record_page_is_printed_when_no_browser_runs(forge, vorl, repo):
    r = vorl("pr", "4", "--web", cwd=repo, env=NO_BROWSER)
    assert (r.code, r.out, r.err) == (0, f"{PAGE}/pulls/4\n", "")


@pytest.mark.parametrize("html_url", ["file:///etc/passwd", "--incognito", "javascript:alert(1)",
                                      "https://forge.example/x y", ""])
def test_a_server_address_that_is_no_web_page_is_not_opened(forge, vorl, repo, browser, html_url):
    issue = json.loads(vorl("--json", "issue", "show", "1", cwd=repo).out)
    issue["html_url"] = html_url
    forge.fault("bad_json", path="/api/v1/repos/team/tool/issues/1", body=json.dumps(issue))
    browser_env, record = browser
    r = vorl("issue", "show", "1", "--web", cwd=repo, env=browser_env)
    assert (r.code, r.err) == (0, "")
    assert record.read_text() == f"--new-tab\n{PAGE}/issues/1\n"


@pytest.mark.parametrize("args, error", [
    (["--json", "issue", "show", "1", "--web"], "--web cannot be used with --json"),
    (["--json", "issue", "--web"], "--web cannot be used with --json"),
    (["--json", "prs", "--web"], "--web cannot be used with --json"),
    (["--json", "milestone", "show", "v1.0", "--web"], "--web cannot be used with --json"),
    (["issues", "--global", "--web"], "--web cannot be used with --global"),
    (["issue", "show", "99", "--web"], "404 Not Found: issue does not exist [id: 0, repo_id: 1, index: 99]"),
    (["issue", "show", "../1", "--web"], 'invalid issue number: parsing "../1": invalid syntax'),
])
def test_refusals_open_nothing(forge, vorl, repo, browser, args, error):
    browser_env, record = browser
    r = vorl(*args, cwd=repo, env=browser_env)
    assert (r.code, r.out, r.err) == (1, "", f"Error: {error}\n")
    assert not record.exists()
    if "99" not in args:
        assert sent(forge) == []
