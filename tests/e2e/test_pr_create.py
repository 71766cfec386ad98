"""`vorl pr create`: from the current branch, by flags and piped input or through the pull-request
template in the editor."""
import json
import os
import subprocess

import pytest

from command_helpers import ALICE_TOKEN, sent, token_repo
from command_helpers import ASSIGNEES, LABELS, MILESTONES
from editor_session import edit_on_terminal

HEAD_REQUIRED = "Error: --head is required (could not detect current branch)\n"
TITLE_REQUIRED = "Error: --title is required with --no-edit or piped input\n"


def git(path, env, *args):
    subprocess.run(["git", *args], cwd=path, env=env, check=True, capture_output=True)


@pytest.fixture
def branch_repo(git_repo, env):
    path = token_repo(git_repo, env)
    git(path, env, "checkout", "-q", "-b", "feature/x")
    return path


@pytest.fixture
def empty_repo(tmp_path, env):
    """A repository without any commit, so git cannot name its branch."""
    path = tmp_path / "empty"
    path.mkdir()
    git(path, env, "init", "-q")
    git(path, env, "remote", "add", "origin", "https://forge.example/team/tool.git")
    git(path, env, "config", "vorl.token", ALICE_TOKEN)
    return path


def posted(forge):
    return [json.loads(r.body) for r in forge.requests_for(method="POST")]


@pytest.mark.parametrize("args,stdin,body,line", [
    (["--title", "Add login", "--no-edit"], None, {"title": "Add login", "head": "feature/x"},
     "Created PR #7 Add login (main \u2190 feature/x) on origin\n"),
    (["--title", "T", "--head", "retry", "--base", "dev", "--label", "bug", "--milestone", "Backlog"],
     " Piped description \n", {"title": "T", "head": "retry", "base": "dev", "body": "Piped description",
                               "labels": [1], "milestone": 2},
     "Created PR #7 [bug] T (dev \u2190 retry) on origin\n"),
])
def test_create_from_flags(forge, vorl, branch_repo, env, args, stdin, body, line):
    result = vorl("pr", "create", *args, cwd=branch_repo, input=stdin)
    assert (result.code, result.out, result.err) == (0, line, "")
    assert sent(forge)[:2] == [LABELS, MILESTONES] and posted(forge) == [body]
    assert forge.requests[-1].api_path == "/repos/team/tool/pulls"


def test_create_on_a_detached_head_sends_head(forge, vorl, git_repo, env):
    path = token_repo(git_repo, env)
    git(path, env, "checkout", "-q", "--detach")
    result = vorl("--json", "pr", "create", "--title", "T", "--no-edit", cwd=path)
    assert result.code == 0, result.err
    assert json.loads(result.out)["head"]["ref"] == "HEAD"
    assert posted(forge) == [{"title": "T", "head": "HEAD"}]


@pytest.mark.parametrize("args,err", [
    (["--title", "T", "--no-edit"], HEAD_REQUIRED),
    (["--no-edit"], TITLE_REQUIRED),
])
def test_create_without_commits_needs_a_head(forge, vorl, empty_repo, args, err):
    result = vorl("pr", "create", *args, cwd=empty_repo)
    assert (result.code, result.out, result.err) == (1, "", err)
    assert forge.requests == []


def test_template_without_commits_has_no_head_and_aborts(forge, empty_repo, env, editor):
    s = edit_on_terminal(env, ["pr", "create"], empty_repo, editor, [[("title: ", "title: T")]])
    assert (s.code, s.out, s.err) == (0, "", "Aborting.\n")
    assert s.runs[0]["before"].startswith("title: \nhead: \nbase: \n")
    assert posted(forge) == []


def test_template_from_the_current_branch(forge, branch_repo, env, editor):
    s = edit_on_terminal(env, ["pr", "create"], branch_repo, editor,
                        [[("title: ", "title: Add login"), ("assignees: ", "assignees: nobody"),
                          ("labels: ", "labels: bgu")]])
    before = s.runs[0]["before"]
    assert before.startswith("title: \nhead: feature/x\nbase: \nlabels: \nmilestone: v1.0\nassignees: \n\n# "
                             + "\u2500" * 80 + "\n")
    assert "# Available labels: bug, docs, enhancement, Good First Issue\n" in before
    assert os.path.basename(s.runs[0]["argv"][-1]).startswith("vorl-pr-")
    assert (s.code, s.out) == (0, "Created PR #7 [bug] Add login (main \u2190 feature/x) on origin\n")
    assert s.err == 'Corrections applied:\n  labels: using "bug" for "bgu"\n'
    assert sent(forge)[:3] == [LABELS, MILESTONES, ASSIGNEES]
    assert posted(forge) == [{"title": "Add login", "head": "feature/x", "labels": [1], "milestone": 1}]
    assert os.listdir(env["TMPDIR"]) == []


def test_template_base_is_sent_when_written(forge, branch_repo, env, editor):
    s = edit_on_terminal(env, ["pr", "create", "--title", "T", "--milestone", ""], branch_repo, editor,
                        [[("base: ", "base: dev"), ("milestone: v1.0", "milestone: ")]])
    assert s.code == 0, s.err
    assert posted(forge) == [{"title": "T", "head": "feature/x", "base": "dev"}]
