"""What git is handed: a remote, address or branch name that a server's answer, the command line
or the repository's configuration supplies never reaches git as an option, an address other than
the fork's forge over https is never fetched from, and a branch name is never a refspec. Each
command with each hostile value ends in one error line with nothing run, nothing fetched or
pushed and every ref as it was."""
import json
import subprocess

import pytest

from command_helpers import api_requests, clone_from_forge, commit_file
from forge import render
from forge.harness import git

BRANCH = "7-topic"


def answer_with(forge, path, doc):
    """Every GET of `path` answered with `doc` instead of the double's own record."""
    forge.fault("bad_json", method="GET", path=path, status=200, body=json.dumps(doc), times=None)


def refs(env, clone):
    return git(env, clone, "for-each-ref", "--format=%(refname) %(objectname)") + git(env, clone, "status", "-sb")


@pytest.fixture
def marker(tmp_path):
    return tmp_path / "ran"


@pytest.fixture
def private_work(env, tmp_path):
    """A neighbouring repository with a commit that was never published."""
    path = tmp_path / "private-work"
    subprocess.run(["git", "init", "-q", "-b", "main", str(path)], env=env, check=True)
    commit_file(env, path, "secret.txt", "unpublished work")
    return path


@pytest.fixture
def fork_clone(forge, env, tmp_path, tool):
    forge.store().add_repo("alice", "tool", parent="team/tool", files=dict(tool.files))
    return clone_from_forge(env, tmp_path / "fork", "alice/tool")


def fork_record(forge, **changes):
    """alice/tool's record, its own members or its parent's (parent_NAME) changed."""
    store = forge.store()
    doc = render.repository(store, store.repo("alice/tool"), "alice")
    for name, value in changes.items():
        if name.startswith("parent_"):
            doc["parent"][name[len("parent_"):]] = value
        else:
            doc[name] = value
    return doc


def refused_fetch(address):
    return f'Error: refusing to fetch from "{address}": only https addresses on forge.example are fetched from\n'


def invalid_branch(name):
    return f'Error: invalid branch name: "{name}"\n'


def option_like(what, value):
    return f'Error: refusing {what} "{value}": git would read it as an option\n'


# (id, fork record changes given the marker and the private repository, expected error)
SYNC_ANSWERS = [
    ("upload-pack-as-address", lambda m, p: {"parent_clone_url": f"--upload-pack=touch {m};"},
     lambda m, p: refused_fetch(f"--upload-pack=touch {m};")),
    ("neighbouring-path", lambda m, p: {"parent_clone_url": "../private-work"},
     lambda m, p: refused_fetch("../private-work")),
    ("file-url", lambda m, p: {"parent_clone_url": f"file://{p}"}, lambda m, p: refused_fetch(f"file://{p}")),
    ("helper-transport", lambda m, p: {"parent_clone_url": f"ext::sh -c touch% {m}"},
     lambda m, p: refused_fetch(f"ext::sh -c touch% {m}")),
    ("another-host", lambda m, p: {"parent_clone_url": "https://elsewhere.example/team/tool.git"},
     lambda m, p: refused_fetch("https://elsewhere.example/team/tool.git")),
    ("plain-http", lambda m, p: {"parent_clone_url": "http://forge.example/team/tool.git"},
     lambda m, p: refused_fetch("http://forge.example/team/tool.git")),
    ("refspec-to-a-branch", lambda m, p: {"default_branch": "main:refs/heads/victim"},
     lambda m, p: invalid_branch("main:refs/heads/victim")),
    ("refspec-to-a-tag", lambda m, p: {"default_branch": "main:refs/tags/v9"},
     lambda m, p: invalid_branch("main:refs/tags/v9")),
    ("previous-branch", lambda m, p: {"default_branch": "@{-1}"}, lambda m, p: invalid_branch("@{-1}")),
    ("upload-pack-as-branch", lambda m, p: {"default_branch": f"--upload-pack=touch {m};"},
     lambda m, p: invalid_branch(f"--upload-pack=touch {m};")),
]


@pytest.mark.parametrize("changes, error", [pytest.param(c, e, id=i) for i, c, e in SYNC_ANSWERS])
def test_repo_sync_with_a_hostile_fork_record(forge, vorl, env, fork_clone, private_work, marker, changes, error):
    git(env, fork_clone, "switch", "-q", "-c", "topic")  # the last branch: what @{-1} would be
    git(env, fork_clone, "switch", "-q", "main")
    answer_with(forge, "/repos/alice/tool", fork_record(forge, **changes(marker, private_work)))
    before, private_before = refs(env, fork_clone), refs(env, private_work)
    forge.clear_log()
    r = vorl("repo", "sync", cwd=fork_clone)
    assert (r.code, r.out, r.err) == (1, "", error(marker, private_work))
    assert not marker.exists()
    assert [q.path for q in forge.requests if q.api_path is None] == []  # git asked the double nothing
    assert refs(env, fork_clone) == before and refs(env, private_work) == private_before
    assert forge.store().repo("alice/tool").pushed == {}


@pytest.fixture
def hostile_remote(env, tmp_path, marker):
    """A clone on branch BRANCH whose configuration names a remote git would read as an option
    (one that otherwise leads to the double), with a commit of its own."""
    clone = clone_from_forge(env, tmp_path / "clone")
    remote = f"--upload-pack=touch {marker};"
    git(env, clone, "config", f"remote.{remote}.url", "https://forge.example/team/tool.git")
    git(env, clone, "switch", "-q", "-c", BRANCH)
    git(env, clone, "config", f"branch.{BRANCH}.remote", remote)
    commit_file(env, clone, "topic.txt", "Topic work")
    return clone, remote


@pytest.mark.parametrize("args, sent", [
    (["pr", "create", "--fill", "--no-edit"], []),
    (["pr", "create", "--push", "--no-edit", "--title", "Topic"], []),
    (["issue", "develop", "1", "--checkout"], []),
    (["pr", "checkout", "4"], [("GET", "/repos/team/tool/pulls/4", b"")]),
], ids=["pr-create-fill", "pr-create-push", "issue-develop-checkout", "pr-checkout"])
def test_a_remote_that_reads_as_an_option(forge, vorl, env, hostile_remote, marker, tool, args, sent):
    clone, remote = hostile_remote
    before = refs(env, clone)
    forge.clear_log()
    r = vorl(*args, cwd=clone)
    assert (r.code, r.out) == (1, "")
    assert r.err in (option_like("remote", remote), option_like("fetch source", remote))
    assert not marker.exists()
    assert api_requests(forge) == sent
    assert [q.path for q in forge.requests if q.api_path is None] == []
    assert refs(env, clone) == before
    assert tool.pushed == {} and tool.issue(1).ref == ""


def pull_head_named(name):
    """Arranges that the answer about pull request 4 names its head branch `name`."""
    def arrange(forge, tool):
        doc = render.pull(forge.store(), tool.issue(4), "alice")
        doc["head"]["ref"] = name
        answer_with(forge, "/repos/team/tool/pulls/4", doc)
    return arrange


def default_branch_named(name):
    def arrange(forge, tool):
        tool.default_branch = name
    return arrange


GET_PULL = ("GET", "/repos/team/tool/pulls/4", b"")


@pytest.mark.parametrize("args, arrange, error, sent", [
    (["issue", "develop", "1", "--name", "@{-1}"], None, invalid_branch("@{-1}"), []),
    (["issue", "develop", "1", "--base", "@{-1}"], None, invalid_branch("@{-1}"), []),
    (["issue", "develop", "1", "--name", "x", "--checkout"], default_branch_named("@{-1}"),
     invalid_branch("@{-1}"), [("GET", "/repos/team/tool/issues/1", b""), ("GET", "/repos/team/tool", b"")]),
    (["pr", "checkout", "4"], pull_head_named("@{-1}"), invalid_branch("@{-1}"), [GET_PULL]),
    (["pr", "checkout", "4"], pull_head_named("--upload-pack=x"), invalid_branch("--upload-pack=x"), [GET_PULL]),
], ids=["develop-name", "develop-base", "develop-default-branch", "checkout-head-ref", "checkout-option-head"])
def test_branch_names_that_git_would_expand(forge, vorl, env, tmp_path, tool, args, arrange, error, sent):
    clone = clone_from_forge(env, tmp_path / "clone")
    git(env, clone, "switch", "-q", "-c", "topic")  # the last branch: what @{-1} would be
    git(env, clone, "switch", "-q", "main")
    if arrange:
        arrange(forge, tool)
    before = refs(env, clone)
    forge.clear_log()
    r = vorl(*args, cwd=clone)
    assert (r.code, r.out, r.err) == (1, "", error)
    assert api_requests(forge) == sent
    assert [q.path for q in forge.requests if q.api_path is None] == []
    assert refs(env, clone) == before
