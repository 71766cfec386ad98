"""Repositories themselves: `repo view`, `repo list`, `repo create`, `repo fork`, `repo clone` and
`repo delete` against the forge double, its smart HTTP for the clones, and a pseudo-terminal for
the typed confirmation of a deletion."""
import json
import subprocess
from datetime import datetime, timedelta, timezone

import pytest

from command_helpers import json_body, logged_calls, logging_git, sent
from forge.harness import git
from terminal import run_on_terminal

WEB = "https://forge.example"


def api_sent(forge):
    """sent(forge) without git's own requests over smart HTTP."""
    return [(r.method, r.api_path + (f"?{r.raw_query}" if r.raw_query else ""), r.body)
            for r in forge.requests if r.api_path is not None]


def remotes(env, path):
    """{name: url} of the working tree at `path`."""
    out = subprocess.run(["git", "remote", "-v"], cwd=path, env=env, check=True,
                         capture_output=True, text=True).stdout
    return {line.split()[0]: line.split()[1] for line in out.splitlines() if line.endswith("(fetch)")}


@pytest.fixture
def logged_git(env, tmp_path):
    """Additions to `env` that put a git wrapper logging its argument vectors first on PATH."""
    logged, log = logging_git(env, tmp_path)
    return {"PATH": logged["PATH"]}, log


def clone_call(log):
    """The argument vector of the one git clone logged."""
    [call] = [c for c in logged_calls(log) if c[:1] == ["clone"]]
    return call


class TestView:
    def test_the_field_table(self, vorl, forge, outside, registered):
        forge.store().repo("team/tool").stars = 7
        result = vorl("repo", "view", "team/tool", cwd=outside)
        assert result.code == 0, result.err
        assert result.out == VIEW_TOOL
        assert sent(forge) == [("GET", "/repos/team/tool", b"")]

    def test_a_fork_names_its_origin_and_an_archived_one_says_so(self, vorl, forge, outside, registered):
        forge.store().add_repo("alice", "tool", parent="team/tool", archived=True)
        result = vorl("repo", "view", "alice/tool", cwd=outside)
        assert result.code == 0, result.err
        rows = result.out.splitlines()
        assert "| Fork of | team/tool |" in [" ".join(r.split()) for r in rows]
        assert "| Archived | yes |" in [" ".join(r.split()) for r in rows]

    def test_json_is_the_servers_record(self, vorl, forge, repo):
        result = vorl("repo", "view", "--json", cwd=repo)  # the current repository
        assert result.code == 0, result.err
        record = json.loads(result.out)
        assert (record["full_name"], record["fork"], record["parent"]) == ("team/tool", False, None)
        assert sent(forge) == [("GET", "/repos/team/tool", b"")]

    def test_a_url_names_the_host(self, vorl, forge, outside, store_credential):
        store_credential("forge.example", "alice", "alice-token-0123456789")
        result = vorl("repo", "view", "git@forge.example:alice/dotfiles.git", cwd=outside)
        assert result.code == 0, result.err
        assert result.out.startswith("# alice/dotfiles\n")

    def test_web_opens_the_page(self, vorl, forge, outside, registered):
        # No browser to start: the address is printed instead.
        result = vorl("repo", "view", "team/tool", "--web", cwd=outside,
                      env={"PATH": "/usr/bin:/bin", "DISPLAY": None, "WAYLAND_DISPLAY": None,
                           "BROWSER": str(outside / "missing")})
        assert (result.code, result.out) == (0, f"{WEB}/team/tool\n")
        assert forge.requests == []

    def test_an_unknown_repository(self, vorl, forge, outside, registered):
        result = vorl("repo", "view", "team/nothere", cwd=outside)
        assert (result.code, result.err) == (1, "Error: repository team/nothere not found\n")


VIEW_TOOL = """\
# team/tool

| Field | Value |
|-------|-------|
| Description | The tool everyone uses |
| Visibility | public |
| Default branch | main |
| Stars | 7 |
| Forks | 0 |
| Open issues | 3 |
| Open pull requests | 1 |
| HTTPS clone | https://forge.example/team/tool.git |
| SSH clone | git@forge.example:team/tool.git |
| Web page | https://forge.example/team/tool |
| Updated | 2024-01-03 10:00 |
"""


class TestList:
    def test_own_repositories(self, vorl, forge, outside, registered):
        result = vorl("repo", "list", cwd=outside)
        assert result.code == 0, result.err
        assert [line.split()[:2] for line in result.out.splitlines()] == [
            ["alice/dotfiles", "private"], ["team/tool", "public"], ["team/workflows", "public"]]
        assert sent(forge) == [("GET", "/user/repos?limit=30&page=1", b"")]

    def test_an_organization_is_asked_for_once(self, vorl, forge, outside, registered):
        three_hours_ago = (datetime.now(timezone.utc) - timedelta(hours=3, minutes=1)).strftime("%Y-%m-%dT%H:%M:%SZ")
        forge.store().add_repo("team", "old", description="Gone\nfor good", archived=True,
                               parent="team/tool", updated_at=three_hours_ago)
        result = vorl("repo", "list", "team", cwd=outside)
        assert result.code == 0, result.err
        assert [" ".join(line.split()) for line in result.out.splitlines()][0] == \
            "team/old public, fork, archived Gone 3 hours ago"
        assert sent(forge) == [("GET", "/orgs/team", b""), ("GET", "/orgs/team/repos?limit=30&page=1", b"")]

    def test_a_user_is_not_an_organization(self, vorl, forge, outside, registered):
        forge.store().add_repo("bob", "notes", description="Bob's notes")
        result = vorl("repo", "list", "bob", cwd=outside)
        assert result.code == 0, result.err
        assert result.out.split()[:2] == ["bob/notes", "public"]
        assert [(r.api_path, r.status) for r in forge.requests] == [
            ("/orgs/bob", 404), ("/users/bob/repos", 200)]

    def test_pages_are_followed_to_the_limit_and_merged_for_json(self, vorl, forge, outside, registered):
        for n in range(70):
            forge.store().add_repo("bob", f"r{n:02}")
        result = vorl("repo", "list", "bob", "--limit", "55", cwd=outside)
        assert result.code == 0, result.err
        assert len(result.out.splitlines()) == 55
        assert sent(forge)[1:] == [("GET", "/users/bob/repos?limit=50&page=1", b""),
                                   ("GET", "/users/bob/repos?limit=50&page=2", b"")]
        forge.clear_log()
        listed = vorl("repo", "list", "bob", "--limit", "200", "--json", cwd=outside)
        assert listed.code == 0, listed.err
        assert [r["name"] for r in json.loads(listed.out)] == [f"r{n:02}" for n in range(70)]
        assert len(forge.requests) == 3  # the organization question and two pages

    def test_an_unknown_owner(self, vorl, forge, outside, registered):
        result = vorl("repo", "list", "nobody", cwd=outside)
        assert result.code == 1
        assert result.err == "Error: 404 Not Found: user redirect does not exist [name: nobody]\n"


class TestCreate:
    def test_for_the_user(self, vorl, forge, outside, registered):
        result = vorl("repo", "create", "newproj", "--private", "--description", "A new one", cwd=outside)
        assert (result.code, result.err) == (0, "")
        assert result.out == f"Created repository alice/newproj: {WEB}/alice/newproj\n"
        assert sent(forge) == [("POST", "/user/repos",
                                json_body(auto_init=False, description="A new one", name="newproj", private=True))]
        assert forge.store().repo("alice/newproj").private

    def test_for_an_organization_with_a_clone(self, vorl, forge, outside, registered, env):
        result = vorl("repo", "create", "kit", "--org", "team", "--init", "--default-branch", "trunk",
                      "--clone", cwd=outside)
        assert result.code == 0, result.err
        assert result.out == f"Created repository team/kit: {WEB}/team/kit\n"
        assert api_sent(forge)[0] == ("POST", "/orgs/team/repos", json_body(
            auto_init=True, default_branch="trunk", name="kit", private=False))
        assert (outside / "kit" / "README.md").exists()
        assert remotes(env, outside / "kit") == {"origin": f"{WEB}/team/kit.git"}

    def test_as_a_remote_of_the_working_tree(self, vorl, forge, repo, env):
        result = vorl("repo", "create", "mirror", "--remote", "backup", cwd=repo)
        assert result.code == 0, result.err
        assert remotes(env, repo)["backup"] == f"{WEB}/alice/mirror.git"

    def test_an_existing_name_is_the_servers_one_line(self, vorl, forge, outside, registered):
        result = vorl("repo", "create", "dotfiles", cwd=outside)
        assert (result.code, result.out) == (1, "")
        assert result.err == "Error: 409 Conflict: The repository with the same name already exists.\n"

    def test_a_stranger_cannot_create_in_an_organization(self, vorl, forge, outside, registered, store_credential):
        store_credential("forge.example", "carol", "carol-token-5555555555")
        result = vorl("repo", "create", "x", "--org", "team", cwd=outside)
        assert result.code == 1
        assert result.err.startswith("Error: 403 Forbidden: Given user is not owner of organization.")


class TestFork:
    def test_waits_until_the_fork_can_be_read(self, vorl, forge, outside, registered):
        forge.store().fork_delay = 1.0
        result = vorl("repo", "fork", "team/tool", cwd=outside)
        assert (result.code, result.err) == (0, "")  # no spinner without a terminal
        assert result.out == "Forked team/tool to alice/tool\n"
        statuses = [(r.method, r.api_path, r.status) for r in forge.requests]
        assert statuses[0] == ("POST", "/repos/team/tool/forks", 202)
        assert ("GET", "/repos/alice/tool", 404) in statuses
        assert statuses[-1] == ("GET", "/repos/alice/tool", 200)
        assert forge.store().repo("alice/tool").parent is forge.store().repo("team/tool")

    def test_a_fork_that_never_appears_is_one_error_after_the_wait(self, vorl, forge, outside, registered):
        forge.store().fork_delay = 3600
        result = vorl("repo", "fork", "team/tool", "--clone", cwd=outside)
        assert (result.code, result.out) == (1, "")
        assert result.err == "Error: fork alice/tool did not appear within 30 s\n"
        assert not (outside / "tool").exists()  # nothing cloned
        reads = [r for r in forge.requests if r.method == "GET"]
        assert 20 <= len(reads) <= 125  # polled about four times a second, not hammered

    def test_into_an_organization_under_another_name(self, vorl, forge, outside, registered):
        forge.store().add_user("crew", is_org=True).members = {"alice"}
        forge.store().fork_delay = 0
        result = vorl("repo", "fork", "team/tool", "--org", "crew", "--fork-name", "tool2", cwd=outside)
        assert result.code == 0, result.err
        assert result.out == "Forked team/tool to crew/tool2\n"
        assert sent(forge)[0] == ("POST", "/repos/team/tool/forks", json_body(name="tool2", organization="crew"))

    def test_remote_adds_the_fork_to_the_working_tree(self, vorl, forge, repo, env):
        result = vorl("repo", "fork", "--remote", cwd=repo)
        assert result.code == 0, result.err
        assert remotes(env, repo) == {"origin": f"{WEB}/team/tool.git", "alice": f"{WEB}/alice/tool.git"}
        assert result.err == f"Added remote alice ({WEB}/alice/tool.git)\n"

    def test_remote_never_rewrites_a_remote_of_that_name(self, vorl, forge, repo, env):
        git(env, str(repo), "remote", "add", "alice", "https://elsewhere.example/alice/tool.git")
        result = vorl("repo", "fork", "--remote", cwd=repo)
        assert result.code == 1
        assert result.err == ('Error: remote "alice" already exists and points to '
                              "https://elsewhere.example/alice/tool.git\n")
        assert remotes(env, repo)["alice"] == "https://elsewhere.example/alice/tool.git"

    def test_clone_sets_the_original_as_upstream(self, vorl, forge, outside, registered, env):
        result = vorl("repo", "fork", "team/tool", "--clone", cwd=outside)
        assert result.code == 0, result.err
        assert remotes(env, outside / "tool") == {"origin": f"{WEB}/alice/tool.git",
                                                  "upstream": f"{WEB}/team/tool.git"}
        assert (outside / "tool" / "README.md").exists()


class TestClone:
    def test_https_with_git_flags_after_the_dash(self, vorl, forge, outside, registered, env, logged_git):
        extra, log = logged_git
        result = vorl("repo", "clone", "team/tool", "work", "--", "--depth", "1", "--origin", "up",
                      cwd=outside, env=extra)
        assert result.code == 0, result.err
        assert clone_call(log) == [
            "clone", "--depth", "1", "--origin", "up", "--", f"{WEB}/team/tool.git", "work"]
        assert remotes(env, outside / "work") == {"up": f"{WEB}/team/tool.git"}
        assert api_sent(forge) == [("GET", "/repos/team/tool", b"")]

    def test_ssh_takes_the_servers_ssh_url(self, vorl, forge, outside, registered, env, logged_git):
        extra, log = logged_git
        forge.store().ssh_port = 2222
        git(env, env["HOME"], "config", "--global", "vorl.protocol", "ssh")
        # No SSH server here: the clone fails as it would against an unreachable host.
        result = vorl("repo", "clone", "https://forge.example/team/tool", cwd=outside,
                      env=dict(extra, GIT_SSH_COMMAND="false"))
        assert clone_call(log) == [
            "clone", "--", "ssh://git@forge.example:2222/team/tool.git", "tool"]
        assert result.code == 1
        assert result.err.splitlines()[-1] == (
            "Error: git clone ssh://git@forge.example:2222/team/tool.git: exit status 128")
        assert not (outside / "tool").exists()  # the directory git began is gone

    def test_a_fork_gets_its_parent_as_upstream(self, vorl, forge, outside, registered, env):
        forge.store().add_repo("alice", "tool", parent="team/tool", files={"x.txt": "x\n"})
        result = vorl("repo", "clone", "alice/tool", cwd=outside)
        assert result.code == 0, result.err
        assert remotes(env, outside / "tool") == {"origin": f"{WEB}/alice/tool.git",
                                                  "upstream": f"{WEB}/team/tool.git"}

    def test_an_existing_directory_is_left_alone(self, vorl, forge, outside, registered):
        (outside / "tool").mkdir()
        (outside / "tool" / "mine.txt").write_text("keep\n")
        result = vorl("repo", "clone", "team/tool", cwd=outside)
        assert result.code == 1
        assert "already exists and is not an empty directory" in result.err
        assert result.err.splitlines()[-1] == f"Error: git clone {WEB}/team/tool.git: exit status 128"
        assert [p.name for p in (outside / "tool").iterdir()] == ["mine.txt"]

    def test_a_bad_protocol_setting(self, vorl, forge, outside, registered, env):
        git(env, env["HOME"], "config", "--global", "vorl.protocol", "ftp")
        result = vorl("repo", "clone", "team/tool", cwd=outside)
        assert (result.code, result.err) == (1, 'Error: invalid vorl.protocol "ftp": use https or ssh\n')


class TestDelete:
    def test_the_typed_full_name_deletes(self, forge, env, outside, registered):
        run = run_on_terminal(env, ["repo", "delete", "team/tool"], cwd=outside, typed="team/tool\n")
        assert run.code == 0, run.err
        assert "Deleted repository team/tool" in run.out
        assert sent(forge) == [("GET", "/repos/team/tool", b""), ("DELETE", "/repos/team/tool", b"")]
        assert "team/tool" not in forge.store().repos

    @pytest.mark.parametrize("answer", ["tool\n", "y\n", "team/tool team/tool\n", "\n"])
    def test_any_other_answer_aborts(self, forge, env, outside, registered, answer):
        run = run_on_terminal(env, ["repo", "delete", "team/tool"], cwd=outside, typed=answer)
        assert run.code == 0, run.err
        assert run.err.endswith("Aborted.\n")
        assert sent(forge) == [("GET", "/repos/team/tool", b"")]

    def test_a_missing_repository_is_named_and_nothing_asked(self, forge, env, outside, registered):
        run = run_on_terminal(env, ["repo", "delete", "team/gone"], cwd=outside)
        assert (run.code, run.out) == (1, "")
        assert run.err == "Error: repository team/gone not found\n"
        assert sent(forge) == [("GET", "/repos/team/gone", b"")]

    def test_yes_skips_the_question(self, vorl, forge, outside, registered):
        result = vorl("repo", "delete", "team/tool", "--yes", cwd=outside)
        assert (result.code, result.out, result.err) == (0, "Deleted repository team/tool\n", "")

    def test_without_a_terminal_yes_is_required(self, vorl, forge, outside, registered):
        result = vorl("repo", "delete", "team/tool", cwd=outside, input="team/tool\n")
        assert (result.code, result.err) == (1, "Error: --yes is required when standard input is not a terminal\n")
        assert forge.requests == []

    def test_the_argument_is_required(self, vorl, forge, repo):
        result = vorl("repo", "delete", "--yes", cwd=repo)
        assert result.code == 1
        assert forge.requests == []


BAD_NAMES = ["team", "team/tool/x", "/tool", "team/", "../tool", "team/..", "a b/c", "team/t%20x",
             "https://forge.example/team", "git@forge.example:team"]


@pytest.mark.parametrize("command", [["view"], ["fork"], ["clone"], ["delete", "--yes"]], ids=" ".join)
@pytest.mark.parametrize("name", BAD_NAMES)
def test_invalid_repository_arguments_send_nothing(vorl, forge, outside, registered, command, name):
    result = vorl("repo", command[0], name, *command[1:], cwd=outside)
    assert (result.code, result.out) == (1, "")
    assert result.err == f'Error: invalid repository "{name}": use OWNER/NAME\n'
    assert forge.requests == []
