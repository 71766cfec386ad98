"""-R/--repo [HOST/]OWNER/NAME on every repository command: before or after the command's name, inside
a clone (that repository on the clone's forge) and outside one (on the default registered
instance); a malformed value, or -R where no repository is used, is refused with nothing sent."""
import pytest

from command_helpers import ALICE_TOKEN, sent, token_repo
from forge.harness import git
from test_json_rules import ROWS

# Repository commands of several families, each with the request -R must send to team/kit.
COMMANDS = [
    (["issue", "list"], "GET", "/repos/team/kit/issues"),
    (["pr", "list"], "GET", "/repos/team/kit/pulls"),
    (["label", "list"], "GET", "/repos/team/kit/labels"),
    (["milestone", "list"], "GET", "/repos/team/kit/milestones"),
    (["release", "list"], "GET", "/repos/team/kit/releases"),
    (["issue", "show", "1"], "GET", "/repos/team/kit/issues/1"),
]


@pytest.mark.parametrize("args,method,path", COMMANDS, ids=[" ".join(c[0]) for c in COMMANDS])
@pytest.mark.parametrize("where", ["before", "after"])
def test_repo_flag_names_the_repository_inside_a_clone(forge, vorl, repo, args, method, path, where):
    line = ["-R", "team/kit", *args] if where == "before" else [*args, "--repo", "team/kit"]
    vorl(*line, cwd=repo)
    requests = sent(forge)
    assert requests and requests[0][0] == method and requests[0][1].split("?")[0] == path, requests


def test_repo_flag_outside_a_clone_uses_the_default_instance(forge, vorl, outside, registered):
    result = vorl("-R", "team/tool", "issue", "list", cwd=outside)
    assert result.code == 0, result.err
    assert "#1" in result.out
    assert [p.split("?")[0] for _, p, _ in sent(forge)] == ["/repos/team/tool/issues"]


def test_without_the_flag_detection_is_unchanged(forge, vorl, repo):
    assert vorl("label", "list", cwd=repo).code == 0
    assert [p.split("?")[0] for _, p, _ in sent(forge)] == ["/repos/team/tool/labels"]


@pytest.mark.parametrize("value", ["tool", "team/", "team/tool/x", "../tool", "team/a b", "a/b/c", "/team/tool",
                                   "https://forge.example/tool", "forge.example/team/tool/issues"])
def test_a_malformed_value_is_refused_with_nothing_sent(forge, vorl, repo, value):
    result = vorl("-R", value, "issue", "list", cwd=repo)
    assert (result.code, result.out, result.err) == \
        (1, "", f'Error: invalid --repo "{value}": expected [HOST/]OWNER/NAME\n')
    assert forge.requests == []


@pytest.mark.parametrize("args", [["version"], ["login", "--list"]], ids=["version", "login"])
def test_a_command_without_a_repository_refuses_it(forge, vorl, repo, args):
    result = vorl("-R", "team/tool", *args, cwd=repo)
    assert (result.code, result.out) == (1, "")
    assert result.err == f'Error: -R/--repo does not apply to "vorl {args[0]}"\n'
    assert forge.requests == []


# Where the command cannot tell which repository: one line that says why and what to do.
@pytest.mark.parametrize("where, error", [
    ("outside", "detecting repo: not in a git repository: run inside a clone, or use -R [HOST/]OWNER/NAME"),
    ("local-path", "detecting repo: remote origin ({path}) is not the address of a forge"),
    ("file-url", "detecting repo: remote origin (file://{path}) is not the address of a forge"),
])
@pytest.mark.parametrize("args", [["issue", "list"], ["release", "list"], ["pr", "checks", "1"]], ids=" ".join)
def test_no_forge_repository_here(forge, vorl, git_repo, tmp_path, where, error, args):
    if where == "outside":
        cwd = tmp_path / "plain"
        cwd.mkdir()
    else:
        origin = tmp_path / "x" / "tool"
        cwd = git_repo(str(origin) if where == "local-path" else f"file://{origin}")
    result = vorl(*args, cwd=cwd)
    path = tmp_path / "x" / "tool"
    assert (result.code, result.out, result.err) == (1, "", f"Error: {error.format(path=path)}\n")
    assert forge.requests == []



# -R [HOST/]OWNER/NAME over every command whose help lists it, inside a clone of another
# repository and outside any clone: each works on the repository -R names, on its forge.

# Where a row of the --json table does not fit here: what a command needs on the double
# beyond the seed, its own arguments, the value it reads, the repository it names (team/tool
# is no fork to sync), and what else it may ask (the fork a fork makes).
ARRANGE = {
    "workflow run": lambda store: store.add_workflow(store.repo("team/tool"), "ci.yml", branch="main"),
    "secret delete": lambda store: store.set_secret(store.repo("team/tool"), "KEY", "v"),
    "variable delete": lambda store: store.set_variable(store.repo("team/tool"), "REGION", "eu"),
    "variable get": lambda store: store.set_variable(store.repo("team/tool"), "REGION", "eu"),
}
OWN_ARGS = {
    "release upload": ["release", "upload", "v1.0", "notes.txt", "--clobber"],
    "api": ["api", "repos/{owner}/{repo}/labels"],
}
INPUT = {"secret set": "s3cret\n"}
NAMED = {"repo sync": "alice/fork"}
ALSO_ASKED = {"repo fork": {"alice/tool"}}
# The user's own on the forge -R names (the stopwatches run in any repository).
USER_WIDE = {"issue stopwatch list": "/user/stopwatches"}
# Commands whose work is the clone's own: elsewhere they say so and send nothing.
CLONE_WORK = {"pr checkout"}


_REPO_COMMANDS = []


def repo_commands(vorl):
    """Every command of the --json table whose help lists -R/--repo (read once: the binary's
    help does not change between the cases)."""
    if not _REPO_COMMANDS:
        _REPO_COMMANDS.extend(path for path in sorted(ROWS) if "-R, --repo" in vorl(*path.split(), "--help").out)
    return _REPO_COMMANDS


def repositories_asked(forge):
    """OWNER/NAME of every repository request so far."""
    return {"/".join(r.api_path.split("/")[2:4]) for r in forge.requests if (r.api_path or "").startswith("/repos/")}


@pytest.mark.parametrize("where, forge_part", [("own clone", "forge.example/"), ("other clone", ""),
                                               ("outside", "forge.example/"), ("outside", "https://forge.example/")])
def test_every_repository_command_takes_the_flag(forge, vorl, git_repo, env, outside, store_credential, tmp_path,
                                                 where, forge_part):
    store_credential("forge.example", "alice", ALICE_TOKEN)
    cwd = {"own clone": lambda: token_repo(git_repo, env),
           "other clone": lambda: token_repo(git_repo, env, "https://forge.example/alice/dotfiles.git"),
           "outside": lambda: outside}[where]()
    (cwd / "notes.txt").write_text("notes\n")
    opened = tmp_path / "opened.txt"
    browser = tmp_path / "browser.sh"
    browser.write_text(f"#!/bin/sh\necho \"$1\" > {opened}\n")
    browser.chmod(0o755)
    commands = repo_commands(vorl)
    assert len(commands) > 50
    failures = []
    for path in commands:
        forge.reset()
        store = forge.store()
        store.add_repo("alice", "fork", parent="team/tool", files=dict(store.repo("team/tool").files))
        ARRANGE.get(path, lambda _: None)(store)
        args, _, extra = ROWS[path]
        named = NAMED.get(path, "team/tool")
        if "setup" in extra:
            vorl("-R", forge_part + named, *extra["setup"], cwd=cwd)
        forge.clear_log()
        opened.unlink(missing_ok=True)
        run = vorl("-R", forge_part + named, *OWN_ARGS.get(path, args), cwd=cwd, input=INPUT.get(path),
                   env={"BROWSER": str(browser)})
        asked = repositories_asked(forge)
        if opened.exists():  # a web page instead of a request
            asked |= {"/".join(opened.read_text().strip().split("/")[3:5])}
        if path in USER_WIDE and [r.api_path for r in forge.requests] == [USER_WIDE[path]]:
            asked = {named}
        if path in CLONE_WORK and where != "own clone":
            refusal = f"Error: {path} works in a clone of {named}: run it inside one\n"
            if (run.code, run.err, forge.requests) != (1, refusal, []):
                failures.append((path, run.code, run.err))
        elif run.code != 0 or not asked or asked - ALSO_ASKED.get(path, set()) != {named}:
            failures.append((path, run.code, run.err, sorted(asked)))
    assert failures == [], "\n".join(map(str, failures))

def test_a_registered_instance_by_its_name(forge, vorl, outside, registered):
    result = vorl("-R", "work/team/tool", "issue", "list", cwd=outside)
    assert (result.code, result.err) == (0, "")
    assert [p.split("?")[0] for _, p, _ in sent(forge)] == ["/repos/team/tool/issues"]


def test_without_any_forge_the_error_names_the_ways_that_work(forge, vorl, outside):
    result = vorl("-R", "team/tool", "issue", "list", cwd=outside)
    assert (result.code, result.out) == (1, "")
    assert result.err == ("Error: no Forgejo instance: use -R HOST/OWNER/NAME, run inside a clone, "
                          "or register a default with `vorl login URL`\n")
    assert forge.requests == []


def test_a_typed_host_gets_no_token_but_its_own(forge, vorl, outside, env):
    # vorl.token names no host: it must not travel to any host someone types.
    git(env, outside, "config", "--global", "vorl.token", ALICE_TOKEN)
    result = vorl("-R", "forge.example/team/tool", "issue", "list", cwd=outside)
    assert (result.code, result.out) == (1, "")
    assert result.err.startswith("Error: getting credentials: no credentials for forge.example")
    assert not [r for r in forge.requests if ALICE_TOKEN in str(r.headers)]
