"""`vorl issue comment create/list/edit/delete` and `vorl issue close`."""
import os

import pytest

from command_helpers import json_body, sent, shell_editor
from terminal import run_on_terminal

ISSUE_1 = "Crash when config file is empty"


def comments_of(forge, number):
    return [(c.id, c.body) for c in forge.store().repo("team/tool").issue(number).comments]


def state_of(forge, number):
    return forge.store().repo("team/tool").issue(number).state


# ---- create ---------------------------------------------------------------------------------

class TestCreate:
    @pytest.mark.parametrize("args,piped,number,text", [
        (["--body", "hi there"], None, "1", "hi there"),
        ([], "  piped text\n\n", "1", "piped text"),
        (["--body", "flag wins"], "ignored", "1", "flag wins"),
        (["--body", "leading zeros"], None, "007", "leading zeros"),
    ])
    def test_posts_the_body_and_names_the_new_comment(self, forge, vorl, repo, args, piped, number,
                                                      text):
        forge.store().add_issue("team/tool", "Seventh", number=7)
        result = vorl("issue", "comment", "create", number, *args, cwd=repo, input=piped)
        issue = int(number)
        new_id = comments_of(forge, issue)[-1][0]
        assert (result.code, result.err) == (0, "")
        assert result.out == f"Comment added (id {new_id}) on issue #{number}\n"
        assert comments_of(forge, issue)[-1] == (new_id, text)
        assert sent(forge) == [("POST", f"/repos/team/tool/issues/{number}/comments", json_body(body=text))]

    def test_empty_piped_body_is_refused_before_sending(self, forge, vorl, repo):
        result = vorl("issue", "comment", "create", "1", cwd=repo, input=" \n")
        assert (result.code, result.out, result.err) == (1, "", "Error: comment body is required\n")
        assert sent(forge) == []

    def test_no_edit_on_a_terminal_is_refused_before_sending(self, forge, env, repo):
        code, shown, err = run_on_terminal(env, ["issue", "comment", "create", "1", "--no-edit"], repo)
        assert (code, shown, err) == (1, "", "Error: comment body is required\n")
        assert sent(forge) == []

    def test_editor_on_a_terminal_types_the_body(self, forge, env, repo, tmp_path):
        script = f'basename "$1" > {tmp_path}/name\nprintf "\\n typed here \\n" > "$1"\n'
        code, shown, err = run_on_terminal(env, ["issue", "comment", "create", "1"], repo,
                                           extra_env=shell_editor(tmp_path, script))
        assert (code, err) == (0, "")
        name = (tmp_path / "name").read_text().strip()
        assert name.startswith("vorl-comment-") and name.endswith(".md")
        assert os.listdir(env["TMPDIR"]) == []
        assert comments_of(forge, 1)[-1][1] == "typed here"
        assert shown == f"Comment added (id {comments_of(forge, 1)[-1][0]}) on issue #1\n"


# ---- list -----------------------------------------------------------------------------------

class TestList:
    def test_rows_of_id_author_time_and_body(self, forge, vorl, repo):
        result = vorl("--color", "never", "issue", "comment", "list", "1", cwd=repo)
        assert (result.code, result.err) == (0, "")
        assert result.out == ("201  bob    2024-03-02 09:00  I can reproduce this on main.\n"
                              "202  alice  2024-03-05 18:40  Thanks, looking into it.\n")
        assert sent(forge) == [("GET", "/repos/team/tool/issues/1/comments", b"")]

    def test_bodies_are_cut_after_60_bytes(self, forge, vorl, repo):
        issue = forge.store().repo("team/tool").issue(6)
        for cid, text in [(901, "a" * 61), (902, "b" * 60), (903, "\u00e9" * 31)]:
            forge.store().add_comment(issue, text, user="alice", id=cid)
        result = vorl("--color", "never", "issue", "comment", "list", "6", cwd=repo)
        assert result.code == 0, result.err
        bodies = [line.split("  ")[-1] for line in result.out.splitlines()]
        assert bodies == ["a" * 60 + "\u2026", "b" * 60, "\u00e9" * 30 + "\u2026"]

    def test_no_comments_is_a_notice(self, forge, vorl, repo):
        result = vorl("issue", "comment", "list", "2", cwd=repo)
        assert (result.code, result.out, result.err) == (0, "", "No comments on issue #2.\n")


# ---- edit -----------------------------------------------------------------------------------

GET_201 = ("GET", "/repos/team/tool/issues/comments/201", b"")


def patch_201(text):
    return ("PATCH", "/repos/team/tool/issues/comments/201", json_body(body=text))


class TestEdit:
    @pytest.mark.parametrize("args,piped,text", [
        (["--body", "new words"], None, "new words"),
        (["--body", "flag wins", "--no-edit"], "ignored", "flag wins"),
        ([], "  piped words \n", "piped words"),
        (["--no-edit"], "piped too", "piped too"),
    ])
    def test_reads_the_comment_then_patches_it(self, forge, vorl, repo, args, piped, text):
        result = vorl("issue", "comment", "edit", "1", "201", *args, cwd=repo, input=piped)
        assert (result.code, result.out, result.err) == (0, "Updated comment #201 on issue #1\n", "")
        assert comments_of(forge, 1)[0] == (201, text)
        assert sent(forge) == [GET_201, patch_201(text)]

    def test_empty_piped_body_is_sent_as_it_is(self, forge, vorl, repo):
        result = vorl("issue", "comment", "edit", "1", "201", cwd=repo, input="")
        # the double, like the server, refuses an empty body; the point is that it was sent
        assert result.code == 1 and result.err.startswith("Error: ")
        assert sent(forge) == [GET_201, patch_201("")]

    @pytest.mark.parametrize("new,text", [("\n  edited on screen \n", "edited on screen"),
                                          ("", "")])
    def test_editor_starts_from_the_current_body(self, forge, env, repo, tmp_path, new, text):
        script = (f'cp "$1" {tmp_path}/seen\nbasename "$1" > {tmp_path}/name\n'
                  f'printf "%s" "{new}" > "$1"\n')
        code, shown, err = run_on_terminal(env, ["issue", "comment", "edit", "1", "201"], repo,
                                           extra_env=shell_editor(tmp_path, script))
        assert (tmp_path / "seen").read_text() == "I can reproduce this on main."
        name = (tmp_path / "name").read_text().strip()
        assert name.startswith("vorl-comment-edit-") and name.endswith(".md")
        assert os.listdir(env["TMPDIR"]) == []
        assert sent(forge) == [GET_201, patch_201(text)]
        if text:
            assert (code, shown, err) == (0, "Updated comment #201 on issue #1\n", "")
        else:
            assert code == 1 and err.startswith("Error: ")

    def test_no_edit_on_a_terminal_without_body_is_refused_after_reading(self, forge, env, repo):
        code, shown, err = run_on_terminal(env, ["issue", "comment", "edit", "1", "201", "--no-edit"], repo)
        assert (code, shown, err) == (1, "", "Error: comment body is required\n")
        assert sent(forge) == [GET_201]

    def test_a_failing_editor_sends_nothing_and_leaves_no_file(self, forge, env, repo, tmp_path):
        code, shown, err = run_on_terminal(env, ["issue", "comment", "edit", "1", "201"], repo,
                                           extra_env=shell_editor(tmp_path, "exit 3\n"))
        assert (code, shown, err) == (1, "", "Error: editor: exit status 3\n")
        assert sent(forge) == [GET_201]
        assert os.listdir(env["TMPDIR"]) == []

    @pytest.mark.parametrize("args,requests", [
        (["comment", "edit", "1", "201"], [GET_201]),
        (["comment", "create", "1"], []),
        (["close", "1"], []),
    ])
    def test_no_temporary_file_no_editor(self, forge, env, repo, tmp_path, args, requests):
        code, shown, err = run_on_terminal(env, ["issue", *args], repo,
                                           extra_env=dict(shell_editor(tmp_path, "exit 0\n"),
                                                          TMPDIR=str(tmp_path / "missing")))
        assert (code, shown) == (1, "")
        assert err.startswith("Error: creating temp file: ")
        assert sent(forge) == requests

    def test_missing_comment_fails_on_the_read_even_with_body(self, forge, vorl, repo):
        result = vorl("issue", "comment", "edit", "1", "999", "--body", "x", cwd=repo)
        assert result.code == 1 and result.err.startswith("Error: 404 Not Found: ")
        assert sent(forge) == [("GET", "/repos/team/tool/issues/comments/999", b"")]


# ---- delete ---------------------------------------------------------------------------------

class TestDelete:
    def test_the_question_shows_the_id_parsed(self, forge, vorl, repo):
        result = vorl("issue", "comment", "delete", "007", cwd=repo, input="n\n")
        assert (result.code, result.err) == (0, "Delete comment 7? [y/N] Aborted.\n")

    def test_a_missing_comment_fails(self, forge, vorl, repo):
        result = vorl("issue", "comment", "delete", "-y", "999", cwd=repo)
        assert result.code == 1 and result.err.startswith("Error: 404 Not Found: ")


# ---- close ----------------------------------------------------------------------------------

CLOSE_1 = ("PATCH", "/repos/team/tool/issues/1", json_body(state="closed"))


class TestClose:
    @pytest.mark.parametrize("args,piped,comment", [
        (["-b", "done"], None, "done"),
        (["--body", "done", "--no-edit"], None, "done"),
        ([], "  fixed in main \n", "fixed in main"),
        (["--no-edit"], "", None),
        ([], "", None),
    ])
    def test_comment_first_then_state(self, forge, vorl, repo, args, piped, comment):
        result = vorl("issue", "close", "1", *args, cwd=repo, input=piped)
        assert (result.code, result.out, result.err) == (0, f"Closed issue #1: {ISSUE_1}\n", "")
        posted = [("POST", "/repos/team/tool/issues/1/comments", json_body(body=comment))] if comment else []
        assert sent(forge) == posted + [CLOSE_1]
        assert state_of(forge, 1) == "closed"
        assert comments_of(forge, 1)[-1][1] == (comment or "Thanks, looking into it.")

    def test_no_edit_on_a_terminal_closes_without_comment(self, forge, env, repo):
        code, shown, err = run_on_terminal(env, ["issue", "close", "1", "--no-edit"], repo)
        assert (code, shown, err) == (0, f"Closed issue #1: {ISSUE_1}\n", "")
        assert sent(forge) == [CLOSE_1]

    def test_editor_on_a_terminal_writes_the_closing_comment(self, forge, env, repo, tmp_path):
        script = f'basename "$1" > {tmp_path}/name\necho "closing note" > "$1"\n'
        code, shown, err = run_on_terminal(env, ["issue", "close", "1"], repo,
                                           extra_env=shell_editor(tmp_path, script))
        assert (code, shown, err) == (0, f"Closed issue #1: {ISSUE_1}\n", "")
        assert (tmp_path / "name").read_text().startswith("vorl-close-")
        assert sent(forge)[0] == ("POST", "/repos/team/tool/issues/1/comments",
                                  json_body(body="closing note"))
        assert os.listdir(env["TMPDIR"]) == []

    def test_a_failed_comment_leaves_the_issue_open(self, forge, vorl, repo):
        forge.fault("error", method="POST", path="/repos/team/tool/issues/1/comments", status=500,
                    message="comment store down")
        result = vorl("issue", "close", "1", "-b", "done", cwd=repo)
        assert result.code == 1 and "comment store down" in result.err
        assert [m for m, _, _ in sent(forge)] == ["POST"]
        assert state_of(forge, 1) == "open"
