"""`vorl pr edit` and `vorl pr close`."""
import pytest

from command_helpers import LABELS, MILESTONES, json_body, sent
from terminal import run_on_terminal

TITLE_4 = "Sync: retry on network errors"


def patch_4(**members):
    return ("PATCH", "/repos/team/tool/pulls/4", json_body(**members))


class TestEdit:
    @pytest.mark.parametrize("flags,lookups,changes,line", [
        (["--title", "Retry sync", "--body", ""], [], {"title": "Retry sync", "body": ""},
         f"Updated PR #4: Retry sync [open]"),
        (["--state", "closed"], [], {"state": "closed"}, f"Updated PR #4: {TITLE_4} [closed]"),
        (["--state", "merged"], [], {"state": "merged"}, f"Updated PR #4: {TITLE_4} [open]"),
        (["--label", "docs,BUG", "--label", "enhancement"], [LABELS], {"labels": [3, 1, 2]},
         f"Updated PR #4: {TITLE_4} [open]"),
        (["--label", ""], [LABELS], {"labels": None}, f"Updated PR #4: {TITLE_4} [open]"),
        (["--milestone", "backlog"], [MILESTONES], {"milestone": 2}, f"Updated PR #4: {TITLE_4} [open]"),
        (["--milestone", ""], [], {"milestone": 0}, f"Updated PR #4: {TITLE_4} [open]"),
    ])
    def test_sends_only_the_given_flags(self, forge, vorl, repo, flags, lookups, changes, line):
        result = vorl("pr", "edit", "4", *flags, cwd=repo)
        assert (result.code, result.out, result.err) == (0, line + "\n", "")
        assert sent(forge) == lookups + [patch_4(**changes)]

    def test_labels_and_milestone_change_on_the_server(self, forge, vorl, repo, tool):
        result = vorl("pr", "edit", "4", "--label", "docs", "--milestone", "Backlog", cwd=repo)
        assert result.code == 0, result.err
        pull = tool.issue(4)
        assert ([tool.labels[x].name for x in pull.labels], pull.milestone) == (["docs"], 2)

    def test_an_empty_title_is_sent_and_the_server_decides(self, forge, vorl, repo):
        result = vorl("pr", "edit", "4", "--title", "", cwd=repo)
        assert result.code == 1 and result.err.startswith("Error: ")
        assert sent(forge) == [patch_4(title="")]

    def test_without_flags_nothing_is_sent(self, forge, vorl, repo):
        result = vorl("pr", "edit", "4", cwd=repo)
        assert (result.code, result.out, result.err) == (1, "", "Error: no changes specified\n")
        assert sent(forge) == []

    @pytest.mark.parametrize("flags,lookups,message", [
        (["--title", "x", "--label", "docs,nope"], [LABELS], 'unknown label "nope" (available: '),
        (["--label", "enh"], [LABELS], 'unknown label "enh" (did you mean: enhancement)'),
        (["--milestone", "Preview"], [MILESTONES], 'unknown milestone "Preview" (available: v1.0, Backlog)'),
        (["--milestone", "back"], [MILESTONES], 'unknown milestone "back" (did you mean: Backlog)'),
    ])
    def test_a_name_that_is_not_exact_changes_nothing(self, forge, vorl, repo, flags, lookups, message):
        result = vorl("--color", "never", "pr", "edit", "4", *flags, cwd=repo)
        assert (result.code, result.out) == (1, "")
        assert result.err.startswith("Error: " + message)
        assert sent(forge) == lookups

    def test_a_milestone_title_of_two_milestones_is_ambiguous(self, forge, vorl, repo):
        forge.store().add_milestone("team/tool", "backlog", id=8)
        result = vorl("--color", "never", "pr", "edit", "4", "--milestone", "BACKLOG", cwd=repo)
        assert (result.code, result.out) == (1, "")
        assert result.err == 'Error: ambiguous milestone "BACKLOG" (matches: v1.0, Backlog, backlog)\n'
        assert sent(forge) == [MILESTONES]



CLOSE_4 = patch_4(state="closed")


class TestClose:
    @pytest.mark.parametrize("args,piped,comment", [
        (["-b", "thanks"], None, "thanks"),
        ([], " merged by hand \n", "merged by hand"),
        (["--no-edit"], "", None),
    ])
    def test_comment_first_then_state(self, forge, vorl, repo, tool, args, piped, comment):
        result = vorl("pr", "close", "4", *args, cwd=repo, input=piped)
        assert (result.code, result.out, result.err) == (0, f"Closed PR #4: {TITLE_4}\n", "")
        posted = [("POST", "/repos/team/tool/issues/4/comments", json_body(body=comment))] if comment else []
        assert sent(forge) == posted + [CLOSE_4]
        assert tool.issue(4).state == "closed"

    def test_no_edit_on_a_terminal_closes_without_comment(self, forge, env, repo):
        code, shown, err = run_on_terminal(env, ["pr", "close", "4", "--no-edit"], repo)
        assert (code, shown, err) == (0, f"Closed PR #4: {TITLE_4}\n", "")
        assert sent(forge) == [CLOSE_4]

    def test_a_failed_comment_leaves_the_pull_request_open(self, forge, vorl, repo, tool):
        forge.fault("error", method="POST", path="/repos/team/tool/issues/4/comments", status=403,
                    message="issue is locked")
        result = vorl("pr", "close", "4", "-b", "thanks", cwd=repo)
        assert result.code == 1 and "issue is locked" in result.err
        assert [m for m, _, _ in sent(forge)] == ["POST"]
        assert tool.issue(4).state == "open"

