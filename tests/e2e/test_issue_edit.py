"""`vorl issue edit`: changes named by flags, or the issue edited in its template. Label changes
go to the issue's labels endpoint; the other members travel in one PATCH, sent first."""
import json
import os

import pytest

from command_helpers import ASSIGNEES, LABELS, MILESTONES
from editor_session import edit_on_terminal


def changes(forge):
    """(method, path, decoded body) of every request that changes something."""
    return [(r.method, r.api_path, json.loads(r.body)) for r in forge.requests if r.method != "GET"]


def gets(forge):
    return [(r.method, r.api_path + (f"?{r.raw_query}" if r.raw_query else ""), r.body)
            for r in forge.requests if r.method == "GET"]


ISSUE2 = "/repos/team/tool/issues/2"


# ---- flags ----------------------------------------------------------------------------------

@pytest.mark.parametrize("args,out,want,reads", [
    (["--state", "closed"], "Updated issue #2: Add a --verbose flag [closed]\n",
     [("PATCH", ISSUE2, {"state": "closed"})], []),
    (["--assignees", "bob, alice"], "Updated issue #2: Add a --verbose flag [open]\n",
     [("PATCH", ISSUE2, {"assignees": ["bob", "alice"]})], []),
    (["--label", "docs,BUG"], "Updated issue #2: Add a --verbose flag [open]\n",
     [("PUT", ISSUE2 + "/labels", {"labels": [3, 1]})], [LABELS, ("GET", ISSUE2, b"")]),
    (["--label", ""], "Updated issue #2: Add a --verbose flag [open]\n",
     [("PUT", ISSUE2 + "/labels", {"labels": None})], [LABELS, ("GET", ISSUE2, b"")]),
    (["--title", "", "--body", "", "--milestone", "", "--label", "bug"], None,
     [("PATCH", ISSUE2, {"title": "", "body": "", "milestone": 0})], [LABELS, MILESTONES]),
    (["--title", "Verbose", "--milestone", "v1.0", "--label", "bug"],
     "Updated issue #2: Verbose [open]\n",
     [("PATCH", ISSUE2, {"title": "Verbose", "milestone": 1}), ("PUT", ISSUE2 + "/labels", {"labels": [1]})],
     [LABELS, MILESTONES]),
    (["--deadline", "none"], "Cleared deadline for issue #2\n",
     [("POST", ISSUE2 + "/deadline", {"due_date": None})], []),
    (["--deadline", ""], "Cleared deadline for issue #2\n",
     [("POST", ISSUE2 + "/deadline", {"due_date": None})], []),
    (["--title", "Verbose", "--deadline", "2026-12-31"],
     "Updated issue #2: Verbose [open]\nSet deadline for issue #2 to 2026-12-31\n",
     [("PATCH", ISSUE2, {"title": "Verbose"}),
      ("POST", ISSUE2 + "/deadline", {"due_date": "2026-12-31T00:00:00Z"})], []),
])
def test_edit_with_flags_sends_exactly_the_named_changes(forge, vorl, repo, args, out, want, reads):
    result = vorl("issue", "edit", "2", *args, cwd=repo)
    if out is None:  # the server refuses an empty title: what was sent is the point
        assert (result.code, result.out, result.err) == (1, "", "Error: 422 Unprocessable Entity: [Title]: Required\n")
    else:
        assert (result.code, result.out, result.err) == (0, out, "")
    assert changes(forge)[:len(want)] == want
    assert gets(forge) == reads


def test_edit_keeps_the_number_as_typed_and_prints_it_parsed(forge, vorl, repo):
    result = vorl("--json", "issue", "edit", "002", "--state", "closed", "--deadline", "none", cwd=repo)
    assert (result.code, result.err) == (0, "")
    assert result.out == "Updated issue #2: Add a --verbose flag [closed]\nCleared deadline for issue #2\n"
    assert [(m, p) for m, p, _ in changes(forge)] == [("PATCH", "/repos/team/tool/issues/002"),
                                                      ("POST", "/repos/team/tool/issues/002/deadline")]


@pytest.mark.parametrize("args,message", [
    (["2"], "no changes specified"),
    (["2", "--title", "T", "--deadline", "31.12.2026"], "invalid deadline format (use ISO 8601): "),
    (["two", "--title", "T"], "invalid issue number: "),
    (["2", "--label", "nope"], 'unknown label "nope" (available: bug, docs, enhancement, Good First Issue)'),
    (["2", "--label", "bu"], 'unknown label "bu" (did you mean: bug)'),
    (["2", "--milestone", "v1"], 'unknown milestone "v1" (did you mean: v1.0)'),
    (["99", "--deadline", "2026-12-31"], "setting deadline: "),
])
def test_edit_refusals_send_no_change(forge, vorl, repo, args, message):
    result = vorl("issue", "edit", *args, cwd=repo)
    assert (result.code, result.out) == (1, "")
    assert result.err.startswith("Error: " + message) and result.err.count("\n") == 1
    assert [r for r in changes(forge) if r[0] != "POST"] == []


# ---- the editor -------------------------------------------------------------------------------

ISSUE1 = "/repos/team/tool/issues/1"
READS1 = [("GET", ISSUE1, b""), LABELS, MILESTONES, ASSIGNEES]
UPDATED1 = "Updated issue #1: Crash when config file is empty [open]\n"


def test_editor_unchanged_issue_with_markdown_headings_makes_no_change(forge, repo, env, editor):
    s = edit_on_terminal(env, ["issue", "edit", "1"], repo, editor, ["keep"])
    assert (s.code, s.out, s.err) == (0, "No changes made.\n", "")
    before = s.runs[0]["before"]
    assert before.startswith("title: Crash when config file is empty\nlabels: bug\nmilestone: \n"
                             "assignees: bob\n\n\\## Steps\n\n1. Create")
    assert os.path.basename(s.runs[0]["argv"][-1]).startswith("vorl-issue-edit-")
    assert gets(forge) == READS1 and changes(forge) == []
    assert os.listdir(env["TMPDIR"]) == []


@pytest.mark.parametrize("edit,want,reread", [
    ([("labels: bug", "labels: docs, bug")], [("PUT", ISSUE1 + "/labels", {"labels": [3, 1]})], True),
    ([("labels: bug", "labels: ")], [("PUT", ISSUE1 + "/labels", {"labels": None})], True),
    ([("assignees: bob", "assignees: ")], [("PATCH", ISSUE1, {"assignees": []})], False),
    ([("assignees: bob", "assignees: alice, bob")], [("PATCH", ISSUE1, {"assignees": ["alice", "bob"]})], False),
    ([("title: Crash", "title: Panic"), ("labels: bug", "labels: bug, enhancment"), ("milestone: ", "milestone: Backlog"),
      ("## Steps", "## How")],
     [("PATCH", ISSUE1, {"title": "Panic when config file is empty", "milestone": 2,
                         "body": "## How" + "\n\n1. Create an **empty** `config.toml`\n2. Run `tool sync`\n\n"
                                 "> panic: unexpected end of input\n\n- [ ] add a test\n- [x] reproduce"}),
      ("PUT", ISSUE1 + "/labels", {"labels": [1, 2]})], False),
])
def test_editor_sends_only_what_changed(forge, repo, env, editor, edit, want, reread):
    s = edit_on_terminal(env, ["issue", "edit", "1"], repo, editor, [edit])
    assert s.code == 0, s.err
    title = "Panic" if want[0][2].get("title") else "Crash"
    assert s.out == UPDATED1.replace("Crash", title)
    assert changes(forge) == want
    assert gets(forge) == READS1 + ([("GET", ISSUE1, b"")] if reread else [])


def test_editor_emptied_title_aborts(forge, repo, env, editor):
    s = edit_on_terminal(env, ["issue", "edit", "1"], repo, editor,
                        [[("title: Crash when config file is empty", "title: ")]])
    assert (s.code, s.out, s.err) == (0, "", "Aborting.\n")
    assert changes(forge) == []


def test_without_revalidation_an_edit_needs_flags(forge, repo, env, editor):
    s = edit_on_terminal(env, ["issue", "edit", "1"], repo, editor, ["keep"], extra_env={"VORL_NO_REEDIT": "1"})
    assert (s.code, s.err) == (1, "Error: no changes specified\n")
    assert s.runs == [] and forge.requests == []
