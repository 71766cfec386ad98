"""`vorl issue deadline`, `issue delete`, `issue label add/remove/set/clear`, `issue pinned`,
`issue pin` and `issue unpin`."""
import pytest

from command_helpers import LABELS, json_body, sent


def label_names(tool, number):
    return [tool.labels[x].name for x in tool.issue(number).labels]


# ---- deadline -------------------------------------------------------------------------------

class TestDeadline:
    @pytest.mark.parametrize("args,path,wire,line", [
        (["1", "2026-12-31"], "1", "2026-12-31T00:00:00Z", "Set deadline for issue #1 to 2026-12-31"),
        (["1", "2026-12-31T15:30:00Z"], "1", "2026-12-31T15:30:00Z",
         "Set deadline for issue #1 to 2026-12-31T15:30:00Z"),
        (["1", "2026-12-31T15:30:00+02:00", "ignored"], "1", "2026-12-31T15:30:00+02:00",
         "Set deadline for issue #1 to 2026-12-31T15:30:00+02:00"),
        (["007", "2026-12-31"], "7", "2026-12-31T00:00:00Z", "Set deadline for issue #7 to 2026-12-31"),
        (["1", "--clear"], "1", None, "Cleared deadline for issue #1"),
        (["1", "2026-12-31", "--clear"], "1", None, "Cleared deadline for issue #1"),
    ])
    def test_sets_or_clears(self, forge, vorl, repo, args, path, wire, line):
        forge.store().add_issue("team/tool", "Seventh", number=7)
        result = vorl("issue", "deadline", *args, cwd=repo)
        assert (result.code, result.out, result.err) == (0, line + "\n", "")
        assert sent(forge) == [("POST", f"/repos/team/tool/issues/{path}/deadline", json_body(due_date=wire))]

    @pytest.mark.parametrize("args,message", [
        (["42"], "specify a deadline date or use --clear to clear it"),
        (["42", "31.12.2026"], "invalid deadline format (use ISO 8601 like 2026-12-31 or RFC3339): "
                               'parsing time "31.12.2026"'),
        (["42", "2026-02-30"], "invalid deadline format (use ISO 8601 like 2026-12-31 or RFC3339): "),
        (["42", "none"], "invalid deadline format (use ISO 8601 like 2026-12-31 or RFC3339): "),
    ])
    def test_bad_input_sends_nothing(self, forge, vorl, repo, args, message):
        result = vorl("issue", "deadline", *args, cwd=repo)
        assert (result.code, result.out) == (1, "")
        assert result.err.startswith("Error: " + message)
        assert sent(forge) == []


# ---- delete ---------------------------------------------------------------------------------

DELETE_2 = ("DELETE", "/repos/team/tool/issues/2", b"")


class TestDelete:
    @pytest.mark.parametrize("number", ["2", "002"])
    def test_yes_reads_the_issue_then_deletes_without_asking(self, forge, vorl, repo, number):
        result = vorl("issue", "delete", "-y", number, cwd=repo)
        assert (result.code, result.out, result.err) == (0, "Deleted issue #2\n", "")
        assert sent(forge) == [("GET", f"/repos/team/tool/issues/{number}", b""), DELETE_2]

    def test_a_missing_issue_fails_before_deleting(self, forge, vorl, repo):
        result = vorl("issue", "delete", "--yes", "99", cwd=repo)
        assert result.code == 1 and result.err.startswith("Error: 404 Not Found: ")
        assert sent(forge) == [("GET", "/repos/team/tool/issues/99", b"")]


# ---- labels ---------------------------------------------------------------------------------

class TestLabels:
    @pytest.mark.parametrize("verb,method,names,ids,line,after", [
        ("add", "POST", ["BUG", "docs"], [1, 3], "Added labels to issue #6", ["bug", "docs"]),
        ("add", "POST", ["good first issue"], [4], "Added labels to issue #6", ["Good First Issue"]),
        ("set", "PUT", ["docs", "Bug"], [3, 1], "Set labels for issue #6", ["docs", "bug"]),
        ("set", "PUT", [], None, "Set labels for issue #6", []),
    ])
    def test_add_and_set_resolve_exact_names_in_any_case(self, forge, vorl, repo, tool, verb, method,
                                                         names, ids, line, after):
        tool.issue(6).labels = [2] if verb == "set" else []
        result = vorl("issue", "label", verb, "6", *names, cwd=repo)
        assert (result.code, result.out, result.err) == (0, line + "\n", "")
        assert sent(forge) == [LABELS, (method, "/repos/team/tool/issues/6/labels", json_body(labels=ids))]
        assert label_names(tool, 6) == after

    @pytest.mark.parametrize("names,message", [
        (["bu"], 'unknown label "bu" (did you mean: bug)'),
        (["docs", "nothing"], 'unknown label "nothing" (available: '),
    ])
    def test_add_with_a_name_that_is_not_exact_sends_nothing(self, forge, vorl, repo, tool, names,
                                                             message):
        result = vorl("--color", "never", "issue", "label", "add", "6", *names, cwd=repo)
        assert (result.code, result.out) == (1, "")
        assert result.err.startswith("Error: " + message)
        assert sent(forge) == [LABELS]
        assert tool.issue(6).labels == []

    def test_a_name_that_matches_two_labels_is_ambiguous(self, forge, vorl, repo, tool):
        forge.store().add_label("team/tool", "BUG", "000000", id=9)
        result = vorl("--color", "never", "issue", "label", "set", "6", "Bug", cwd=repo)
        assert (result.code, result.out) == (1, "")
        assert result.err == 'Error: ambiguous label "Bug" (matches: bug, BUG, docs, enhancement, Good First Issue)\n'
        assert sent(forge) == [LABELS]

    def test_remove_by_name_looks_it_up(self, forge, vorl, repo, tool):
        result = vorl("issue", "label", "remove", "2", "enhancement", cwd=repo)
        assert (result.code, result.out, result.err) == (0, "Removed label from issue #2\n", "")
        assert sent(forge) == [LABELS, ("DELETE", "/repos/team/tool/issues/2/labels/2", b"")]
        assert label_names(tool, 2) == ["Good First Issue"]

    def test_remove_by_name_is_case_sensitive(self, forge, vorl, repo, tool):
        result = vorl("issue", "label", "remove", "2", "ENHANCEMENT", cwd=repo)
        assert (result.code, result.out, result.err) == (1, "", 'Error: label "ENHANCEMENT" not found\n')
        assert sent(forge) == [LABELS]

    def test_remove_by_id_fetches_no_labels(self, forge, vorl, repo, tool):
        result = vorl("issue", "label", "remove", "2", "4", cwd=repo)
        assert (result.code, result.out) == (0, "Removed label from issue #2\n")
        assert sent(forge) == [("DELETE", "/repos/team/tool/issues/2/labels/4", b"")]
        assert label_names(tool, 2) == ["enhancement"]

    def test_clear(self, forge, vorl, repo, tool):
        result = vorl("issue", "label", "clear", "2", cwd=repo)
        assert (result.code, result.out, result.err) == (0, "Cleared all labels from issue #2\n", "")
        assert sent(forge) == [("DELETE", "/repos/team/tool/issues/2/labels", b"")]
        assert tool.issue(2).labels == []

    @pytest.mark.parametrize("args", [["add", "..", "bug"], ["set", "1/x"], ["remove", "a", "4"],
                                      ["clear", "../1"]])
    def test_numbers_are_checked_before_anything_is_sent(self, forge, vorl, repo, args):
        result = vorl("issue", "label", *args, cwd=repo)
        assert (result.code, result.out) == (1, "")
        assert result.err.startswith("Error: invalid issue number: ")
        assert sent(forge) == []


# ---- pins -----------------------------------------------------------------------------------

ROW_1 = "#1  open  Crash when config file is empty  team/tool@alice  bug\n"


class TestPins:
    def test_pinned_rows_are_issue_list_rows(self, forge, vorl, repo, tool):
        forge.store().pin(tool.issue(2))
        result = vorl("--color", "never", "issue", "pinned", cwd=repo)
        assert (result.code, result.err) == (0, "")
        assert result.out == (
            "#1  open  Crash when config file is empty  team/tool@alice  bug\n"
            "#2  open  Add a --verbose flag             team/tool@bob    enhancement, Good First Issue\n")
        assert sent(forge) == [("GET", "/repos/team/tool/issues/pinned", b"")]

    def test_no_pinned_issues_is_a_notice(self, forge, vorl, repo, tool):
        tool.issue(1).pin_order = 0
        result = vorl("issue", "pinned", cwd=repo)
        assert (result.code, result.out, result.err) == (0, "", "No pinned issues.\n")

    @pytest.mark.parametrize("verb,method,line", [("pin", "POST", "Pinned issue #2\n"),
                                                  ("unpin", "DELETE", "Unpinned issue #2\n")])
    def test_pin_and_unpin(self, forge, vorl, repo, tool, verb, method, line):
        if verb == "unpin":
            forge.store().pin(tool.issue(2))
        result = vorl("issue", verb, "2", cwd=repo)
        assert (result.code, result.out, result.err) == (0, line, "")
        assert sent(forge) == [(method, "/repos/team/tool/issues/2/pin", b"")]
        assert bool(tool.issue(2).pin_order) == (verb == "pin")

    def test_an_answer_that_carries_the_issue_adds_its_title(self, forge, vorl, repo):
        forge.fault("bad_json", method="POST", path="/repos/team/tool/issues/2/pin", status=201,
                    body='{"number": 2, "title": "Add a --verbose flag"}')
        result = vorl("issue", "pin", "2", cwd=repo)
        assert (result.code, result.out) == (0, "Pinned issue #2: Add a --verbose flag\n")

    def test_json_of_an_invalid_answer_fails(self, forge, vorl, repo):
        forge.fault("bad_json", method="POST", path="/repos/team/tool/issues/2/pin", status=201,
                    body='{"number": 2, "tit')
        result = vorl("--json", "issue", "pin", "2", cwd=repo)
        assert (result.code, result.out) == (1, "")
        assert result.err.startswith("Error: ")


# ---- reopen ---------------------------------------------------------------------------------

class TestReopen:
    # Each is read first: only a closed one is changed; "Reopened" only when it happened.
    @pytest.mark.parametrize("kind, number, state, code, out, err", [
        ("issue", 3, "closed", 0, "Reopened issue #3\n", ""),
        ("issue", 1, "open", 0, "", "issue #1 is already open\n"),
        ("pr", 4, "closed", 0, "Reopened PR #4\n", ""),
        ("pr", 4, "open", 0, "", "pull request #4 is already open\n"),
        ("pr", 5, "merged", 1, "", "Error: pull request #5 is merged\n"),
    ])
    def test_reopens_only_what_is_closed(self, forge, vorl, repo, tool, kind, number, state, code, out, err):
        if state == "closed":
            tool.issue(number).state = "closed"
        result = vorl(kind, "reopen", str(number), cwd=repo)
        assert (result.code, result.out, result.err) == (code, out, err)
        path = f"/repos/team/tool/{'issues' if kind == 'issue' else 'pulls'}/{number}"
        changed = [("PATCH", path, json_body(state="open"))] if state == "closed" else []
        assert sent(forge) == [("GET", path, b"")] + changed
        assert tool.issue(number).state == ("closed" if state == "merged" else "open")

    def test_several_in_turn_until_one_fails(self, forge, vorl, repo, tool):
        result = vorl("issue", "reopen", "3", "999", "1", cwd=repo)
        assert (result.code, result.out, result.err) == (
            1, "Reopened issue #3\n", "Error: issue #999 not found in team/tool\n")
        assert [r[:2] for r in sent(forge)] == [("GET", "/repos/team/tool/issues/3"), ("PATCH", "/repos/team/tool/issues/3"),
                                                ("GET", "/repos/team/tool/issues/999")]
        assert tool.issue(3).state == "open"
