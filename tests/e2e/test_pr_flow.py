"""`pr checkout`, `pr diff` and `pr merge` against the forge double. git fetches the pull
request's ref from the double's smart HTTP, or, where a test shapes the history itself, from a
local bare repository that the remote's fetch URL names (its push URL stays the forge's, so the
repository is still team/tool)."""
import os

import pytest

from command_helpers import json_body, sent
from terminal import run_on_terminal
from forge.harness import git

FORGE_URL = "https://forge.example/team/tool.git"


class Served:
    """A bare repository standing for the forge's git side, with refs/pull/<n>/head."""

    def __init__(self, env, repo, tmp_path):
        self.env, self.repo = env, str(repo)
        self.bare = str(tmp_path / "served.git")
        git(env, str(tmp_path), "init", "-q", "--bare", self.bare)
        git(env, self.repo, "config", "remote.origin.url", self.bare)
        git(env, self.repo, "config", "remote.origin.pushurl", FORGE_URL)

    def commit(self, start, name):
        """A new commit on top of `start` (not on any local branch); its id."""
        git(self.env, self.repo, "checkout", "-q", "--detach", start)
        with open(os.path.join(self.repo, name), "w") as f:
            f.write(name + "\n")
        git(self.env, self.repo, "add", name)
        git(self.env, self.repo, "commit", "-q", "-m", "add " + name)
        sha = self.rev("HEAD")
        git(self.env, self.repo, "checkout", "-q", "main")
        return sha

    def publish(self, number, sha):
        git(self.env, self.repo, "push", "-q", self.bare, f"{sha}:refs/pull/{number}/head")

    def rev(self, ref):
        return git(self.env, self.repo, "rev-parse", ref).strip()


@pytest.fixture
def served(env, repo, tmp_path):
    git(env, str(repo), "branch", "-M", "main")
    return Served(env, repo, tmp_path)


SWITCHED_TO_4 = "Switched to branch retry-sync at pull request #4: Sync: retry on network errors\n"


def assert_follows_pull(env, repo, branch, number):
    """HEAD is `branch`, set to follow refs/pull/<number>/head of origin."""
    assert git(env, repo, "symbolic-ref", "--short", "HEAD").strip() == branch
    assert git(env, repo, "config", f"branch.{branch}.remote").strip() == "origin"
    assert git(env, repo, "config", f"branch.{branch}.merge").strip() == f"refs/pull/{number}/head"


class TestCheckout:
    def test_new_branch_tracks_the_pull_ref(self, forge, vorl, repo, served):
        head = served.commit("main", "retry.txt")
        served.publish(4, head)
        r = vorl("pr", "checkout", "4", cwd=repo)
        assert (r.code, r.out, r.err) == (0, SWITCHED_TO_4, "")
        assert served.rev("HEAD") == head
        assert_follows_pull(served.env, served.repo, "retry-sync", 4)
        assert sent(forge) == [("GET", "/repos/team/tool/pulls/4", b"")]

    def test_fetches_the_pull_ref_through_the_proxy(self, forge, env, vorl, repo):
        r = vorl("pr", "checkout", "4", cwd=repo)
        assert (r.code, r.out, r.err) == (0, SWITCHED_TO_4, "")
        assert [(q.method, q.api_path) for q in forge.requests if q.api_path] == [
            ("GET", "/repos/team/tool/pulls/4")]
        assert "/team/tool.git/git-upload-pack" in {q.path for q in forge.requests}
        served = git(env, repo, "ls-remote", "origin", "refs/pull/4/head").split("\t")[0]
        assert git(env, repo, "rev-parse", "HEAD").strip() == served
        assert_follows_pull(env, repo, "retry-sync", 4)
        assert (repo / "retry-sync.txt").read_text() == "new\n"
        assert git(env, repo, "config", "remote.origin.url").strip() == FORGE_URL

    @pytest.mark.parametrize("force", [False, True])
    def test_existing_branch_fast_forwards(self, vorl, repo, served, force):
        first = served.commit("main", "one.txt")
        git(served.env, served.repo, "branch", "local", first)
        second = served.commit(first, "two.txt")
        served.publish(4, second)
        r = vorl("pr", "checkout", "4", "--branch", "local", *(["--force"] if force else []), cwd=repo)
        assert r.code == 0, r.err
        assert served.rev("refs/heads/local") == second
        assert served.rev("HEAD") == second

    def test_diverged_branch_needs_force(self, vorl, repo, served):
        mine = served.commit("main", "mine.txt")
        git(served.env, served.repo, "branch", "retry-sync", mine)
        theirs = served.commit("main", "theirs.txt")
        served.publish(4, theirs)
        r = vorl("pr", "checkout", "4", cwd=repo)
        assert (r.code, r.out) == (1, "")
        assert r.err == 'Error: branch "retry-sync" has diverged from pull request #4; use --force to reset it\n'
        assert served.rev("refs/heads/retry-sync") == mine
        assert git(served.env, served.repo, "symbolic-ref", "--short", "HEAD").strip() == "main"
        r = vorl("pr", "checkout", "4", "--force", cwd=repo)
        assert r.code == 0, r.err
        assert served.rev("refs/heads/retry-sync") == theirs

    def test_local_changes_that_the_switch_would_overwrite_are_refused_by_git(self, vorl, repo, served):
        served.publish(4, served.commit("main", "clash.txt"))
        with open(os.path.join(served.repo, "clash.txt"), "w") as f:
            f.write("untracked work\n")
        r = vorl("pr", "checkout", "4", cwd=repo)
        assert r.code == 1
        assert r.err.startswith("Error: git switch") and "clash.txt" in r.err
        assert open(os.path.join(served.repo, "clash.txt")).read() == "untracked work\n"

    def test_a_bad_branch_name_is_refused_after_the_read(self, forge, vorl, repo, served):
        r = vorl("pr", "checkout", "4", "--branch", "-x", cwd=repo)
        assert (r.code, r.out, r.err) == (1, "", "Error: invalid branch name: \"-x\"\n")
        assert [m for m, *_ in sent(forge)] == ["GET"]


DIFF = ("diff --git a/src/sync.c b/src/sync.c\nindex 1..2 100644\n--- a/src/sync.c\n+++ b/src/sync.c\n"
        "@@ -1,2 +1,2 @@\n keep\n-old\n+new\n"
        "diff --git a/docs/new file.md b/docs/new file.md\nnew file mode 100644\n--- /dev/null\n"
        "+++ b/docs/new file.md\n@@ -0,0 +1 @@\n+text\n")


class TestDiff:
    @pytest.fixture(autouse=True)
    def diff(self, tool):
        tool.issue(4).pull.diff = DIFF

    @pytest.mark.parametrize("args, out, path", [
        ([], DIFF, "/repos/team/tool/pulls/4.diff"),
        (["--name-only"], "src/sync.c\ndocs/new file.md\n", "/repos/team/tool/pulls/4.diff"),
    ])
    def test_plain(self, forge, vorl, repo, args, out, path):
        r = vorl("pr", "diff", "4", *args, cwd=repo)
        assert (r.code, r.out, r.err) == (0, out, "")
        assert sent(forge) == [("GET", path, b"")]

    def test_patch_is_passed_on_byte_for_byte(self, forge, vorl, repo):
        r = vorl("pr", "diff", "4", "--patch", cwd=repo)
        assert r.code == 0
        assert r.stdout.startswith(b"From 0000") and r.stdout.endswith(DIFF.encode())
        assert sent(forge) == [("GET", "/repos/team/tool/pulls/4.patch", b"")]

    @pytest.mark.parametrize("color, coloured", [("auto", True), ("never", False)])
    def test_terminal_goes_through_the_pager(self, forge, env, repo, tmp_path, color, coloured):
        record = tmp_path / "pager.txt"
        pager = tmp_path / "pager.sh"
        pager.write_text(f'#!/bin/sh\nprintf "%s\\n" "$@" > {record}\ncat >> {record}\n')
        pager.chmod(0o755)
        code, shown, err = run_on_terminal(env, ["--color", color, "pr", "diff", "4"], repo,
                                           extra_env={"VORL_PAGER": f"{pager} -R  --quit", "PAGER": "false"})
        assert (code, shown, err) == (0, "", "")
        args, _, text = record.read_text().partition("--quit\n")
        assert args == "-R\n"
        if coloured:
            assert "\x1b[32m+new\x1b[0m\n" in text and "\x1b[31m-old\x1b[0m\n" in text
            assert "\x1b[36m@@ -1,2 +1,2 @@\x1b[0m\n" in text
            assert "\x1b[1m+++ b/src/sync.c\x1b[0m\n" in text and " keep\n" in text
        else:
            assert text == DIFF


class TestMerge:
    @pytest.mark.parametrize("number, make, error", [
        ("5", None, "pull request #5 is already merged"),
        ("7", dict(state="closed"), "pull request #7 is closed"),
        ("7", dict(mergeable=False), "pull request #7 has conflicts"),
    ])
    def test_refusals_send_nothing(self, forge, vorl, repo, number, make, error):
        if make:
            forge.store().add_pull("team/tool", "Other", "other", base="main", **make)
        r = vorl("pr", "merge", number, "--yes", cwd=repo)
        assert (r.code, r.out, r.err) == (1, "", f"Error: {error}\n")
        assert [m for m, *_ in sent(forge)] == ["GET"]

    def test_server_refusal_is_its_message(self, forge, tool, vorl, repo):
        tool.merge_styles = {"merge"}
        r = vorl("pr", "merge", "4", "--yes", "--style", "squash", cwd=repo)
        assert r.code == 1
        assert r.err == ("Error: 405 Method Not Allowed: "
                         "squash is not allowed an allowed merge style for this repository\n")

    @pytest.mark.parametrize("flags, body, tail", [
        ([], dict(Do="merge"), ""),
        (["--style", "squash", "--title", "T", "--message", ""],
         dict(Do="squash", MergeTitleField="T", MergeMessageField=""), ""),
        (["--delete-branch", "-s", "rebase"], dict(Do="rebase", delete_branch_after_merge=True),
         "; deleted branch retry-sync"),
    ])
    def test_with_yes(self, forge, tool, vorl, repo, flags, body, tail):
        r = vorl("pr", "merge", "4", "--yes", *flags, cwd=repo)
        assert (r.code, r.err) == (0, "")
        assert r.out == f"Merged pull request #4: Sync: retry on network errors{tail}\n"
        assert sent(forge) == [("GET", "/repos/team/tool/pulls/4", b""),
                               ("POST", "/repos/team/tool/pulls/4/merge", json_body(**body))]
        assert tool.issue(4).pull.merged

    @pytest.mark.parametrize("answer, merged", [("y\n", True), ("\n", False)])
    def test_confirmation_on_a_terminal(self, forge, tool, env, repo, answer, merged):
        code, out, err = run_on_terminal(env, ["pr", "merge", "4", "--style", "squash"], repo,
                                         typed=answer, echo=False)
        question = "Merge pull request #4 (Sync: retry on network errors) into main with squash? [y/N] "
        assert (code, err) == (0, question + ("" if merged else "Aborted.\n"))
        assert out == ("Merged pull request #4: Sync: retry on network errors\n" if merged else "")
        assert tool.issue(4).pull.merged is merged
        assert [m for m, *_ in sent(forge)] == (["GET", "POST"] if merged else ["GET"])

    def test_without_a_terminal_yes_is_required(self, forge, vorl, repo):
        r = vorl("pr", "merge", "4", cwd=repo, input="y\n")
        assert (r.code, r.err) == (1, "Error: --yes is required when standard input is not a terminal\n")
        assert sent(forge) == []
