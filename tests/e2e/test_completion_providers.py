"""Completion providers end to end: `vorl __complete ...` against the forge double, per
argument and flag that completes from the forge, from the registry or from a fixed list."""
import subprocess

import pytest


ISSUES_ALL = [
    "6\topen  Support Unicode names — ünïcödé  team/tool@carol",
    "2\topen  Add a --verbose flag  team/tool@bob  enhancement, Good First Issue",
    "1\topen  Crash when config file is empty  team/tool@alice  bug",
    "3\tclosed  Document the sync command  team/tool@carol  docs",
]
PRS_ALL = [
    "4\topen  Sync: retry on network errors  main ← retry-sync  team/tool@alice  bug",
    "5\tclosed  Update the README  main ← readme-typos  team/tool@bob",
]
# Open pull requests are offered without their state.
OPEN_PR_4 = "4\tSync: retry on network errors  main ← retry-sync  team/tool@alice  bug"
LABELS = ["bug", "docs", "enhancement", "Good First Issue"]
REACTIONS = ["+1", "-1", "laugh", "confused", "heart", "hooray", "rocket", "eyes"]
ISSUE_SUBCOMMANDS = [
    "close\tClose an issue", "comment\tManage issue comments", "create\tCreate an issue",
    "deadline\tManage issue deadline", "delete\tDelete an issue", "develop\tCreate a branch for an issue",
    "edit\tEdit an issue",
    "label\tManage issue labels", "list\tList issues", "pin\tPin an issue", "pinned\tList pinned issues",
    "reaction\tManage issue reactions", "reopen\tReopen issues", "search\tSearch for issues across repositories",
    "show\tShow issue details", "stopwatch\tManage issue stopwatches", "time\tManage issue time tracking",
    "unpin\tUnpin an issue"]
PR_SUBCOMMANDS = ["checkout\tCheck out a pull request as a local branch",
                  "checks\tShow the CI checks of a pull request (exit 1 failing, 8 pending)",
                  "close\tClose a pull request",
                  "create\tCreate a pull request", "diff\tShow the changes of a pull request",
                  "edit\tEdit a pull request", "list\tList pull requests", "merge\tMerge a pull request",
                  "reopen\tReopen pull requests",
                  "review\tApprove, request changes on or comment on a pull request",
                  "reviews\tList the reviews of a pull request",
                  "show\tShow pull request details"]
NO_FILES, NO_SPACE, KEEP_ORDER, ERROR = 4, 2, 32, 1


def complete(vorl, args, cwd):
    """(candidates, directive) of `vorl __complete args...`; stderr must stay empty."""
    result = vorl("__complete", *args, cwd=cwd)
    assert result.code == 0 and result.err == ""
    *lines, last = result.out.splitlines()
    assert last.startswith(":")
    return lines, int(last[1:])


def paths(forge):
    return [r.api_path + (f"?{r.raw_query}" if r.raw_query else "") for r in forge.requests]


@pytest.mark.parametrize("args,want,path", [
    (["issue", "show", ""], ISSUES_ALL, "/repos/team/tool/issues?type=issues&state=all&limit=50"),
    (["issue", ""], ISSUE_SUBCOMMANDS + ISSUES_ALL,
     "/repos/team/tool/issues?type=issues&state=all&limit=50"),
    (["pr", "show", ""], PRS_ALL, "/repos/team/tool/pulls?state=all&limit=50"),
    (["pr", ""], PR_SUBCOMMANDS + PRS_ALL, "/repos/team/tool/pulls?state=all&limit=50"),
    (["label", "delete", ""], LABELS, "/repos/team/tool/labels?limit=50"),
    (["label", "modify", "b"], LABELS, "/repos/team/tool/labels?limit=50"),
    (["milestone", "show", ""], ["v1.0", "Backlog", "v0.9"], "/repos/team/tool/milestones?state=all&limit=50"),
    (["milestone", "edit", ""], ["v1.0", "Backlog", "v0.9"], "/repos/team/tool/milestones?state=all&limit=50"),
    (["milestone", "delete", ""], ["v1.0", "Backlog", "v0.9"], "/repos/team/tool/milestones?state=all&limit=50"),
    (["milestone", "close", ""], ["v1.0", "Backlog"], "/repos/team/tool/milestones?state=open&limit=50"),
    (["issues", "--milestone", ""], ["v1.0", "Backlog"], "/repos/team/tool/milestones?state=open&limit=50"),
    (["issue", "list", "--assignee", ""], ["alice\tAlice Liddell", "bob"], "/repos/team/tool/assignees"),
    (["pr", "review", ""], [OPEN_PR_4], "/repos/team/tool/pulls?state=open&limit=50"),
    (["pr", "checks", ""], [OPEN_PR_4], "/repos/team/tool/pulls?state=open&limit=50"),
    (["pr", "reviews", ""], PRS_ALL, "/repos/team/tool/pulls?state=all&limit=50"),
])
def test_repository_arguments_and_flags(forge, vorl, repo, args, want, path):
    """Open items first in server order, each with its description; one request each."""
    assert complete(vorl, args, repo) == (want, NO_FILES)
    assert paths(forge) == [path]


@pytest.mark.parametrize("args,want,path", [
    (["secret", "delete", ""], ["API_TOKEN", "DEPLOY_KEY"], "/repos/team/tool/actions/secrets?limit=50"),
    (["secret", "set", "D"], ["API_TOKEN", "DEPLOY_KEY"], "/repos/team/tool/actions/secrets?limit=50"),
    (["variable", "get", ""], ["MODE", "REGION"], "/repos/team/tool/actions/variables?limit=50"),
    (["variable", "set", ""], ["MODE", "REGION"], "/repos/team/tool/actions/variables?limit=50"),
    (["variable", "delete", ""], ["MODE", "REGION"], "/repos/team/tool/actions/variables?limit=50"),
    (["variable", "set", "MODE", ""], [], None),
])
def test_secret_and_variable_names_in_one_request(forge, vorl, repo, tool, args, want, path):
    for name in ("DEPLOY_KEY", "API_TOKEN"):
        forge.store().set_secret(tool, name, "never shown")
    for name in ("REGION", "MODE"):
        forge.store().set_variable(tool, name, "x")
    assert complete(vorl, args, repo) == (want, NO_FILES)
    assert paths(forge) == ([path] if path else [])


def test_workflow_files_from_the_working_tree(forge, vorl, repo):
    for folder, name in ((".forgejo/workflows", "deploy.yml"), (".gitea/workflows", "ci.yaml"),
                         (".forgejo/workflows", "notes.txt"), (".github/workflows", "gh.yml")):
        (repo / folder).mkdir(parents=True, exist_ok=True)
        (repo / folder / name).write_text("on: workflow_dispatch\n")
    assert complete(vorl, ["workflow", "run", ""], repo) == (["ci.yaml", "deploy.yml"], NO_FILES)
    assert complete(vorl, ["workflow", "run", "deploy.yml", ""], repo) == ([], NO_FILES)
    assert forge.requests == []


@pytest.mark.parametrize("args", [
    ["issue", "show", "1", ""],
    ["pr", "show", "4", ""],
    ["label", "delete", "bug", ""],
    ["milestone", "close", "v1.0", ""],
    ["milestone", "show", "v1.0", ""],
])
def test_nothing_once_the_argument_is_given(forge, vorl, repo, args):
    assert complete(vorl, args, repo) == ([], NO_FILES)
    assert forge.requests == []


@pytest.mark.parametrize("word,want", [
    ("", LABELS),
    ("bug,", ["bug,docs", "bug,enhancement", "bug,Good First Issue"]),
    ("docs, bug,Go", ["docs, bug,enhancement", "docs, bug,Good First Issue"]),
])
def test_labels_flag_completes_one_element_of_the_list(forge, vorl, repo, word, want):
    assert complete(vorl, ["issues", "--labels", word], repo) == (want, NO_FILES | NO_SPACE)


@pytest.mark.parametrize("where", ["outside", "no token"])
def test_without_repository_or_credentials_nothing_is_offered(forge, vorl, git_repo, tmp_path, where):
    cwd = tmp_path if where == "outside" else git_repo()
    for args in (["issue", "show", ""], ["issues", "--labels", "bug,"], ["milestone", "close", ""]):
        assert complete(vorl, args, cwd) == ([], ERROR)


@pytest.mark.parametrize("status", [404, 500])
def test_server_failure_gives_only_the_error_directive(forge, vorl, repo, status):
    forge.fault("error", path="/repos/team/tool/issues", status=status)
    assert complete(vorl, ["issue", "show", ""], repo) == ([], ERROR)


def test_undecodable_answer_gives_only_the_error_directive(forge, vorl, repo):
    forge.fault("bad_json", path="/repos/team/tool/labels")
    assert complete(vorl, ["label", "delete", ""], repo) == ([], ERROR)


@pytest.mark.parametrize("args,want", [
    (["--color", ""], ["auto", "always", "never"]),
    (["issues", "--state", "c"], ["open", "closed", "all"]),
    (["issue", "list", "--sort", ""], ["created", "updated", "comments"]),
    (["prs", "--state", ""], ["open", "closed", "all"]),
    (["milestones", "--state", ""], ["open", "closed", "all"]),
    (["milestone", "edit", "v1.0", "--state", "x"], ["open", "closed"]),
])
def test_fixed_lists_are_offered_whole_in_order(forge, vorl, repo, args, want):
    assert complete(vorl, args, repo) == (want, NO_FILES)
    assert forge.requests == []


def test_instances_complete_from_the_registry(forge, vorl, env, tmp_path):
    for alias, url in (("zeta", "https://forge.example"), ("alpha", "https://127.0.0.1")):
        subprocess.run(["git", "config", "--global", f"vorl.{alias}.url", url], env=env, check=True)
    want = ["alpha\thttps://127.0.0.1", "zeta\thttps://forge.example"]
    for args in (["logout", ""], ["issues", "--instance", ""], ["prs", "--instance", ""]):
        assert complete(vorl, args, tmp_path) == (want, NO_FILES)
    assert complete(vorl, ["logout", "alpha", ""], tmp_path) == ([], NO_FILES)
    assert forge.requests == []


# ---- owners and repositories ------------------------------------------------------------

def add_repos(forge, count):
    store = forge.store()
    for i in range(count):
        store.add_repo(f"Org{i % 3}", f"r{i:04d}")


def search_pages(forge):
    return sorted(int(r.query_value("page")) for r in forge.requests_for("GET", "/repos/search"))


def test_owners_of_every_visible_repository(forge, vorl, repo):
    add_repos(forge, 120)
    candidates, directive = complete(vorl, ["issues", "--owner", ""], repo)
    assert (candidates, directive) == (["Org0", "Org1", "Org2", "alice", "team"], NO_FILES)
    assert search_pages(forge) == [1, 2, 3]
    assert {r.query_value("limit") for r in forge.requests_for("GET", "/repos/search")} == {"50"}


def test_a_large_server_is_scanned_in_twenty_pages_at_the_same_time(forge, vorl, repo):
    add_repos(forge, 3000)
    forge.fault("delay", path="/repos/search", seconds=0.3, times=None)
    candidates, _ = complete(vorl, ["prs", "--owner", ""], repo)
    # The first 1000 by name: alice/dotfiles and the first 999 of Org0.
    assert candidates == ["Org0", "alice"]
    pages = forge.requests_for("GET", "/repos/search")
    assert search_pages(forge) == list(range(1, 21))
    # Pages in the double's hands at the same instant: one at a time would give 1.
    in_flight = max(sum(1 for s in pages if s.started <= r.started < s.finished) for r in pages)
    assert in_flight >= 5


@pytest.mark.parametrize("fault", [
    dict(kind="error", status=500, query={"page": "7"}),
    dict(kind="close", query={"page": "20"}),
])
def test_one_failing_page_makes_owner_completion_offer_nothing(forge, vorl, repo, fault):
    add_repos(forge, 3000)
    kind = fault.pop("kind")
    # Every attempt fails: libcurl may retry a request whose reused connection was dropped.
    forge.fault(kind, path="/repos/search", times=None, **fault)
    assert complete(vorl, ["issues", "--owner", ""], repo) == ([], ERROR)
    assert search_pages(forge) == list(range(1, 21))


def test_without_the_total_header_only_page_one_is_read(forge, vorl, repo):
    add_repos(forge, 120)
    forge.fault("bad_json", path="/repos/search", query={"page": "1"}, status=200,
                body='{"ok": true, "data": [{"full_name": "solo/one"}]}')
    assert complete(vorl, ["issues", "--owner", ""], repo) == (["solo"], NO_FILES)
    assert search_pages(forge) == [1]


# ---- the arguments of the commands that change issues and pull requests -----------------

COMMENTS_OF_12 = ["9001\tbob: I can reproduce this on main.",
                  "9002\talice: " + "x" * 59 + "…",
                  "9003\tcarol: first real line"]


@pytest.mark.parametrize("command,args,want,directive", [
    (["issue", "comment", "edit"], ["12", ""], COMMENTS_OF_12, NO_FILES | KEEP_ORDER),
    (["issue", "comment", "edit"], ["12", "9001", ""], [], NO_FILES),
    (["issue", "time", "delete"], ["1", ""], ["301\t1h30m0s alice 2024-03-04"], NO_FILES | KEEP_ORDER),
    (["issue", "reaction", "add"], ["1", ""], REACTIONS, NO_FILES),
    (["issue", "reaction", "remove"], ["1", "heart", ""], REACTIONS, NO_FILES),
    (["issue", "label", "add"], ["1", ""], LABELS, NO_FILES),
    (["issue", "label", "remove"], ["1", "bug", ""], LABELS, NO_FILES),
    (["issue", "label", "set"], [""], None, NO_FILES),
    (["issue", "close"], [""], [i for i in ISSUES_ALL if "\topen" in i], NO_FILES),
    (["pr", "close"], [""], [PRS_ALL[0]], NO_FILES),
])
def test_arguments_of_changing_commands(forge, vorl, repo, command, args, want, directive):
    store = forge.store()
    issue = store.add_issue(store.repo("team/tool"), "Twelve", number=12) if "comment" in command else None
    if issue is not None:
        store.add_comment(issue, "I can reproduce this on main.", user="bob", id=9001)
        store.add_comment(issue, "x" * 80, user="alice", id=9002)
        store.add_comment(issue, "\n  \nfirst real line\nsecond", user="carol", id=9003)
    forge.clear_log()
    candidates, got = complete(vorl, command + args, repo)
    if want is None:  # the issue argument itself
        want = ISSUES_ALL
    if command[-1] == "close":
        want = [w.replace("\topen  ", "\t") for w in want]
    assert (candidates, got) == (want, directive)
    if command[1] == "reaction" and args[0] != "":
        assert forge.requests == []


def test_search_repo_completes_the_owners_repositories(forge, vorl, repo):
    candidates, directive = complete(vorl, ["issue", "search", "x", "--owner", "TEAM", "--repo", ""], repo)
    assert directive & NO_FILES
    assert candidates and all("/" not in c.split("\t")[0] for c in candidates)
    assert "tool" in [c.split("\t")[0] for c in candidates]


def test_assignees_of_a_new_issue_complete_as_a_comma_list(forge, vorl, repo):
    candidates, directive = complete(vorl, ["issue", "create", "--assignees", "alice,"], repo)
    assert candidates == ["alice,bob"]
    assert directive == NO_FILES | NO_SPACE


@pytest.mark.parametrize("command", ["view", "fork", "clone", "delete"])
def test_repository_arguments_complete_the_owner_then_its_repositories(forge, vorl, repo, command):
    owners, directive = complete(vorl, ["repo", command, ""], repo)
    assert (owners, directive) == (["alice/", "team/"], NO_FILES | NO_SPACE)
    names, directive = complete(vorl, ["repo", command, "team/"], repo)
    assert (names, directive) == (["team/tool", "team/workflows"], NO_FILES)
    assert complete(vorl, ["repo", command, "team/tool", ""], repo) == ([], NO_FILES)
