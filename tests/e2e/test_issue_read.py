"""`issue list` / `issues`, `issue show` / `view` / `issue <n>` against the forge double."""
import json
import re
import pytest


ESC = re.compile(r"\x1b\[[0-9;]*m")

OPEN_ROWS = (
    "#6  open  Support Unicode names \u2014 \u00fcn\u00efc\u00f6d\u00e9  team/tool@carol\n"
    "#2  open  Add a --verbose flag             team/tool@bob    enhancement, Good First Issue\n"
    "#1  open  Crash when config file is empty  team/tool@alice  bug\n"
)

SHOW_1 = """# #1 Crash when config file is empty

| Field | Value |
|-------|-------|
| State | open |
| Author | @alice |
| Assignee | @bob |
| Labels | bug |
| Created | 2024-03-01 10:15 |

---

## Steps

1. Create an **empty** `config.toml`
2. Run `tool sync`

> panic: unexpected end of input

- [ ] add a test
- [x] reproduce
"""


def issue_requests(forge):
    return [r for r in forge.requests if r.api_path == "/repos/team/tool/issues"]


class TestList:
    def test_rows_are_aligned_in_server_order(self, vorl, ssh_repo, forge):
        result = vorl("issues", cwd=ssh_repo)
        assert (result.code, result.err) == (0, "")
        assert result.out == OPEN_ROWS
        request, = issue_requests(forge)
        assert request.raw_query == "limit=20&page=1&sort=latest&state=open&type=issues"

    @pytest.mark.parametrize("argv0", ["issues", "git-issues"])
    def test_invocation_names_list_issues(self, vorl, ssh_repo, forge, argv0):
        assert vorl(argv0=argv0, cwd=ssh_repo).out == OPEN_ROWS

    def test_every_filter_reaches_the_server_in_both_modes(self, vorl, ssh_repo, forge):
        flags = ["--labels", "bug", "--assignee", "bob", "--milestone", "v1.0", "--since",
                 "2024-01-01T00:00:00Z", "--sort", "updated", "--limit", "0", "--page", "1", "--state", "all"]
        text = vorl("issue", "list", *flags, cwd=ssh_repo)
        assert text.code == 0, text.err
        assert text.out == "#1  open  Crash when config file is empty  team/tool@alice  bug\n"
        raw = vorl("--json", "issue", "list", *flags, cwd=ssh_repo)
        assert raw.code == 0, raw.err
        assert [issue["number"] for issue in json.loads(raw.out)] == [1]

        milestone_lookups = [r.raw_query for r in forge.requests if r.api_path.endswith("/milestones")]
        assert milestone_lookups == ["state=open&limit=50", "state=open&limit=50"]
        # --json sends the same request as the text listing
        assert [r.raw_query for r in issue_requests(forge)] == 2 * [
            "assigned_by=bob&assignee=bob&labels=bug&limit=0&milestone=1&milestones=1"
            "&page=1&since=2024-01-01T00%3A00%3A00Z&sort=recentupdate&state=all&type=issues"]

    def test_empty_state_is_left_out_in_both_modes(self, vorl, ssh_repo, forge):
        # "state=" is outside the documented values; left out, the server lists open issues
        vorl("issues", "--state", "", cwd=ssh_repo)
        vorl("--json", "issues", "--state", "", cwd=ssh_repo)
        assert [r.raw_query for r in issue_requests(forge)] == 2 * ["limit=20&page=1&sort=latest&type=issues"]

    @pytest.mark.parametrize("flags,message", [
        (["--page", "0"], "page must be >= 1"),
        (["--sort", "title"], "sort must be one of: created, updated, comments"),
        (["--since", "2026-01-01"], "invalid --since format (must be ISO 8601): parsing time \"2026-01-01\""),
        (["--milestone", "v1"], 'unknown milestone "v1" (did you mean: v1.0)'),
        (["--milestone", "Backlgo"], 'unknown milestone "Backlgo" (did you mean: Backlog)'),
        (["--milestone", "v0.9"], 'unknown milestone "v0.9" (did you mean: v1.0)'),  # closed: not offered
        (["--milestone", "Someday"], 'unknown milestone "Someday" (available: v1.0, Backlog)'),
        (["--limit", "ten"], 'invalid argument "ten" for "--limit" flag'),
    ])
    def test_refused_before_any_issue_request(self, vorl, ssh_repo, forge, flags, message):
        result = vorl("issues", *flags, cwd=ssh_repo)
        assert result.code == 1 and result.out == ""
        assert result.err.startswith("Error: " + message)
        assert result.err.count("\n") == 1
        assert issue_requests(forge) == []

    def test_flag_checks_come_after_repository_detection(self, vorl, tmp_path, forge):
        result = vorl("issues", "--page", "0", cwd=tmp_path)
        assert result.err == ("Error: detecting repo: not in a git repository: run inside a clone, "
                              "or use -R [HOST/]OWNER/NAME\n")
        assert forge.requests == []

    def test_milestone_in_another_letter_case_is_accepted(self, vorl, ssh_repo, forge):
        result = vorl("issues", "--milestone", "BACKLOG", cwd=ssh_repo)
        assert result.code == 0, result.err
        assert result.out.startswith("#2  open  Add a --verbose flag")
        assert "milestones=2" in issue_requests(forge)[0].raw_query

    def test_empty_list_notice(self, vorl, ssh_repo):
        result = vorl("issues", "--state", "closed", "--labels", "enhancement", cwd=ssh_repo)
        assert (result.code, result.out, result.err) == (0, "", "No closed issues.\n")
        raw = vorl("--json", "issues", "--state", "closed", "--labels", "enhancement", cwd=ssh_repo)
        assert (raw.code, raw.out, raw.err) == (0, "[]\n", "")

    def test_colour_always_keeps_alignment(self, vorl, ssh_repo):
        result = vorl("--color", "always", "issues", cwd=ssh_repo)
        assert "\x1b[48;2;14;138;22m\x1b[38;2;255;255;255mopen\x1b[0m" in result.out
        assert "\xff" not in result.out
        assert ESC.sub("", result.out) == OPEN_ROWS

    @pytest.mark.parametrize("word", ["__complete", "__completeNoDesc"])
    def test_a_completion_word_among_the_arguments_colours_the_rows(self, vorl, ssh_repo, word):
        coloured = vorl("issue", "list", word, cwd=ssh_repo)
        assert coloured.code == 0, coloured.err
        assert ESC.search(coloured.out) and ESC.sub("", coloured.out) == OPEN_ROWS
        assert not ESC.search(coloured.err)
        plain = vorl("issue", "list", word, cwd=ssh_repo, env={"NO_COLOR": "1"})
        assert plain.out == OPEN_ROWS


class TestShow:
    @pytest.mark.parametrize("args", [["issue", "show", "1"], ["issue", "view", "1"], ["issue", "1"]])
    def test_detail_table(self, vorl, ssh_repo, args):
        result = vorl(*args, cwd=ssh_repo)
        assert (result.code, result.out, result.err) == (0, SHOW_1, "")

    def test_rows_without_assignee_labels_or_body_are_left_out(self, vorl, ssh_repo):
        closed = vorl("issue", "show", "3", cwd=ssh_repo)
        assert closed.out == ("# #3 Document the sync command\n\n| Field | Value |\n|-------|-------|\n"
                              "| State | closed |\n| Author | @carol |\n| Labels | docs |\n"
                              "| Created | 2024-02-20 13:00 |\n")
        unlabelled = vorl("issue", "show", "6", cwd=ssh_repo)
        assert "| Labels |" not in unlabelled.out and "| Assignee |" not in unlabelled.out
        assert unlabelled.out.endswith("| Created | 2024-03-12 22:45 |\n\n---\n\nNames like `Zo\u00eb` break the table.\n")

    def test_json_prints_only_the_servers_answer(self, vorl, ssh_repo):
        result = vorl("--json", "issue", "show", "1", cwd=ssh_repo)
        assert result.code == 0 and result.err == ""
        assert json.loads(result.out)["title"] == "Crash when config file is empty"
        assert result.out.startswith('{\n  "id": 101,\n')

    def test_unknown_issue_is_the_servers_error(self, vorl, ssh_repo):
        result = vorl("issue", "show", "99", cwd=ssh_repo)
        assert result.code == 1
        assert result.err.startswith("Error: 404 Not Found: ")

    def test_group_arguments(self, vorl, ssh_repo):
        assert vorl("issue", "1", "2", cwd=ssh_repo).err == "Error: accepts at most 1 arg(s), received 2\n"
        help_text = vorl("issue", cwd=ssh_repo)
        assert help_text.code == 0 and "Manage issues" in help_text.out and "show" in help_text.out
