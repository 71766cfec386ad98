"""`issue search` against the forge double."""
import json

import pytest

from command_helpers import sent

SEARCH = "/repos/issues/search"


def paths(forge):
    return [(m, p) for m, p, _ in sent(forge)]


@pytest.mark.parametrize("args,path", [
    (["config file"], SEARCH + "?limit=20&page=1&q=config+file&state=open&type=issues"),
    (["config", "--owner", "team", "--created"],
     SEARCH + "?created=true&limit=20&owner=team&page=1&q=config&state=open&type=issues"),
    (["config", "--repo", "tool", "--owner", "team"], "/repos/team/tool/issues?limit=20&page=1&q=config&state=open&type=issues"),
    (["config", "--repo", "team/tool"], "/repos/team/tool/issues?limit=20&page=1&q=config&state=open&type=issues"),
])
def test_finds_issues_with_the_query_as_sent(forge, vorl, repo, args, path):
    result = vorl("--color", "never", "issue", "search", *args, cwd=repo)
    assert (result.code, result.out, result.err) == (
        0, "team/tool#1  open  Crash when config file is empty  alice  bug\n", "")
    assert paths(forge) == [("GET", path)]


def test_pull_requests_show_merged(forge, vorl, repo):
    result = vorl("--color", "never", "issue", "search", "README", "--type", "pulls", "--state", "all", cwd=repo)
    assert (result.code, result.out) == (0, "team/tool#5  merged  Update the README  bob\n")


def test_missing_repository_shows_a_question_mark(forge, vorl, repo):
    forge.fault("bad_json", method="GET", path=SEARCH,
                body='[{"number": 42, "title": "Lost", "state": "closed", "user": {"login": "bob"},'
                     ' "repository": null}, {"number": 7, "title": "Found", "state": "open",'
                     ' "user": {"login": "ana"}, "repository": {"full_name": ""}}]')
    result = vorl("--color", "never", "issue", "search", "x", cwd=repo)
    assert (result.code, result.out) == (0, "?#42  closed  Lost   bob\n?#7   open    Found  ana\n")


def test_no_results_is_a_notice(forge, vorl, repo):
    result = vorl("issue", "search", "no such words", cwd=repo)
    assert (result.code, result.out, result.err) == (0, "", "No results found for query: no such words\n")


def test_json_prints_the_servers_answer(forge, vorl, repo):
    result = vorl("--json", "issue", "search", "config", cwd=repo)
    assert result.code == 0
    assert [(i["number"], i["repository"]["full_name"]) for i in json.loads(result.out)] == [(1, "team/tool")]


@pytest.mark.parametrize("args,err", [
    (["--type", "prs", "--state", "merged"], "type must be one of: issues, pulls"),
    (["--state", "merged", "--limit", "0"], "state must be one of: open, closed, all"),
    (["--limit", "0", "--page", "0"], "limit must be >= 1"),
    (["--page", "0"], "page must be >= 1"),
    (["--repo", "acme/tools", "--owner", "other"], '--owner "other" conflicts with --repo "acme/tools"'),
    (["--repo", "tools"], "--repo needs an owner: use --owner with --repo, or --repo owner/name"),
    (["--repo", "acme/tools", "--created"], "--assigned and --created are not supported with --repo"),
])
def test_flag_errors_come_first_even_outside_a_repository(forge, vorl, tmp_path, args, err):
    outside = tmp_path / "plain"
    outside.mkdir()
    result = vorl("issue", "search", "q", *args, cwd=outside)
    assert (result.code, result.out, result.err) == (1, "", f"Error: {err}\n")
    assert sent(forge) == []


def test_outside_a_repository_valid_flags_need_one(forge, vorl, tmp_path):
    result = vorl("issue", "search", "q", cwd=tmp_path)
    assert result.code == 1 and result.err.startswith("Error: ")
    assert sent(forge) == []


def test_long_help(vorl, tmp_path):
    result = vorl("issue", "search", "--help", cwd=tmp_path)
    assert result.code == 0
    assert result.out.startswith(
        "Search issue or pull request titles and bodies for keywords, across all\n"
        "repositories visible to your token.\n\n"
        "The query is plain text; filter with the flags, not with operators in the\n"
        "query. --repo (as name with --owner, or as owner/name) searches a single\n"
        "repository instead.\n")
