"""Numbers typed on the command line go into request paths: each command checks them before
anything is sent, with one message naming what the number is, and sends a valid one as typed."""
import pytest

from command_helpers import sent

ISSUE = "/repos/team/tool/issues"

ISSUE_NUMBER, PULL_NUMBER = "issue number", "pull request number"
# (command line, what the number is, the bad word)
REFUSED = [
    (["issue", "show", ".."], ISSUE_NUMBER, ".."),
    (["issue", "1/../.."], ISSUE_NUMBER, "1/../.."),
    (["issue", "view", "-1"], ISSUE_NUMBER, "-1"),
    (["issue", "close", "..", "--no-edit"], ISSUE_NUMBER, ".."),
    (["issue", "reopen", "2", "2/.."], ISSUE_NUMBER, "2/.."),
    (["issue", "delete", "-y", "--", ".."], ISSUE_NUMBER, ".."),
    (["issue", "delete", "-y", "--", "1/../.."], ISSUE_NUMBER, "1/../.."),
    (["issue", "delete", "-y", "--", "-1x"], ISSUE_NUMBER, "-1x"),
    (["issue", "deadline", "x", "2026-12-31"], ISSUE_NUMBER, "x"),
    (["issue", "deadline", "1/../..", "--clear"], ISSUE_NUMBER, "1/../.."),
    (["issue", "pin", "2/.."], ISSUE_NUMBER, "2/.."),
    (["issue", "unpin", "2/.."], ISSUE_NUMBER, "2/.."),
    (["issue", "comment", "create", "1/../..", "--body", "x"], ISSUE_NUMBER, "1/../.."),
    (["issue", "comment", "edit", "1", "../x", "--body", "x"], "comment id", "../x"),
    (["issue", "comment", "edit", "1", "abc"], "comment id", "abc"),
    (["issue", "comment", "delete", "../x", "-y"], "comment id", "../x"),
    (["issue", "time", "delete", "1", "../../..", "-y"], "time id", "../../.."),
    (["issue", "time", "delete", "5", "abc"], "time id", "abc"),
    (["issue", "time", "delete", "x1", "2"], ISSUE_NUMBER, "x1"),
    (["issue", "time", "add", "1/..", "1h"], ISSUE_NUMBER, "1/.."),
    (["issue", "time", "list", "-1"], ISSUE_NUMBER, "-1"),
    (["issue", "reaction", "add", "../2", "+1"], ISSUE_NUMBER, "../2"),
    (["issue", "reaction", "list", "2?x"], ISSUE_NUMBER, "2?x"),
    (["issue", "stopwatch", "start", "1 "], ISSUE_NUMBER, "1 "),
    (["pr", "show", "../../.."], PULL_NUMBER, "../../.."),
    (["pr", "4?x=1"], PULL_NUMBER, "4?x=1"),
    (["pr", "edit", "4/..", "--title", "x"], PULL_NUMBER, "4/.."),
    (["pr", "close", "x", "--no-edit"], PULL_NUMBER, "x"),
    (["pr", "reopen", "x"], PULL_NUMBER, "x"),
    (["pr", "checkout", "x4"], PULL_NUMBER, "x4"),
    (["notification", "read", "1", "../2"], "notification id", "../2"),
    (["notification", "open", "1?x"], "notification id", "1?x"),
    (["pr", "review", "4/..", "--approve"], PULL_NUMBER, "4/.."),
    (["pr", "reviews", "-4"], PULL_NUMBER, "-4"),
    (["pr", "checks", "4 "], PULL_NUMBER, "4 "),
]


@pytest.mark.parametrize("args,what,bad", REFUSED, ids=[" ".join(row[0]) for row in REFUSED])
def test_a_bad_number_is_refused_before_anything_is_sent(forge, vorl, repo, args, what, bad):
    result = vorl(*args, cwd=repo)
    message = f'Error: invalid {what}: parsing "{bad}": invalid syntax\n'
    assert (result.code, result.out, result.err) == (1, "", message)
    assert sent(forge) == []


@pytest.mark.parametrize("args,paths", [
    (["issue", "show", "040"], [f"{ISSUE}/040"]),
    (["issue", "reaction", "list", "01"], [f"{ISSUE}/01/reactions"]),
    (["issue", "time", "delete", "001", "0301", "-y"], [f"{ISSUE}/001/times/0301"]),
], ids=["issue show", "issue reaction list", "issue time delete"])
def test_a_valid_number_is_sent_as_typed(forge, vorl, repo, args, paths):
    forge.state.add_issue("team/tool", "Forty", number=40)
    result = vorl(*args, cwd=repo)
    assert result.code == 0, result.err
    assert [r.api_path for r in forge.requests] == paths
