"""`vorl status` against the forge double: the sections from their searches, the unread count,
more than the limit, the refusal without a token, --global over several instances (one of
them failing) and --json."""
import json
from datetime import datetime, timedelta, timezone

import pytest

from forge import render
from forge.harness import git
from forge.store import format_time
from terminal import run_on_terminal

ALICE = "alice-token-0123456789"
SEARCH = "/repos/issues/search"


def ago(**delta):
    return format_time(datetime.now(timezone.utc) - timedelta(**delta))


@pytest.fixture
def world(forge):
    """alice's work on forge.example, updated at times relative to the real clock: two items
    assigned to her, a review requested from her, a mention, her own pull request, and two
    unread notifications (the seed's)."""
    store = forge.store()
    tool = store.repo("team/tool")
    tool.issue(4).updated_at = ago(hours=3)
    store.repo("alice/dotfiles").issue(1).updated_at = ago(days=2)
    store.add_pull(tool, "Faster sync", "fast-sync", user="bob", created_at=ago(days=1), updated_at=ago(minutes=5),
                   reviews=[{"state": "REQUEST_REVIEW", "user": "alice"}])
    store.add_issue(tool, "Crash again", user="carol", body="@alice can you look?", created_at=ago(days=3),
                    updated_at=ago(days=3))
    return store


ALICE_SCREEN = (
    "forge.example\n"
    "  Assigned to you\n"
    "    team/tool#4       pull request  Sync: retry on network errors  (3 hours ago)\n"
    "    alice/dotfiles#1  issue         Move to zsh                    (2 days ago)\n"
    "  Review requests\n"
    "    team/tool#7  Faster sync  (5 minutes ago)\n"
    "  Mentions\n"
    "    team/tool#8  issue  Crash again  (3 days ago)\n"
    "  Your pull requests\n"
    "    team/tool#4  Sync: retry on network errors  (3 hours ago)\n"
    "  2 unread notifications\n")


def status_requests(forge):
    return sorted(r.raw_query for r in forge.requests if r.api_path == SEARCH) + \
        [r.api_path for r in forge.requests if r.api_path == "/notifications/new"]


class TestSections:
    def test_each_section_comes_from_its_own_search(self, vorl, forge, repo, world):
        result = vorl("status", cwd=repo)
        assert (result.code, result.err) == (0, "")
        assert result.out == ALICE_SCREEN
        assert status_requests(forge) == [
            "assigned=true&limit=11&page=1&state=open",
            "created=true&limit=11&page=1&state=open&type=pulls",
            "limit=11&mentioned=true&page=1&state=open",
            "limit=11&page=1&review_requested=true&state=open&type=pulls",
            "/notifications/new"]
        assert {r.headers.get("Authorization") for r in forge.requests} == {f"token {ALICE}"}
        assert not any(r.query_value("q") is not None for r in forge.requests)

    def test_more_than_the_limit_names_the_commands_that_list_everything(self, vorl, forge, repo, world):
        for n in range(3):
            world.add_issue("team/tool", f"Chore {n}", assignees=["alice"], created_at=ago(hours=n + 1),
                            updated_at=ago(hours=n + 1))
        result = vorl("status", "--limit", "2", cwd=repo)
        assert result.code == 0, result.err
        assigned = result.out.split("  Review requests\n")[0]
        assert assigned == (
            "forge.example\n"
            "  Assigned to you\n"
            "    team/tool#9   issue  Chore 0  (1 hour ago)\n"
            "    team/tool#10  issue  Chore 1  (2 hours ago)\n"
            "    \u2026 and more: vorl issue list -g --assigned; vorl pr list -g --assigned\n")
        assert "assigned=true&limit=3&page=1&state=open" in status_requests(forge)
        # the largest limit asks the server for all it gives, and the total tells the rest
        assert vorl("status", "--limit", "50", cwd=repo).code == 0
        assert "assigned=true&limit=50&page=1&state=open" in status_requests(forge)

    def test_empty_sections_say_so(self, vorl, forge, git_repo, env):
        carol = git_repo()
        git(env, carol, "config", "vorl.token", "carol-token-5555555555")
        result = vorl("status", cwd=carol)
        assert (result.code, result.err) == (0, "")
        assert result.out == (
            "forge.example\n"
            "  Assigned to you\n    Nothing here\n"
            "  Review requests\n    Nothing here\n"
            "  Mentions\n    Nothing here\n"
            "  Your pull requests\n    Nothing here\n"
            "  0 unread notifications\n")

    def test_a_terminal_shows_headings_in_bold_and_nothing_dim(self, forge, env, git_repo):
        carol = git_repo()
        git(env, carol, "config", "vorl.token", "carol-token-5555555555")
        run = run_on_terminal(env, ["status"], carol, stdin=False)
        assert run.code == 0, run.err
        assert "\x1b[1mforge.example\x1b[0m\r\n  \x1b[1mAssigned to you\x1b[0m\r\n    \x1b[2mNothing here\x1b[0m" \
            in run.shown.decode()

    @pytest.mark.parametrize("args, message", [
        (["--limit", "0"], "limit must be between 1 and 50"),
        (["--limit", "51"], "limit must be between 1 and 50"),
        (["--global", "--instance", "work"], "--instance cannot be used with --global"),
        (["extra"], 'unknown command "extra" for "vorl status"'),
    ])
    def test_bad_flags_send_nothing(self, vorl, forge, repo, args, message):
        result = vorl("status", *args, cwd=repo)
        assert (result.code, result.out) == (1, "")
        assert result.err.splitlines()[0] == f"Error: {message}"
        assert forge.requests == []


class TestToken:
    @pytest.mark.parametrize("debug", [[], ["--debug"]])
    def test_without_a_token_nothing_is_sent(self, vorl, forge, outside, debug):
        result = vorl(*debug, "status", "--instance", "forge.example", cwd=outside)
        assert (result.code, result.out) == (1, "")
        assert result.err.splitlines()[-1] == (
            "Error: status needs a token for forge.example: no credentials for forge.example (via git credential "
            "fill); store a token with `vorl login --with-token https://forge.example < token-file`")
        # only the credential look-up's probe of a moved server, never a search
        assert [(r.method, r.api_path) for r in forge.requests] in ([], [("HEAD", "/")])

    def test_the_global_registry_sends_vorl_token_nowhere(self, vorl, forge, repo, env, registered):
        # repo has alice's token in vorl.token, the helper has it for forge.example only
        git(env, env["HOME"], "config", "--global", "vorl.other.url", "https://other.example")
        result = vorl("status", "--global", cwd=repo)
        assert result.code == 1
        assert "other (other.example)\n  Error: status needs a token for other.example: " in result.out
        assert [r for r in forge.requests if r.host == "other.example" and r.method == "GET"] == []


class TestTokenHost:
    """A registered instance's token comes from its own host's credential, else from the host
    its API root redirects to; a token is only ever sent to the host it is stored for, so in
    the second case the requests go to that host (the heading keeps the registered one)."""

    @pytest.mark.parametrize("stored, asked, token", [
        ({"forge.example": "alice-token-0123456789", "code.example": "alice-at-oss"},
         "forge.example", "alice-token-0123456789"),
        ({"code.example": "alice-at-oss"}, "code.example", "alice-at-oss"),
        ({}, None, None),
    ], ids=["own-token", "redirect-host-token", "no-token"])
    def test_a_token_goes_only_to_its_host(self, vorl, forge, env, outside, store_credential, world,
                                           stored, asked, token):
        oss_store(forge)
        git(env, env["HOME"], "config", "--global", "vorl.work.url", "https://forge.example")
        forge.redirect_api_root("code.example")
        for host, secret in stored.items():
            store_credential(host, "alice", secret)
        result = vorl("status", "--global", cwd=outside)
        gets = [r for r in forge.requests if r.method == "GET"]
        assert {(r.host, r.headers.get("Authorization")) for r in gets} == (
            {(asked, f"token {token}")} if asked else set())
        assert not any(r.headers.get("Authorization") for r in forge.requests if r.host != asked)
        assert result.out.startswith("work (forge.example)\n")
        if asked:
            assert (result.code, result.err) == (0, "")
            assert ("Write it down" in result.out) == (asked == "code.example")
        else:
            assert result.code == 1 and "status needs a token for forge.example" in result.out

    def test_a_plain_command_follows_its_token_to_the_redirect_host(self, vorl, forge, git_repo, store_credential):
        """Outside --global: the repository's forge moved, and only the new host has a token."""
        oss_store(forge)
        forge.redirect_api_root("code.example")
        store_credential("code.example", "alice", "alice-at-oss")
        repo = git_repo("https://forge.example/team/tool.git")
        result = vorl("api", "user", cwd=repo)
        assert result.code == 0, result.err
        assert json.loads(result.out)["login"] == "alice"
        head, get = forge.requests
        assert (head.method, head.host, head.headers.get("Authorization")) == ("HEAD", "forge.example", None)
        assert (get.method, get.host, get.headers.get("Authorization")) == ("GET", "code.example", "token alice-at-oss")


class TestSecretsInAddresses:
    def test_a_registered_url_with_a_password_never_shows_it(self, vorl, forge, env, outside):
        git(env, env["HOME"], "config", "--global", "vorl.lab.url", "https://bob:SECRET@lab.test")
        for args in (["status", "--global"], ["--json", "status", "--global"], ["login", "--list"]):
            result = vorl(*args, cwd=outside)
            assert "SECRET" not in result.out + result.err, args
            assert "lab.test" in result.out + result.err, args
        result = vorl("status", "--global", cwd=outside)
        assert result.out == ("lab (lab.test)\n  Error: git config vorl.lab.url: invalid instance URL "
                              "\"https://lab.test\": want https://host[/path] without user name or password\n")
        assert forge.requests == []


@pytest.fixture
def two_instances(env, registered, store_credential, world):
    """"work" (forge.example) and "oss" (code.example, where alice has one assigned issue)."""
    git(env, env["HOME"], "config", "--global", "vorl.oss.url", "https://code.example")
    store_credential("code.example", "alice", "alice-at-oss")
    return env


def oss_store(forge):
    store = forge.state.host("code.example")
    store.add_user("alice", token="alice-at-oss")
    store.add_repo("alice", "notes", collaborators=["alice"])
    store.add_issue("alice/notes", "Write it down", assignees=["alice"], created_at=ago(hours=1),
                    updated_at=ago(hours=1))
    return store


OSS_SCREEN = (
    "oss (code.example)\n"
    "  Assigned to you\n"
    "    alice/notes#1  issue  Write it down  (1 hour ago)\n"
    "  Review requests\n    Nothing here\n"
    "  Mentions\n    Nothing here\n"
    "  Your pull requests\n    Nothing here\n"
    "  0 unread notifications\n")


class TestGlobal:
    def test_every_registered_instance_has_its_block(self, vorl, forge, outside, two_instances):
        oss_store(forge)
        result = vorl("status", "--global", cwd=outside)
        assert (result.code, result.err) == (0, "")
        assert result.out == OSS_SCREEN + "\n" + ALICE_SCREEN.replace("forge.example\n", "work (forge.example)\n")
        assert {r.host for r in forge.requests if r.method == "GET"} == {"code.example", "forge.example"}

    @pytest.mark.parametrize("fault, error", [
        ({"kind": "close"}, "Empty reply from server"),
        ({"kind": "error", "status": 401, "message": "invalid token"},
         "401 Unauthorized: invalid token (token missing or invalid; check `git config vorl.token` or your git "
         "credential helper)"),
    ])
    def test_one_instance_down_leaves_the_others_whole(self, vorl, forge, outside, two_instances, fault, error):
        oss_store(forge)
        kind = fault.pop("kind")
        forge.fault(kind, host="code.example", times=None, **fault)
        result = vorl("status", "--global", cwd=outside)
        assert result.code == 1
        oss, work = result.out.split("\n\n")
        assert oss.startswith("oss (code.example)\n  Error: ") and error in oss and oss.count("\n") == 1
        assert work == ALICE_SCREEN.replace("forge.example\n", "work (forge.example)\n")

    def test_a_section_that_fails_alone_shows_in_its_place(self, vorl, forge, repo, world):
        forge.fault("error", path="/notifications/new", status=403, message="token lacks read:notification")
        result = vorl("status", cwd=repo)
        assert result.code == 1
        assert result.out.endswith(
            "  Unread notifications: Error: 403 Forbidden: token lacks read:notification (token may lack required "
            "scopes; check User Settings \u2192 Applications in Forgejo)\n")
        assert "  Review requests\n    team/tool#7  Faster sync  (5 minutes ago)\n" in result.out

    def test_more_lines_name_the_instance(self, vorl, forge, outside, two_instances):
        store = oss_store(forge)
        store.add_issue("alice/notes", "Second", assignees=["alice"], created_at=ago(minutes=5), updated_at=ago(minutes=5))
        result = vorl("status", "--global", "--limit", "1", cwd=outside)
        assert ("    \u2026 and more: vorl issue list -g --assigned --instance oss; "
                "vorl pr list -g --assigned --instance oss\n") in result.out

    def test_without_registered_instances(self, vorl, forge, outside):
        result = vorl("status", "--global", cwd=outside)
        assert (result.code, result.err) == (
            1, "Error: --global: no registered instances; register one with `vorl login <url>`\n")


class TestJson:
    def test_one_document_keyed_by_host_with_the_servers_records(self, vorl, forge, repo, world):
        result = vorl("--json", "status", "--limit", "1", cwd=repo)
        assert (result.code, result.err) == (0, "")
        document = json.loads(result.out)
        assert list(document) == ["forge.example"]
        host = document["forge.example"]
        assert list(host) == ["assigned", "review_requested", "mentioned", "created_pulls", "unread_notifications"]
        assert [(i["repository"]["full_name"], i["number"]) for i in host["assigned"]] == [("team/tool", 4)]
        assert host["review_requested"][0]["pull_request"]["merged"] is False
        assert host["unread_notifications"] == 2
        # the records as the server wrote them, every member in its order
        assert result.out.index('"id": 104,') < result.out.index('"url": "https://forge.example/api/v1/repos/team/tool/issues/4"')
        assert host["assigned"] == [render.issue(world, world.repo("team/tool").issue(4))]
        assert [len(host[key]) for key in ("review_requested", "mentioned", "created_pulls")] == [1, 1, 1]

    def test_jq_filters_the_document(self, vorl, forge, repo, world):
        result = vorl("--json", "status", "--jq", '.["forge.example"] | .unread_notifications, (.mentioned[].title)',
                      cwd=repo)
        assert (result.code, result.out) == (0, "2\nCrash again\n")

    def test_global_has_one_member_per_instance_and_reports_the_failed_one(self, vorl, forge, outside,
                                                                           two_instances):
        oss_store(forge)
        result = vorl("--json", "status", "--global", cwd=outside)
        assert result.code == 0, result.err
        assert sorted(json.loads(result.out)) == ["code.example", "forge.example"]
        forge.fault("close", host="code.example", times=None)
        result = vorl("--json", "status", "--global", cwd=outside)
        assert result.code == 1
        assert list(json.loads(result.out)) == ["forge.example"]
        assert result.err.startswith("Error: oss (code.example): ")
