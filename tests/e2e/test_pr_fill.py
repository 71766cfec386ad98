"""`vorl pr create --fill`, `--fill-first` and `--push` in a clone of the double's team/tool: the
texts made from the commits between origin/main and the branch, and the branch pushed over the
double's smart HTTP before the pull request is asked for."""
import json

import pytest

from command_helpers import LABELS, MILESTONES, api_requests, clone_from_forge, commit_file
from editor_session import edit_on_terminal
from forge.harness import git

BRANCH = "12-crash-on-empty-config"


@pytest.fixture
def clone(forge, env, tmp_path):
    path = clone_from_forge(env, tmp_path / "clone")
    git(env, path, "switch", "-q", "-c", BRANCH)
    return path


def posted(forge):
    return [json.loads(r.body) for r in forge.requests if r.method == "POST" and r.api_path]


def created(title):
    return f"Created PR #7 {title} (main \u2190 {BRANCH}) on origin\n"


FIRST = ("Read an empty config as defaults", "An empty file used to crash the parser.\n\nFixes #1.")
SECOND = ("Test the empty config", "")
THIRD = ("Mention it in the changelog", "")


def commit_all(env, clone, commits):
    for i, (subject, body) in enumerate(commits):
        commit_file(env, clone, f"file{i}.txt", subject + ("\n\n" + body if body else ""))


@pytest.mark.parametrize("commits, flags, title, body", [
    ([FIRST], ["--fill"], FIRST[0], FIRST[1]),
    ([FIRST, SECOND, THIRD], ["--fill"], "12 crash on empty config",
     f"- {FIRST[0]}\n- {SECOND[0]}\n- {THIRD[0]}"),
    ([FIRST, SECOND], ["--fill-first"], FIRST[0], FIRST[1]),
    ([SECOND], ["--fill"], SECOND[0], None),
    ([FIRST, SECOND], ["--fill", "--title", "Empty configs"], "Empty configs", f"- {FIRST[0]}\n- {SECOND[0]}"),
    ([FIRST], ["--fill-first", "--body", "By hand."], FIRST[0], "By hand."),
])
def test_fill_and_push(forge, vorl, env, clone, tool, commits, flags, title, body):
    commit_all(env, clone, commits)
    r = vorl("pr", "create", "--push", "--no-edit", *flags, cwd=clone)
    assert (r.code, r.out) == (0, created(title))
    assert f"HEAD -> {BRANCH}" in r.err and "set up to track" in r.err
    want = {"title": title, "head": BRANCH}
    if body is not None:
        want["body"] = body
    assert posted(forge) == [want]
    # The branch is on the double, and the local branch tracks it.
    assert tool.pushed[BRANCH] == git(env, clone, "rev-parse", "HEAD").strip()
    assert git(env, clone, "rev-parse", "--abbrev-ref", "@{upstream}").strip() == f"origin/{BRANCH}"


HOSTILE = ("Read \x1b]52;c;aGk=\x07an empty\x1b[2J config", "It\x08\x08crashed\u009b31m\r.\n\tFixes #1.")


@pytest.mark.parametrize("commits, flags, title, body, notes", [
    ([HOSTILE], ["--fill"], "Read ]52;c;aGk=an empty[2J config", "Itcrashed31m.\n\tFixes #1.",
     "removed 3 control characters from the title\nremoved 4 control characters from the body\n"),
    ([HOSTILE, SECOND], ["--fill"], "12 crash on empty config",
     f"- Read ]52;c;aGk=an empty[2J config\n- {SECOND[0]}", "removed 3 control characters from the body\n"),
    ([SECOND, HOSTILE], ["--fill-first"], SECOND[0], None, ""),
])
def test_control_characters_of_commits_never_reach_the_server(forge, vorl, env, clone, commits, flags, title, body,
                                                              notes):
    commit_all(env, clone, commits)
    git(env, clone, "push", "-q", "-u", "origin", BRANCH)
    forge.clear_log()
    r = vorl("pr", "create", "--no-edit", *flags, cwd=clone)
    assert (r.code, r.out, r.err) == (0, created(title), notes)
    want = {"title": title, "head": BRANCH}
    if body is not None:
        want["body"] = body
    assert posted(forge) == [want]


def test_a_pushed_branch_is_not_pushed_again(forge, vorl, env, clone):
    commit_all(env, clone, [FIRST])
    git(env, clone, "push", "-q", "-u", "origin", BRANCH)
    forge.clear_log()
    r = vorl("pr", "create", "--fill", "--push", "--no-edit", cwd=clone)
    assert (r.code, r.out, r.err) == (0, created(FIRST[0]), "")
    assert not any(q.path.endswith("git-receive-pack") for q in forge.requests)


def test_no_commits_sends_nothing(forge, vorl, env, clone):
    r = vorl("pr", "create", "--fill", "--push", "--no-edit", cwd=clone)
    assert (r.code, r.out, r.err) == (1, "", f"Error: no commits between origin/main and {BRANCH}\n")
    assert api_requests(forge) == []
    assert not any(q.path.endswith("git-receive-pack") for q in forge.requests)


def test_fill_counts_from_the_base_given(forge, vorl, env, clone, tool):
    commit_all(env, clone, [FIRST])
    # dev is main and FIRST, on the double only: the clone has to fetch it.
    git(env, clone, "push", "-q", "origin", "HEAD:refs/heads/dev")
    git(env, clone, "update-ref", "-d", "refs/remotes/origin/dev")
    commit_file(env, clone, "second.txt", SECOND[0])
    r = vorl("pr", "create", "--fill", "--base", "dev", "--no-edit", "--push", cwd=clone)
    assert r.code == 0, r.err
    assert posted(forge) == [{"title": SECOND[0], "head": BRANCH, "base": "dev"}]


def test_unpushed_branch_names_the_fix(forge, vorl, env, clone):
    commit_all(env, clone, [FIRST])
    r = vorl("pr", "create", "--fill", "--no-edit", cwd=clone)
    assert (r.code, r.out) == (1, "")
    assert r.err == f"Error: branch {BRANCH} is not on origin: push it first, or add --push\n"
    assert api_requests(forge)[-1][:2] == ("POST", "/repos/team/tool/pulls")


def test_a_refused_push_sends_nothing(forge, vorl, env, clone, tool):
    commit_all(env, clone, [FIRST])
    tool.collaborators.discard("alice")
    r = vorl("pr", "create", "--fill", "--push", "--no-edit", cwd=clone)
    assert (r.code, r.out) == (1, "")
    assert "User permission denied for writing to team/tool." in r.err
    assert r.err.splitlines()[-1].startswith("Error: git push: exit status ")
    assert api_requests(forge) == []
    assert BRANCH not in tool.branches


def test_fill_opens_the_editor_pre_filled(forge, env, clone, editor):
    commit_all(env, clone, [FIRST])
    s = edit_on_terminal(env, ["pr", "create", "--fill", "--push"], clone, editor, ["keep"])
    assert (s.code, s.out) == (0, created(FIRST[0]))
    before = s.runs[0]["before"]
    assert before.startswith(f"title: {FIRST[0]}\nhead: {BRANCH}\nbase: \n")
    assert f"\n\n{FIRST[1]}\n" in before
    assert posted(forge) == [{"title": FIRST[0], "head": BRANCH, "body": FIRST[1], "milestone": 1}]
    assert [r[:2] for r in api_requests(forge)][:2] == [LABELS[:2], MILESTONES[:2]]
