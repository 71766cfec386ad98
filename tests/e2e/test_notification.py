"""`vorl notification`: the token user's notifications listed, marked read and opened."""
import json
import re

import pytest

from command_helpers import sent
from terminal import run_on_terminal

# alice's seeded threads: 1 (issue 1, unread), 2 (pull 4, unread), 3 (a commit, read); 4 is bob's.
LIST = ("GET", "/notifications?limit=30&page=1", b"")
AGE = r"\d+ (year|month)s? ago"
ESCAPES = re.compile(r"\x1b\[[0-9;]*m")


def test_list_unread_threads(forge, vorl, repo):
    result = vorl("notification", "list", cwd=repo)
    assert result.code == 0, result.err
    lines = result.out.splitlines()
    assert len(lines) == 2
    assert re.fullmatch(r"\u2022  2  team/tool  Pull   Sync: retry on network errors\s+open  " + AGE, lines[0]), lines
    assert re.fullmatch(r"\u2022  1  team/tool  Issue  Crash when config file is empty\s+open  " + AGE, lines[1]), lines
    assert sent(forge) == [LIST]


def test_list_all_puts_unread_first(forge, vorl, repo):
    forge.store().add_notification("alice", "team/tool", subject="repository", status="read",
                                   updated_at="2026-01-01T00:00:00Z", id=50)
    result = vorl("notification", "list", "--all", cwd=repo)
    marks = [line[:3] for line in result.out.splitlines()]
    ids = [line[3:].split()[0] for line in result.out.splitlines()]
    assert (marks, ids) == (["\u2022  ", "\u2022  ", "   ", "   "], ["2", "1", "50", "3"])
    assert sent(forge) == [("GET", "/notifications?all=true&limit=30&page=1", b"")]


@pytest.mark.parametrize("flags, wanted", [
    (["--type", "pull", "--limit", "5"], "/notifications?limit=5&page=1&subject-type=pull"),
    (["--repo", "team/tool"], "/repos/team/tool/notifications?limit=30&page=1"),
])
def test_list_filters(forge, vorl, repo, flags, wanted):
    result = vorl("notification", "list", *flags, cwd=repo)
    assert result.code == 0, result.err
    assert sent(forge) == [("GET", wanted, b"")]


@pytest.mark.parametrize("flags, error", [
    (["--type", "issues"], "type must be one of: issue, pull, commit, repository"),
    (["--limit", "0"], "limit must be >= 1"),
    (["--repo", "team/tool/.."], 'invalid --repo "team/tool/..": expected [HOST/]OWNER/NAME'),
])
def test_list_refuses_bad_flags_before_sending(forge, vorl, repo, flags, error):
    result = vorl("notification", "list", *flags, cwd=repo)
    assert (result.code, result.out, result.err) == (1, "", f"Error: {error}\n")
    assert forge.requests == []


def test_list_empty_and_json(forge, vorl, repo):
    as_json = json.loads(vorl("--json", "notification", "list", cwd=repo).out)
    assert [n["id"] for n in as_json] == [2, 1]
    forge.store().notifications.clear()
    result = vorl("notification", "list", cwd=repo)
    assert (result.code, result.out, result.err) == (0, "", "No unread notifications.\n")


def test_unread_rows_are_bold_on_a_terminal_and_every_column_lines_up(forge, env, repo):
    run = run_on_terminal(env, ["notification", "list", "--all"], repo, extra_env={"NO_COLOR": None})
    lines = run.out.splitlines()
    assert lines[0].startswith("\u2022  \x1b[1m2\x1b[0m") and "\x1b[1m" not in lines[2]
    # Columns by what the eye sees: the repository starts at one column on bold and plain rows.
    plain = [ESCAPES.sub("", line) for line in lines]
    assert len({line.index("team/tool") for line in plain}) == 1, plain
    assert all(line == line.rstrip() for line in lines)


def test_read_ids_and_all(forge, vorl, repo):
    store = forge.store()
    result = vorl("notification", "read", "1", "2", cwd=repo)
    assert (result.code, result.out) == (0, "Marked 2 notifications as read\n")
    assert sent(forge) == [("PATCH", "/notifications/threads/1?to-status=read", b""),
                           ("PATCH", "/notifications/threads/2?to-status=read", b"")]
    assert [store.notifications[i].status for i in (1, 2)] == ["read", "read"]
    store.add_notification("alice", "team/tool", subject="issue", issue=2, id=60)
    assert vorl("notification", "read", "--all", cwd=repo).out == "Marked 1 notification as read\n"
    assert store.notifications[60].status == "read"
    assert store.notifications[4].status == "unread"  # bob's


def test_read_under_json_prints_the_threads_the_server_answered(forge, vorl, repo):
    marked = vorl("--json", "notification", "read", "1", "2", cwd=repo)
    assert marked.code == 0, marked.err
    assert [(t["id"], t["unread"]) for t in json.loads(marked.out)] == [(1, False), (2, False)]
    forge.store().add_notification("alice", "team/tool", subject="issue", issue=2, id=60)
    every = vorl("--json", "notification", "read", "--all", cwd=repo)
    assert every.code == 0, every.err
    assert [t["id"] for t in json.loads(every.out)] == [60]


@pytest.mark.parametrize("args, error", [
    ([], "give notification ids or --all"),
    (["1", "--all"], "--all takes no ids"),
    (["1", "x"], "invalid notification id: "),
])
def test_read_refuses_bad_arguments(forge, vorl, repo, args, error):
    result = vorl("notification", "read", *args, cwd=repo)
    assert result.code == 1 and result.err.startswith(f"Error: {error}") and result.err.count("\n") == 1
    assert forge.requests == []


def test_read_of_someone_elses_thread_is_the_servers_refusal(forge, vorl, repo):
    result = vorl("notification", "read", "4", cwd=repo)
    assert result.code == 1 and result.err.startswith("Error: 403 Forbidden: user does not have access")


def test_open_shows_the_subject_page(forge, vorl, repo, browser):
    env, record = browser
    result = vorl("notification", "open", "2", cwd=repo, env=env)
    assert result.code == 0, result.err
    assert record.read_text() == "--new-tab\nhttps://forge.example/team/tool/pulls/4\n"
    assert sent(forge) == [("GET", "/notifications/threads/2", b"")]


def test_completion_offers_ids_with_titles(forge, vorl, repo):
    result = vorl("__complete", "notification", "read", "", cwd=repo)
    assert re.match(r"2\tSync: retry on network errors\n1\t.+\n:\d+\n", result.out), result.out
