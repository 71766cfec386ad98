"""`vorl issue create`: from flags and piped input, and through the issue template in the editor."""
import json
import os
import subprocess

import pytest

from command_helpers import sent
from forge.harness import vorl_binary
from command_helpers import ASSIGNEES, LABELS, MILESTONES
from editor_session import edit_on_terminal


def posted(forge):
    return [json.loads(r.body) for r in forge.requests_for(method="POST")]


# ---- from flags and piped input ---------------------------------------------------------------

@pytest.mark.parametrize("args,stdin,body,line", [
    (["--title", "Login fails", "--no-edit"], None, {"title": "Login fails"},
     "Created issue #7 Login fails on origin\n"),
    (["--title", "Login fails"], "\n  Steps to reproduce  \n\n", {"title": "Login fails", "body": "Steps to reproduce"},
     "Created issue #7 Login fails on origin\n"),
    (["--title", "T", "--body", " given "], "piped text", {"title": "T", "body": " given "},
     "Created issue #7 T on origin\n"),
    (["--title", "T", "--label", "bug,DOCS", "--milestone", "backlog", "--assignees", "bob, alice"], "",
     {"title": "T", "labels": [1, 3], "milestone": 2, "assignees": ["bob", "alice"]},
     "Created issue #7 [bug, docs] T on origin\n"),
    (["--title", "T", "--label", "bug", "--label", "docs", "--no-edit"], None, {"title": "T", "labels": [1, 3]},
     "Created issue #7 [bug, docs] T on origin\n"),
])
def test_create_from_flags(forge, vorl, repo, env, args, stdin, body, line):
    result = vorl("issue", "create", *args, cwd=repo, input=stdin)
    assert (result.code, result.out, result.err) == (0, line, "")
    assert [r[:2] for r in sent(forge)] == [LABELS[:2], MILESTONES[:2], ("POST", "/repos/team/tool/issues")]
    assert posted(forge) == [body]
    assert os.listdir(env["TMPDIR"]) == []


def test_create_json_prints_the_servers_answer(forge, vorl, repo):
    result = vorl("--json", "issue", "create", "--title", "T", "--no-edit", cwd=repo)
    assert result.code == 0 and result.err == ""
    answer = json.loads(result.out)
    assert (answer["number"], answer["title"]) == (7, "T")
    assert result.out.startswith('{\n  "')


@pytest.mark.parametrize("args,stdin,message,requests", [
    (["--no-edit"], None, "--title is required with --no-edit or piped input", []),
    (["--body", "b"], "piped", "--title is required with --no-edit or piped input", []),
    (["--title", "T", "--label", "bu"], "", 'unknown label "bu" (did you mean: bug)', [LABELS, MILESTONES]),
    (["--title", "T", "--label", "nope"], "",
     'unknown label "nope" (available: bug, docs, enhancement, Good First Issue)', [LABELS, MILESTONES]),
    (["--title", "T", "--milestone", "v1"], "", 'unknown milestone "v1" (did you mean: v1.0)', [LABELS, MILESTONES]),
    (["--title", "T", "--milestone", "zzz"], "", 'unknown milestone "zzz" (available: v1.0, Backlog)',
     [LABELS, MILESTONES]),
])
def test_create_from_flags_refused(forge, vorl, repo, args, stdin, message, requests):
    result = vorl("issue", "create", *args, cwd=repo, input=stdin)
    assert (result.code, result.out, result.err) == (1, "", f"Error: {message}\n")
    assert sent(forge) == requests


def test_create_sends_an_empty_last_assignee_for_a_trailing_comma(forge, vorl, repo):
    result = vorl("issue", "create", "--title", "T", "--assignees", "bob,", "--no-edit", cwd=repo)
    assert result.code == 1 and "Assignee does not exist" in result.err
    assert posted(forge) == [{"title": "T", "assignees": ["bob", ""]}]


def test_create_reports_an_unreadable_standard_input(forge, vorl, repo, env, tmp_path):
    fd = os.open(tmp_path, os.O_RDONLY)  # a directory: every read(2) fails
    try:
        proc = subprocess.run([vorl_binary(), "issue", "create", "--title", "T"], cwd=repo, env=env, stdin=fd,
                              capture_output=True, timeout=60)
    finally:
        os.close(fd)
    assert (proc.returncode, proc.stdout, proc.stderr) == (1, b"", b"Error: reading stdin: Is a directory\n")
    assert forge.requests == []


# ---- through the template -----------------------------------------------------------------

def header(title="", labels="", milestone="v1.0"):
    return f"title: {title}\nlabels: {labels}\nmilestone: {milestone}\nassignees: \n\n# \u2500"


OFFERS = ("# Available labels: bug, docs, enhancement, Good First Issue\n"
          "# Available milestones: v1.0 (due 2026-03-31), Backlog\n")


def test_template_offers_the_repository_and_an_unchanged_save_aborts(forge, repo, env, editor):
    s = edit_on_terminal(env, ["issue", "create"], repo, editor, ["keep"])
    assert (s.code, s.out, s.err) == (0, "", "Aborting.\n")
    assert len(s.runs) == 1
    assert s.runs[0]["before"].startswith(header()) and OFFERS in s.runs[0]["before"]
    path = s.runs[0]["argv"][-1]
    assert os.path.dirname(path) == env["TMPDIR"]
    assert os.path.basename(path).startswith("vorl-issue-") and path.endswith(".md")
    assert sent(forge) == [LABELS, MILESTONES, ASSIGNEES]
    assert os.listdir(env["TMPDIR"]) == []


def test_template_prefills_flags_in_the_repositorys_spelling(forge, repo, env, editor):
    s = edit_on_terminal(env, ["issue", "create", "--title", "T", "--label", "BUG,docs", "--milestone", "Later"],
                        repo, editor, [[("milestone: Later", "milestone: ")]])
    assert s.runs[0]["before"].startswith(header("T", "bug, docs", "Later"))
    assert (s.code, s.out, s.err) == (0, "Created issue #7 [bug, docs] T on origin\n", "")
    assert posted(forge) == [{"title": "T", "labels": [1, 3]}]


def test_template_corrections_are_written_back_and_reported(forge, repo, env, editor):
    steps = [[("title: ", "title: Login fails"), ("labels: ", "labels: bgu, docs"),
              ("milestone: v1.0", "milestone: backlg"), ("assignees: ", "assignees: zed"),
              ("\n\n#", "\n\nIt fails.\n\n#")],
             [("assignees: zed", "assignees: bob")]]
    s = edit_on_terminal(env, ["issue", "create"], repo, editor, steps)
    assert s.code == 0
    assert s.out == "Created issue #7 [bug, docs] Login fails on origin\n"
    assert s.err == ("Corrections applied:\n"
                     '  labels: using "bug" for "bgu"\n'
                     '  milestone: using "Backlog" for "backlg"\n'
                     "Validation errors:\n"
                     '  error: unknown assignees "zed" (line 4)\n')
    assert [run["argv"][:-1] for run in s.runs] == [[], ["+4"]]
    assert s.runs[1]["before"].startswith("title: Login fails\nlabels: bug, docs\nmilestone: Backlog\n")
    assert posted(forge) == [{"title": "Login fails", "body": "It fails.", "labels": [1, 3], "milestone": 2,
                              "assignees": ["bob"]}]
    assert os.listdir(env["TMPDIR"]) == []


def test_template_unknown_label_and_milestone_reopen_at_the_labels_line(forge, repo, env, editor):
    steps = [[("title: ", "title: T"), ("labels: ", "labels: qqqq"), ("milestone: v1.0", "milestone: zzzz")],
             [("labels: qqqq", "labels: docs"), ("milestone: zzzz", "milestone: v1.0")]]
    s = edit_on_terminal(env, ["issue", "create"], repo, editor, steps)
    assert s.err == ("Validation errors:\n"
                     '  error: unknown labels "qqqq" (line 2)\n'
                     '  error: unknown milestone "zzzz" (line 3)\n')
    assert [run["argv"][:-1] for run in s.runs] == [[], ["+2"]]
    assert s.code == 0 and s.out == "Created issue #7 [docs] T on origin\n"
    assert posted(forge) == [{"title": "T", "labels": [3], "milestone": 1}]


def test_template_reopens_with_the_report_at_the_end_of_the_file(forge, repo, env, editor):
    # The body has lines of its own that look like the report: they stay the body's.
    steps = [[("title: ", "title: T"), ("labels: ", "labels: bgu, o"), ("milestone: v1.0", "milestone: someday"),
              ("\n\n#", "\n\n\\# vorl: steps\nvorl: noted\n\n#")],
             [("labels: bug, o", "labels: bug, docs"), ("milestone: someday", "milestone: v1.0")]]
    s = edit_on_terminal(env, ["issue", "create"], repo, editor, steps)
    report = ['ambiguous labels "o" (line 2; matches: docs, Good First Issue)',
              'unknown milestone "someday" (line 3)']
    assert s.err == ("Corrections applied:\n"
                     '  labels: using "bug" for "bgu"\n'
                     "Validation errors:\n" + "".join(f"  error: {line}\n" for line in report))
    assert [run["argv"][:-1] for run in s.runs] == [[], ["+2"]]
    first, reopened = s.runs[0]["before"], s.runs[1]["before"]
    assert "# vorl: " not in first
    assert reopened == (first.replace("title: \nlabels: \nmilestone: v1.0\nassignees: \n\n",
                                      "title: T\nlabels: bug, o\nmilestone: someday\nassignees: \n\n"
                                      "\\# vorl: steps\nvorl: noted\n\n")
                        + '# vorl: corrected labels "bgu" to "bug"\n'
                        + "".join(f"# vorl: {line}\n" for line in report))
    assert s.code == 0 and s.out == "Created issue #7 [bug, docs] T on origin\n"
    assert posted(forge) == [{"title": "T", "body": "# vorl: steps\nvorl: noted", "labels": [1, 3], "milestone": 1}]


def test_template_five_failing_saves_abort_without_sending(forge, repo, env, editor):
    s = edit_on_terminal(env, ["issue", "create"], repo, editor,
                        [[("title: ", "title: T"), ("labels: ", "labels: wontfix")], "keep"])
    block = 'Validation errors:\n  error: unknown labels "wontfix" (line 2)\n'
    assert (s.code, s.out, s.err) == (0, "", block * 4 + "Too many re-edit attempts, aborting.\n")
    assert len(s.runs) == 5
    assert posted(forge) == []


@pytest.mark.parametrize("labels,milestone,err,code,body", [
    ("bu", "", 'label: using "bug" for "bu"\n', 0, {"title": "T", "labels": [1]}),
    ("", "backl", 'milestone: using "Backlog" for "backl"\n', 0, {"title": "T", "milestone": 2}),
    ("o", "", "Error: ambiguous label \"o\" (matches: bug, docs, enhancement, Good First Issue)\n", 1, None),
    ("", "zzz", "Error: unknown milestone \"zzz\" (available: v1.0, Backlog)\n", 1, None),
])
def test_template_without_validation_leaves_resolution_to_the_command(forge, repo, env, editor, labels, milestone,
                                                                      err, code, body):
    s = edit_on_terminal(env, ["issue", "create"], repo, editor,
                        [[("title: ", "title: T"), ("milestone: v1.0", f"milestone: {milestone}"),
                          ("labels: ", f"labels: {labels}")]],
                        extra_env={"VORL_NO_REEDIT": "0"})
    assert (s.code, s.err) == (code, err)
    assert len(s.runs) == 1
    assert posted(forge) == ([body] if body else [])


@pytest.mark.parametrize("line,assignees", [("", ["alice", "bob"]), ("bob", ["bob"])])
def test_template_assignees_line_wins_over_the_flag(forge, repo, env, editor, line, assignees):
    s = edit_on_terminal(env, ["issue", "create", "--title", "T", "--assignees", "alice,bob"], repo, editor,
                        [[("assignees: ", f"assignees: {line}")]])
    assert s.code == 0, s.err
    assert posted(forge) == [{"title": "T", "milestone": 1, "assignees": assignees}]


def test_template_refuses_an_unknown_label_flag_before_the_editor(forge, repo, env, editor):
    s = edit_on_terminal(env, ["issue", "create", "--label", "nope"], repo, editor, ["keep"])
    assert (s.code, s.err) == (1, 'Error: unknown label "nope" (available: bug, docs, enhancement, Good First Issue)\n')
    assert s.runs == [] and os.listdir(env["TMPDIR"]) == []


def test_template_with_stdout_redirected_fails_after_the_fetches(forge, repo, env, editor):
    s = edit_on_terminal(env, ["issue", "create"], repo, editor, ["keep"], stdout_terminal=False)
    assert (s.code, s.out, s.err) == (1, "", "Error: editor: stdout is not a terminal\n")
    assert s.runs == [] and sent(forge) == [LABELS, MILESTONES, ASSIGNEES]
    assert os.listdir(env["TMPDIR"]) == []
