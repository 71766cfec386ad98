"""What git is handed: a remote, address or branch name that a server's answer, the command line
or the repository's configuration supplies never reaches git as an option, an address other than
the fork's forge over https is never fetched from, and a branch name is never a refspec. Each
command with each hostile value ends in one error line with nothing run, nothing fetched or
pushed and every ref as it was."""
import json
import os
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
    """The clone's refs, remotes and working-tree state (untracked files too)."""
    return (git(env, clone, "for-each-ref", "--format=%(refname) %(objectname)") + git(env, clone, "remote", "-v")
            + git(env, clone, "status", "-sb"))


def assert_nothing_done(forge, vorl, env, clone, args, error, sent):
    """Runs vorl with `args` in `clone`: the one error line, only the API requests `sent`, no git
    request to the double, every ref of the clone as it was."""
    before = refs(env, clone)
    forge.clear_log()
    r = vorl(*args, cwd=clone)
    assert (r.code, r.out, r.err) == (1, "", error)
    assert api_requests(forge) == sent
    assert [q.path for q in forge.requests if q.api_path is None] == []
    assert refs(env, clone) == before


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
    private_before = refs(env, private_work)
    assert_nothing_done(forge, vorl, env, fork_clone, ["repo", "sync"], error(marker, private_work),
                        [("GET", "/repos/alice/tool", b"")])
    assert not marker.exists()
    assert refs(env, private_work) == private_before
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


@pytest.mark.parametrize("args, what, sent", [
    (["pr", "create", "--fill", "--no-edit"], "remote", []),
    (["pr", "create", "--push", "--no-edit", "--title", "Topic"], "remote", []),
    (["issue", "develop", "1", "--checkout"], "remote", []),
    (["pr", "checkout", "4"], "remote", []),
], ids=["pr-create-fill", "pr-create-push", "issue-develop-checkout", "pr-checkout"])
def test_a_remote_that_reads_as_an_option(forge, vorl, env, hostile_remote, marker, tool, args, what, sent):
    clone, remote = hostile_remote
    assert_nothing_done(forge, vorl, env, clone, args, option_like(what, remote), sent)
    assert not marker.exists()
    assert tool.pushed == {} and tool.issue(1).ref == ""


def answer_about(path, record, **changes):
    """Arranges that GETs of `path` are answered with `record(store, tool)`, its members
    changed by `changes` (a dict value changes members of the member)."""
    def arrange(forge, tool):
        doc = record(forge.store(), tool)
        for name, value in changes.items():
            doc[name] = dict(doc[name], **value) if isinstance(value, dict) else value
        answer_with(forge, path, doc)
    return arrange


def pull_head_named(name):
    return answer_about("/repos/team/tool/pulls/4", lambda store, tool: render.pull(store, tool.issue(4), "alice"),
                        head={"ref": name})


def default_branch_named(name):
    def arrange(forge, tool):
        tool.default_branch = name
    return arrange


GET_ISSUE = ("GET", "/repos/team/tool/issues/1", b"")
GET_PULL = ("GET", "/repos/team/tool/pulls/4", b"")


# (arguments, arrangement of the double, error, API requests sent)
ANSWERS_AND_NAMES = [
    pytest.param(["issue", "develop", "1", "--name", "@{-1}"], None, invalid_branch("@{-1}"), [], id="develop-name"),
    pytest.param(["issue", "develop", "1", "--base", "@{-1}"], None, invalid_branch("@{-1}"), [], id="develop-base"),
    pytest.param(["issue", "develop", "1", "--name", "x", "--checkout"], default_branch_named("@{-1}"),
                 invalid_branch("@{-1}"), [GET_ISSUE, ("GET", "/repos/team/tool", b"")],
                 id="develop-default-branch"),
    pytest.param(["pr", "checkout", "4"], pull_head_named("@{-1}"), invalid_branch("@{-1}"), [GET_PULL],
                 id="checkout-head-ref"),
    pytest.param(["pr", "checkout", "4"], pull_head_named("--upload-pack=x"), invalid_branch("--upload-pack=x"),
                 [GET_PULL], id="checkout-option-head"),
    # An answer about another issue or pull request than the one asked for.
    pytest.param(["issue", "develop", "1", "--checkout"],
                 answer_about("/repos/team/tool/issues/1", lambda store, tool: render.issue(store, tool.issue(2))),
                 "Error: the server answered with issue #2 when asked for #1\n", [GET_ISSUE], id="develop-other-issue"),
    pytest.param(["pr", "checkout", "4"],
                 answer_about("/repos/team/tool/pulls/4", lambda store, tool: render.pull(store, tool.issue(5), "alice")),
                 "Error: the server answered with pull request #5 when asked for #4\n", [GET_PULL],
                 id="checkout-other-pull"),
    # Remote names and clone addresses ("ran" would be made in the clone, an untracked file).
    pytest.param(["repo", "create", "mirror", "--remote=--upload-pack=x"], None,
                 'Error: invalid remote name "--upload-pack=x"\n', [], id="create-remote"),
    pytest.param(["repo", "clone", "team/tool"],
                 answer_about("/repos/team/tool", lambda store, tool: render.repository(store, tool, "alice"),
                              clone_url="--upload-pack=touch ran;"),
                 option_like("clone URL", "--upload-pack=touch ran;"), [("GET", "/repos/team/tool", b"")],
                 id="clone-url"),
]


@pytest.mark.parametrize("args, arrange, error, sent", ANSWERS_AND_NAMES)
def test_names_and_answers_refused(forge, vorl, env, tmp_path, tool, args, arrange, error, sent):
    clone = clone_from_forge(env, tmp_path / "clone")
    git(env, clone, "switch", "-q", "-c", "topic")  # the last branch: what @{-1} would be
    git(env, clone, "switch", "-q", "main")
    if arrange:
        arrange(forge, tool)
    assert_nothing_done(forge, vorl, env, clone, args, error, sent)
    assert tool.issue(1).ref == "" and tool.issue(2).ref == ""


@pytest.mark.parametrize("clone_url", ["../private-work", "https://elsewhere.example/alice/tool.git",
                                       "--upload-pack=touch {marker};"], ids=["path", "another-host", "option"])
def test_repo_sync_by_flag_with_a_hostile_fork_address(forge, vorl, env, outside, private_work, marker,
                                                       store_credential, tool, clone_url):
    """Outside any clone the fork is reached by its own clone address from the answer: the same
    rule as the parent's, and nothing is fetched, pushed or left behind when it fails."""
    forge.store().add_repo("alice", "tool", parent="team/tool", files=dict(tool.files))
    store_credential("forge.example", "alice", "alice-token-0123456789")
    address = clone_url.format(marker=marker)
    answer_with(forge, "/repos/alice/tool", fork_record(forge, clone_url=address))
    forge.clear_log()
    r = vorl("repo", "sync", "-R", "forge.example/alice/tool", cwd=outside)
    assert (r.code, r.out, r.err) == (1, "", refused_fetch(address))
    assert api_requests(forge) == [("GET", "/repos/alice/tool", b"")]
    assert not marker.exists()
    assert forge.store().repo("alice/tool").pushed == {}
    assert os.listdir(env["TMPDIR"]) == []
