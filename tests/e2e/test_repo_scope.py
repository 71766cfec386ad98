"""-R/--repo OWNER/NAME on every repository command: before or after the command's name, inside
a clone (that repository on the clone's forge) and outside one (on the default registered
instance); a malformed value, or -R where no repository is used, is refused with nothing sent."""
import pytest

from command_helpers import sent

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


@pytest.mark.parametrize("value", ["tool", "team/", "team/tool/x", "../tool", "team/a b"])
def test_a_malformed_value_is_refused_with_nothing_sent(forge, vorl, repo, value):
    result = vorl("-R", value, "issue", "list", cwd=repo)
    assert (result.code, result.out, result.err) == (1, "", f'Error: invalid --repo "{value}": expected OWNER/NAME\n')
    assert forge.requests == []


@pytest.mark.parametrize("args", [["version"], ["login", "--list"]], ids=["version", "login"])
def test_a_command_without_a_repository_refuses_it(forge, vorl, repo, args):
    result = vorl("-R", "team/tool", *args, cwd=repo)
    assert (result.code, result.out) == (1, "")
    assert result.err == f'Error: -R/--repo does not apply to "vorl {args[0]}"\n'
    assert forge.requests == []


# Where the command cannot tell which repository: one line that says why and what to do.
@pytest.mark.parametrize("where, error", [
    ("outside", "detecting repo: not in a git repository: run inside a clone, or use --repo OWNER/NAME"),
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
