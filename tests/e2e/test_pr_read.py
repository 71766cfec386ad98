"""`pr list` / `prs`, `pr show` / `pr <n>` against the forge double."""
import json
import pytest



ALL_ROWS = (
    "#4  open    Sync: retry on network errors  main \u2190 retry-sync    team/tool@alice  bug\n"
    "#5  merged  Update the README              main \u2190 readme-typos  team/tool@bob\n"
)

SHOW_4 = """# #4 Sync: retry on network errors

| Field | Value |
|-------|-------|
| State | open |
| Author | @alice |
| Branch | main \u2190 retry-sync |
| Mergeable | true |
| Labels | bug |
| Created | 2024-03-06 15:00 |

---

Retries with backoff.

Fixes #1
"""


def pull_queries(forge):
    return [r.raw_query for r in forge.requests if r.api_path == "/repos/team/tool/pulls"]


class TestList:
    @pytest.mark.parametrize("args,argv0", [(["prs"], None), (["pr", "list"], None), ([], "prs"), ([], "git-prs")])
    def test_rows_with_branches_and_merged_state(self, vorl, repo, forge, args, argv0):
        result = vorl(*args, "--state", "all", cwd=repo, argv0=argv0)
        assert (result.code, result.out, result.err) == (0, ALL_ROWS, "")
        assert pull_queries(forge) == ["limit=20&page=1&state=all"]

    def test_merged_state_has_its_own_colour(self, vorl, repo):
        result = vorl("--color", "always", "prs", "--state", "all", cwd=repo)
        assert "\x1b[48;2;111;66;193m\x1b[38;2;255;255;255mmerged\x1b[0m" in result.out

    def test_page_is_checked_before_anything_else(self, vorl, tmp_path, forge):
        result = vorl("prs", "--page", "0", cwd=tmp_path)
        assert (result.code, result.err) == (1, "Error: page must be >= 1\n")
        assert forge.requests == []

    def test_empty_state_is_sent_and_empty_list_noticed(self, vorl, repo, forge):
        # outside the documented values, but real servers read an empty state as "open"
        forge.expect_violation("query parameter 'state' must be one of")
        vorl("prs", "--state", "", cwd=repo)
        assert pull_queries(forge) == ["limit=20&page=1&state="]
        result = vorl("prs", "--state", "all", "--page", "2", cwd=repo)
        assert (result.code, result.out, result.err) == (0, "", "No all pull requests.\n")

    def test_json_is_the_servers_list(self, vorl, repo):
        result = vorl("--json", "prs", "--state", "all", cwd=repo)
        assert result.code == 0 and result.err == ""
        assert [pr["number"] for pr in json.loads(result.out)] == [4, 5]


class TestShow:
    @pytest.mark.parametrize("args", [["pr", "show", "4"], ["pr", "4"]])
    def test_detail_table(self, vorl, repo, args):
        result = vorl(*args, cwd=repo)
        assert (result.code, result.out, result.err) == (0, SHOW_4, "")

    def test_merged_pull_request(self, vorl, repo):
        result = vorl("pr", "5", cwd=repo)
        assert "| State | merged |\n" in result.out
        assert "| Labels |" not in result.out

    def test_unmergeable_pull_request_without_body(self, vorl, repo, forge):
        pr = forge.store().add_pull("team/tool", "Conflicting change", head="wip", base="main",
                                    mergeable=False, user="bob", body="")
        result = vorl("pr", "show", str(pr.number), cwd=repo)
        assert result.code == 0, result.err
        assert "| Mergeable | false |\n" in result.out
        assert "| Branch | main \u2190 wip |\n" in result.out
        assert "\n---\n" not in result.out

    def test_group_arguments(self, vorl, repo):
        assert vorl("pr", "4", "5", cwd=repo).err == "Error: accepts at most 1 arg(s), received 2\n"
        help_text = vorl("pr", cwd=repo)
        assert help_text.code == 0 and "Manage pull requests" in help_text.out
