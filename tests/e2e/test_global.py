"""Server-wide listings: `issue list -g`, `issues -g`, `pr list -g` and `prs -g` against the
forge double, with the instance taken from --instance, the repository or vorl.default."""
import json

import pytest

from command_helpers import token_repo
from forge.harness import git

ALICE = "alice-token-0123456789"

OPEN_ISSUES = (
    "team/tool#6       open  Support Unicode names \u2014 \u00fcn\u00efc\u00f6d\u00e9  carol\n"
    "team/tool#2       open  Add a --verbose flag             bob    enhancement, Good First Issue\n"
    "alice/dotfiles#1  open  Move to zsh                      alice\n"
    "team/tool#1       open  Crash when config file is empty  alice  bug\n"
)


def searches(forge):
    return [(r.host, r.raw_query) for r in forge.requests if r.api_path == "/repos/issues/search"]


class TestInstanceChoice:
    def test_outside_a_repository_the_default_instance_is_used(self, vorl, forge, outside, registered):
        result = vorl("--debug", "issue", "list", "-g", cwd=outside)
        assert result.code == 0, result.err
        assert result.out == OPEN_ISSUES
        assert result.err == (
            "debug: instance https://forge.example (vorl.default)\n"
            "debug: credential source: git credential fill (host=forge.example) (token length=22)\n"
            "debug: GET https://forge.example/api/v1/repos/issues/search?limit=20&page=1&state=open&type=issues\n")
        assert [(r.method, r.api_path) for r in forge.requests] == [("GET", "/repos/issues/search")]
        assert forge.requests[0].headers["Authorization"] == f"token {ALICE}"

    def test_instance_url_reaches_the_double_directly(self, vorl, forge, outside, registered, store_credential):
        store_credential("127.0.0.1", "bob", "bob-token-9876543210")
        url = f"https://127.0.0.1:{forge.direct_port}"
        result = vorl("--debug", "issues", "-g", "--instance", url + "/", cwd=outside)
        assert result.code == 0, result.err
        assert result.out == (  # bob does not see alice's private repository
            "team/tool#6  open  Support Unicode names \u2014 \u00fcn\u00efc\u00f6d\u00e9  carol\n"
            "team/tool#2  open  Add a --verbose flag             bob    enhancement, Good First Issue\n"
            "team/tool#1  open  Crash when config file is empty  alice  bug\n")
        assert result.err.splitlines()[0] == f"debug: instance {url} (--instance URL)"
        request, = forge.requests
        assert (request.host, request.port) == ("127.0.0.1", forge.direct_port)
        assert request.headers["Authorization"] == "token bob-token-9876543210"

    def test_a_registered_alias_beats_the_repository(self, vorl, forge, git_repo, registered):
        repo = git_repo("https://other.example/team/tool.git")
        result = vorl("--debug", "prs", "-g", "--instance", "work", cwd=repo)
        assert result.code == 0, result.err
        assert result.err.splitlines()[0] == "debug: instance https://forge.example (--instance alias)"
        assert searches(forge) == [("forge.example", "limit=20&page=1&state=open&type=pulls")]

    def test_inside_a_repository_its_host_is_used(self, vorl, forge, git_repo, env):
        repo = token_repo(git_repo, env, "git@forge.example:team/tool.git")
        result = vorl("--debug", "issues", "-g", "--state", "closed", cwd=repo)
        assert result.code == 0, result.err
        assert result.out == "team/tool#3  closed  Document the sync command  carol  docs\n"
        assert result.err.splitlines()[:2] == [
            "debug: instance https://forge.example (git remote origin)",
            f"debug: credential source: git config vorl.token (token length={len(ALICE)})"]

    @pytest.mark.parametrize("args, message", [
        ([], "no Forgejo instance: pass --instance, run inside a repository, or register a default with "
             "`vorl login <url>`"),
        (["--instance", "nosuch"], 'unknown instance alias "nosuch" (see `vorl login --list`)'),
        (["--instance", "ftp://forge.example"],
         'invalid instance URL "ftp://forge.example": scheme must be https or http'),
        (["--instance", "other.example"],
         "getting credentials: no credentials for other.example (via git credential fill); store a token "
         "with `vorl login --with-token https://other.example < token-file`"),
        (["--instance", "http://forge.example"],
         "instance http://forge.example uses http; tokens are only sent over https"),
    ])
    def test_instance_failures(self, vorl, forge, outside, args, message):
        result = vorl("issues", "-g", *args, cwd=outside)
        assert (result.code, result.out, result.err) == (1, "", f"Error: {message}\n")
        assert searches(forge) == []

    def test_a_broken_stored_url_names_its_key(self, vorl, env, forge, outside):
        git(env, outside, "config", "--global", "vorl.default", "bad")
        git(env, outside, "config", "--global", "vorl.bad.url", "https://forge.example/?x")
        result = vorl("prs", "-g", cwd=outside)
        assert result.err == ('Error: git config vorl.bad.url: invalid instance URL "https://forge.example/?x": '
                              "want https://host[/path]\n")

    def test_instance_completion_lists_registered_aliases(self, vorl, env, outside, registered):
        git(env, outside, "config", "--global", "vorl.alpha.url", "https://alpha.example")
        assert vorl("__complete", "issues", "--instance", "", cwd=outside).out == (
            "alpha\thttps://alpha.example\nwork\thttps://forge.example/\n:4\n")


class TestQuery:
    def test_every_filter_is_sent_as_given(self, vorl, forge, outside, registered):
        result = vorl("issue", "list", "-g", "--owner", "team", "--assigned", "--created", "--mentioned",
                      "--labels", "bug,Good First Issue", "--milestone", "v1.0", "--since",
                      "2024-01-01T00:00:00+01:00", "--sort", "comments", "--state", "all", "--limit", "5",
                      "--page", "2", cwd=outside)
        assert result.code == 0, result.err
        assert searches(forge) == [("forge.example",
                                    "assigned=true&created=true&labels=bug%2CGood+First+Issue&limit=5"
                                    "&mentioned=true&milestones=v1.0&owner=team&page=2"
                                    "&since=2024-01-01T00%3A00%3A00%2B01%3A00&state=all&type=issues")]

    def test_pull_requests_send_only_their_own_filters(self, vorl, forge, outside, registered):
        result = vorl("pr", "list", "-g", "--review-requested", "--state", "closed", cwd=outside)
        assert result.code == 0, result.err
        assert searches(forge) == [("forge.example", "limit=20&page=1&review_requested=true&state=closed&type=pulls")]

    @pytest.mark.parametrize("args, message", [
        (["issues", "--owner", "team"], "--owner requires --global"),
        (["issue", "list", "--instance", "work"], "--instance requires --global"),
        (["issues", "--assigned=false"], "--assigned requires --global"),
        (["prs", "--created"], "--created requires --global"),
        (["prs", "--mentioned"], "--mentioned requires --global"),
        (["pr", "list", "--review-requested"], "--review-requested requires --global"),
        (["issues", "-g", "--assignee", "bob"],
         "--assignee is not supported with --global; use --assigned for your own items"),
        (["issues", "-g", "--limit", "0"], "limit must be >= 1"),
        (["prs", "-g", "--page", "0"], "page must be >= 1"),
        (["issues", "-g", "--sort", "latest"], "sort must be one of: created, updated, comments"),
        (["issues", "-g", "--since", "2026-01-01"],
         'invalid --since format (must be ISO 8601): parsing time "2026-01-01": want YYYY-MM-DDTHH:MM:SS, '
         "an optional fraction, then Z or +hh:mm or -hh:mm"),
    ])
    def test_flag_errors_come_before_any_request(self, vorl, forge, outside, args, message):
        # outside a repository and without any instance: the flags are checked first
        result = vorl(*args, cwd=outside)
        assert (result.code, result.out, result.err) == (1, "", f"Error: {message}\n")
        assert forge.requests == []


class TestOutput:
    def test_merged_pull_requests_show_as_merged(self, vorl, forge, outside, registered):
        result = vorl("prs", "-g", "--state", "all", cwd=outside)
        assert (result.code, result.err) == (0, "")
        assert result.out == ("team/tool#4  open    Sync: retry on network errors  alice  bug\n"
                              "team/tool#5  merged  Update the README              bob\n")

    def test_items_without_repository_show_a_question_mark(self, vorl, forge, outside, registered):
        body = json.dumps([
            {"number": 9, "title": "Lost", "state": "open", "user": {"login": "bob"}},
            {"number": 10, "title": "Nameless", "state": "closed", "user": {"login": "carol"},
             "repository": {"full_name": ""}, "pull_request": {"merged": True}},
        ])
        forge.fault("bad_json", method="GET", path="/repos/issues/search", body=body)
        result = vorl("issues", "-g", cwd=outside)
        assert (result.code, result.err) == (0, "")  # no total header: no pagination note
        assert result.out == ("?#9   open    Lost      bob\n"
                              "?#10  merged  Nameless  carol\n")

    def test_pagination_note_while_more_items_follow(self, vorl, forge, outside, registered):
        for n in range(41):  # 4 open issues in the seed: 45 in all
            forge.state.add_issue("team/tool", f"Filler {n}")
        first = vorl("issues", "-g", cwd=outside)
        assert first.code == 0
        assert len(first.out.splitlines()) == 20
        assert first.err == "(1-20 of 45 issues; see --page and --limit)\n"
        second = vorl("issues", "-g", "--page", "2", cwd=outside)
        assert second.err == "(21-40 of 45 issues; see --page and --limit)\n"
        last = vorl("issues", "-g", "--page", "3", cwd=outside)
        assert (last.code, len(last.out.splitlines()), last.err) == (0, 5, "")

    def test_pull_request_note_names_pull_requests(self, vorl, forge, outside, registered):
        result = vorl("prs", "-g", "--state", "all", "--limit", "1", cwd=outside)
        assert result.err == "(1-1 of 2 pull requests; see --page and --limit)\n"

    @pytest.mark.parametrize("args, notice", [
        (["issues", "-g", "--owner", "nobody"], "No open issues on https://forge.example.\n"),
        (["prs", "-g", "--state", "closed", "--created"], "No closed pull requests on https://forge.example.\n"),
    ])
    def test_no_items_is_a_notice(self, vorl, forge, outside, registered, args, notice):
        result = vorl(*args, cwd=outside)
        assert (result.code, result.out, result.err) == (0, "", notice)

    def test_json_passes_the_raw_answer(self, vorl, forge, outside, registered):
        result = vorl("--json", "issues", "-g", "--limit", "1", cwd=outside)
        assert (result.code, result.err) == (0, "")  # no rows and no pagination note
        items = json.loads(result.out)
        assert [(i["number"], i["repository"]["full_name"]) for i in items] == [(6, "team/tool")]
        assert result.out.startswith("[\n  {\n    \"id\": ")
        assert searches(forge) == [("forge.example", "limit=1&page=1&state=open&type=issues")]

    def test_the_token_is_never_printed(self, vorl, forge, outside, registered, tmp_path):
        trace = tmp_path / "trace"
        result = vorl("--debug", "issues", "-g", cwd=outside, env={"GIT_TRACE": str(trace)})
        assert result.code == 0
        assert ALICE not in result.out + result.err + trace.read_text()
        assert "credential fill" in trace.read_text()

