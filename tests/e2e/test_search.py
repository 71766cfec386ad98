"""`vorl search repos|issues|prs` against the forge double: the queries as sent, the rows, the
envelope of the repository search and its failures, inside and outside a repository."""
import json
from datetime import datetime, timedelta, timezone

import pytest

from forge.store import format_time


def ago(**delta):
    return format_time(datetime.now(timezone.utc) - timedelta(**delta))


def sent(forge, path):
    return [r.raw_query for r in forge.requests if r.api_path == path]


@pytest.fixture
def repos(forge):
    """Repositories with stars and update times relative to the real clock."""
    store = forge.store()
    store.add_repo("bob", "toolbox", description="Handy tools\nand more", stars=12, updated_at=ago(days=3),
                   collaborators=["alice"])
    store.add_repo("team", "toolkit", description="", stars=1, updated_at=ago(hours=2))
    store.repo("team/tool").updated_at = ago(minutes=10)
    store.repo("team/tool").stars = 5
    return store


class TestRepos:
    def test_rows_in_name_order_by_default(self, vorl, forge, repo, repos):
        result = vorl("search", "repos", "tool", cwd=repo)
        assert (result.code, result.err) == (0, "")
        assert result.out == (
            "bob/toolbox   Handy tools             12 stars  (3 days ago)\n"
            "team/tool     The tool everyone uses  5 stars   (10 minutes ago)\n"
            "team/toolkit                          1 star    (2 hours ago)\n")
        assert sent(forge, "/repos/search") == ["limit=20&page=1&q=tool&sort=alpha"]

    @pytest.mark.parametrize("args, query, names", [
        (["--sort", "stars"], "limit=20&order=desc&page=1&q=tool&sort=stars",
         ["bob/toolbox", "team/tool", "team/toolkit"]),
        (["--sort", "updated", "--limit", "2"], "limit=2&order=desc&page=1&q=tool&sort=updated",
         ["team/tool", "team/toolkit"]),
        # only what the owner owns: bob's collaborator alice owns none of these
        (["--owner", "team"], "exclusive=true&limit=20&page=1&q=tool&sort=alpha&uid=4",
         ["team/tool", "team/toolkit"]),
        (["--owner", "alice"], "exclusive=true&limit=20&page=1&q=tool&sort=alpha&uid=1", []),
    ])
    def test_sort_limit_and_owner_as_sent(self, vorl, forge, repo, repos, args, query, names):
        result = vorl("--json", "search", "repos", "tool", *args, cwd=repo)
        assert result.code == 0, result.err
        answer = json.loads(result.out)
        assert answer["ok"] is True
        assert [r["full_name"] for r in answer["data"]] == names
        assert sent(forge, "/repos/search") == [query]
        for owner in (a for a in args if a in ("team", "alice")):
            assert sent(forge, f"/users/{owner}") == [""]

    def test_an_unknown_owner_is_named(self, vorl, forge, repo):
        result = vorl("search", "repos", "x", "--owner", "nobody", cwd=repo)
        assert (result.code, result.out) == (1, "")
        assert result.err == ('Error: looking up owner "nobody": 404 Not Found: user redirect does not exist '
                              "[name: nobody]\n")
        assert sent(forge, "/repos/search") == []

    @pytest.mark.parametrize("json_flag", [[], ["--json"]])
    @pytest.mark.parametrize("status, body, error", [
        (200, '{"ok": false, "error": "search index is rebuilding"}', "repos/search: search index is rebuilding"),
        (500, '{"ok": false, "error": "database is locked"}', "500 Internal Server Error: database is locked"),
        (200, '[{"full_name": "a/b"}]', "unmarshaling response: "),
    ])
    def test_envelope_failures_are_errors(self, vorl, forge, repo, json_flag, status, body, error):
        forge.fault("bad_json", path="/repos/search", status=status, body=body)
        result = vorl(*json_flag, "search", "repos", "x", cwd=repo)
        assert (result.code, result.out) == (1, "")
        assert result.err.startswith("Error: " + error)

    def test_no_results(self, vorl, forge, repo):
        result = vorl("search", "repos", "nothing-like-this", cwd=repo)
        assert (result.code, result.out, result.err) == (0, "", "No results\n")

    def test_more_than_a_page_is_read_page_by_page(self, vorl, forge, repo):
        for i in range(55):
            forge.store().add_repo("team", f"lib{i:02d}")
        result = vorl("--json", "search", "repos", "lib", "--limit", "53", cwd=repo)
        assert result.code == 0, result.err
        assert len(json.loads(result.out)["data"]) == 53
        assert sent(forge, "/repos/search") == ["limit=50&page=1&q=lib&sort=alpha", "limit=50&page=2&q=lib&sort=alpha"]


class TestIssues:
    @pytest.fixture
    def updated(self, forge):
        tool = forge.store().repo("team/tool")
        for n, hours in ((1, 1), (3, 2), (4, 3), (5, 4)):
            tool.issue(n).updated_at = ago(hours=hours)

    @pytest.mark.parametrize("args, query, out", [
        (["issues", "sync"], "limit=20&page=1&q=sync&state=open&type=issues",
         "team/tool#1  open  Crash when config file is empty  (1 hour ago)\n"),
        (["issues", "sync", "--state", "all", "--owner", "team"],
         "limit=20&owner=team&page=1&q=sync&state=all&type=issues",
         "team/tool#1  open    Crash when config file is empty  (1 hour ago)\n"
         "team/tool#3  closed  Document the sync command        (2 hours ago)\n"),
        (["prs", "r", "--state", "all", "--limit", "5"], "limit=5&page=1&q=r&state=all&type=pulls",
         "team/tool#4  open    Sync: retry on network errors  (3 hours ago)\n"
         "team/tool#5  merged  Update the README              (4 hours ago)\n"),
    ])
    def test_rows_and_queries(self, vorl, forge, repo, updated, args, query, out):
        result = vorl("search", *args, cwd=repo)
        assert (result.code, result.out, result.err) == (0, out, "")
        assert sent(forge, "/repos/issues/search") == [query]

    def test_outside_a_repository_the_default_instance_is_searched(self, vorl, forge, outside, registered):
        result = vorl("--json", "search", "prs", "README", "--state", "closed", cwd=outside)
        assert result.code == 0, result.err
        assert [(i["number"], i["pull_request"]["merged"]) for i in json.loads(result.out)] == [(5, True)]
        assert {r.host for r in forge.requests} == {"forge.example"}

    def test_no_results_and_bad_flags(self, vorl, forge, repo):
        assert vorl("search", "issues", "zebra", cwd=repo).err == "No results\n"
        forge.clear_log()
        for args, message in ((["--state", "merged"], "state must be one of: open, closed, all"),
                              (["--limit", "0"], "limit must be >= 1")):
            result = vorl("search", "prs", "x", *args, cwd=repo)
            assert (result.code, result.err) == (1, f"Error: {message}\n")
        assert vorl("search", "repos", "x", "--sort", "size", cwd=repo).err == (
            "Error: sort must be one of: alpha, stars, updated, created\n")
        assert forge.requests == []


def test_completion_of_instances_owners_and_sorts(vorl, forge, outside, registered, env):
    assert vorl("__complete", "status", "--instance", "", cwd=outside).out == "work\thttps://forge.example/\n:4\n"
    assert vorl("__complete", "search", "issues", "x", "--owner", "", cwd=outside).out == "alice\nteam\n:4\n"
    assert vorl("__complete", "search", "repos", "x", "--sort", "", cwd=outside).out.splitlines()[:4] == [
        "alpha", "stars", "updated", "created"]
