"""`vorl repo sync` in a clone of alice/tool, a fork of team/tool on the double: the parent's
branch fetched from its clone URL and pushed to the fork over the double's smart HTTP, and the
local branch fast-forwarded when that loses nothing."""
import os
import shutil

import pytest

from command_helpers import api_requests, clone_from_forge, commit_file
from forge.harness import git

GET_FORK = ("GET", "/repos/alice/tool", b"")


@pytest.fixture
def fork(forge, tool):
    """alice/tool, made from team/tool's main (the same commit: the double's history is made of
    content alone)."""
    made = forge.store().add_repo("alice", "tool", parent="team/tool", files=dict(tool.files),
                                  branches={"retry": {}})
    return made


@pytest.fixture
def parent_clone(env, tmp_path, fork):
    return clone_from_forge(env, tmp_path / "parent", "team/tool")


@pytest.fixture
def fork_clone(env, tmp_path, fork):
    return clone_from_forge(env, tmp_path / "fork", "alice/tool")


def advance(env, clone, names, branch="main"):
    """Commits `names` in `clone` and pushes them to its origin's `branch`; the last commit."""
    for name in names:
        sha = commit_file(env, clone, name, f"add {name}")
    git(env, clone, "push", "-q", "origin", f"HEAD:refs/heads/{branch}")
    return sha


def receive_packs(forge):
    return [q for q in forge.requests if q.path.endswith("/git-receive-pack")]


def test_fast_forward(forge, vorl, env, fork, parent_clone, fork_clone):
    head = advance(env, parent_clone, ["a.txt", "b.txt"])
    forge.clear_log()
    r = vorl("repo", "sync", cwd=fork_clone)
    assert (r.code, r.out, r.err) == (0, "Synced alice/tool:main from team/tool (2 commits)\n", "")
    assert fork.pushed["main"] == head
    assert git(env, fork_clone, "rev-parse", "HEAD").strip() == head
    assert git(env, fork_clone, "remote").split() == ["origin"]
    assert api_requests(forge) == [GET_FORK]


def test_up_to_date(forge, vorl, fork_clone):
    r = vorl("repo", "sync", cwd=fork_clone)
    assert (r.code, r.out, r.err) == (0, "alice/tool:main is already up to date\n", "")
    assert receive_packs(forge) == []


def test_other_branch(forge, vorl, env, fork, parent_clone, fork_clone):
    git(env, parent_clone, "switch", "-q", "retry")
    head = advance(env, parent_clone, ["c.txt"], "retry")
    r = vorl("repo", "sync", "--branch", "retry", cwd=fork_clone)
    assert (r.code, r.out, r.err) == (0, "Synced alice/tool:retry from team/tool (1 commit)\n", "")
    assert fork.pushed["retry"] == head


def test_diverged_needs_force(forge, vorl, env, fork, parent_clone, fork_clone):
    own = advance(env, fork_clone, ["mine.txt"])
    head = advance(env, parent_clone, ["theirs.txt"])
    r = vorl("repo", "sync", cwd=fork_clone)
    assert (r.code, r.out) == (1, "")
    assert r.err == "Error: alice/tool's main has diverged from team/tool's: use --force to overwrite it\n"
    assert fork.pushed["main"] == own

    r = vorl("repo", "sync", "--force", cwd=fork_clone)
    assert (r.code, r.out) == (0, "Synced alice/tool:main from team/tool (1 commit)\n")
    assert r.err == "Local branch main has commits of its own: left as it is\n"
    assert fork.pushed["main"] == head
    assert git(env, fork_clone, "rev-parse", "HEAD").strip() == own


def test_dirty_tree_keeps_the_local_branch(forge, vorl, env, fork, parent_clone, fork_clone):
    before = git(env, fork_clone, "rev-parse", "HEAD").strip()
    head = advance(env, parent_clone, ["a.txt"])
    (fork_clone / "README.md").write_text("local change\n")
    r = vorl("repo", "sync", cwd=fork_clone)
    assert (r.code, r.out) == (0, "Synced alice/tool:main from team/tool (1 commit)\n")
    assert r.err == "Local branch main not fast-forwarded: the working tree has uncommitted changes\n"
    assert fork.pushed["main"] == head
    assert git(env, fork_clone, "rev-parse", "HEAD").strip() == before
    assert (fork_clone / "README.md").read_text() == "local change\n"


def test_not_a_fork(forge, vorl, parent_clone):
    r = vorl("repo", "sync", cwd=parent_clone)
    assert (r.code, r.out, r.err) == (1, "", "Error: team/tool is not a fork\n")
    assert api_requests(forge) == [("GET", "/repos/team/tool", b"")]


@pytest.mark.parametrize("state", ["clean", "uncommitted-work", "removed"])
def test_a_branch_checked_out_in_another_working_tree(forge, vorl, env, tmp_path, fork, parent_clone, fork_clone,
                                                      state):
    """Run on topic while main is checked out in a second working tree: main moves only in that
    tree, and only when nothing there would be lost."""
    before = git(env, fork_clone, "rev-parse", "main").strip()
    git(env, fork_clone, "switch", "-q", "-c", "topic")
    second = tmp_path / "second"
    git(env, fork_clone, "worktree", "add", "-q", str(second), "main")
    if state == "uncommitted-work":
        (second / "README.md").write_text("work in progress\n")
    if state == "removed":
        shutil.rmtree(second)
    head = advance(env, parent_clone, ["a.txt"])
    r = vorl("repo", "sync", cwd=fork_clone)
    assert (r.code, r.out) == (0, "Synced alice/tool:main from team/tool (1 commit)\n")
    assert fork.pushed["main"] == head
    assert git(env, fork_clone, "symbolic-ref", "--short", "HEAD").strip() == "topic"
    if state == "clean":
        assert r.err == ""
        assert git(env, second, "rev-parse", "HEAD").strip() == head
        assert git(env, second, "status", "--porcelain") == ""
        assert (second / "a.txt").exists()
        return
    why = "has uncommitted changes" if state == "uncommitted-work" else "cannot be read"
    assert r.err == f"Local branch main not fast-forwarded: the working tree {second} {why}\n"
    assert git(env, fork_clone, "rev-parse", "main").strip() == before
    if state == "uncommitted-work":
        assert (second / "README.md").read_text() == "work in progress\n"
        assert git(env, second, "diff", "--cached", "--name-only") == ""


@pytest.mark.parametrize("where", ["outside", "parent clone"])
def test_the_fork_named_by_the_flag(forge, vorl, env, fork, parent_clone, outside, store_credential, where):
    # No clone of the fork here: its clone address stands for the remote, and outside any
    # clone a scratch repository (removed after) carries the commits.
    store_credential("forge.example", "alice", "alice-token-0123456789")
    head = advance(env, parent_clone, ["a.txt"])
    cwd = outside if where == "outside" else parent_clone
    r = vorl("repo", "sync", "-R", "forge.example/alice/tool", cwd=cwd)
    assert (r.code, r.out, r.err) == (0, "Synced alice/tool:main from team/tool (1 commit)\n", "")
    assert fork.pushed["main"] == head
    assert os.listdir(env["TMPDIR"]) == []
