"""`vorl pr review` (approve, request changes, comment) and `vorl pr reviews`."""
import json
import os
from datetime import datetime, timedelta, timezone

import pytest

from command_helpers import json_body, sent, shell_editor
from forge.store import format_time
from terminal import run_on_terminal

REVIEWS = "/repos/team/tool/pulls/7/reviews"


@pytest.fixture
def bobs_pull(forge, tool):
    """Pull request #7, by bob, which alice (the repository fixture's token) may review."""
    return forge.store().add_pull(tool, "Bob's change", head="bob-change", user="bob", number=7)


def outcome(result):
    return result.code, result.out, result.err


class TestReview:
    @pytest.mark.parametrize("args,event,body,done", [
        (["--approve"], "APPROVED", "", "Approved pull request #7\n"),
        (["--approve", "-b", "LGTM"], "APPROVED", "LGTM", "Approved pull request #7\n"),
        (["--request-changes", "-b", "Please add a test"], "REQUEST_CHANGES", "Please add a test",
         "Requested changes on pull request #7\n"),
        (["--comment", "--body", "One nit"], "COMMENT", "One nit", "Reviewed pull request #7\n"),
    ])
    def test_each_event_is_sent_with_its_body(self, forge, vorl, repo, bobs_pull, args, event,
                                              body, done):
        result = vorl("pr", "review", "7", *args, cwd=repo)
        assert outcome(result) == (0, done, "")
        assert sent(forge) == [("POST", REVIEWS, json_body(body=body, event=event))]
        [review] = bobs_pull.reviews
        assert (review.user, review.state, review.body) == ("alice", event, body)

    @pytest.mark.parametrize("args,err", [
        ([], "Error: choose one of --approve, --request-changes and --comment\n"),
        (["--approve", "--comment", "-b", "x"],
         "Error: choose one of --approve, --request-changes and --comment\n"),
        (["--request-changes"], "Error: a review body is required for --request-changes: "
                                "give it with -b, or run on a terminal to write it in the editor\n"),
        (["--comment", "-b", " \n"], "Error: a review body is required for --comment: "
                                     "give it with -b, or run on a terminal to write it in the editor\n"),
    ])
    def test_refusals_send_nothing(self, forge, vorl, repo, bobs_pull, args, err):
        result = vorl("pr", "review", "7", *args, cwd=repo, input="piped text is not a body\n")
        assert outcome(result) == (1, "", err)
        assert sent(forge) == []

    def test_on_a_terminal_the_editor_writes_the_body(self, forge, env, repo, bobs_pull, tmp_path):
        script = f'basename "$1" > {tmp_path}/name\nprintf "\\n Please split this \\n" > "$1"\n'
        code, shown, err = run_on_terminal(env, ["pr", "review", "7", "--request-changes"], repo,
                                           extra_env=shell_editor(tmp_path, script))
        assert (code, shown, err) == (0, "Requested changes on pull request #7\n", "")
        assert (tmp_path / "name").read_text().startswith("vorl-review-")
        assert os.listdir(env["TMPDIR"]) == []
        assert sent(forge) == [("POST", REVIEWS, json_body(body="Please split this",
                                                           event="REQUEST_CHANGES"))]

    def test_an_empty_editor_sends_nothing(self, forge, env, repo, bobs_pull, tmp_path):
        code, shown, err = run_on_terminal(env, ["pr", "review", "7", "--comment"], repo,
                                           extra_env=shell_editor(tmp_path, ': > "$1"\n'))
        assert code == 1 and err.startswith("Error: a review body is required for --comment")
        assert sent(forge) == []

    def test_the_servers_refusal_is_one_error_line(self, forge, vorl, repo, tool):
        # alice wrote #4: the server refuses her approval of it
        result = vorl("pr", "review", "4", "--approve", cwd=repo)
        assert outcome(result) == (
            1, "", "Error: 422 Unprocessable Entity: approve your own pull is not allowed\n")
        assert tool.issue(4).reviews == []


class TestReviews:
    def test_table_in_the_servers_order(self, forge, vorl, repo, bobs_pull):
        now = datetime.now(timezone.utc)
        store = forge.store()
        store.add_review(bobs_pull, "REQUEST_REVIEW", user="carol",
                         submitted_at=format_time(now - timedelta(days=2)))
        store.add_review(bobs_pull, "REQUEST_CHANGES", user="alice",
                         body="Needs a test\n\nSee the \x1b[31mlog\x1b[0m",
                         submitted_at=format_time(now - timedelta(hours=3)))
        store.add_review(bobs_pull, "APPROVED", user="bob", body="",
                         submitted_at=format_time(now - timedelta(seconds=5)))
        result = vorl("pr", "reviews", "7", cwd=repo)
        assert outcome(result) == (0,
                                   "Reviewer  State            Submitted    Body\n"
                                   "@carol    REQUEST_REVIEW   2 days ago\n"
                                   "@alice    REQUEST_CHANGES  3 hours ago  Needs a test\n"
                                   "@bob      APPROVED         just now\n", "")
        assert sent(forge) == [("GET", REVIEWS + "?limit=50", b"")]

    def test_server_text_in_caret_notation(self, forge, vorl, repo, bobs_pull):
        forge.store().add_review(bobs_pull, "COMMENT", user="bob", body="see \x1b[31mred\x1b[0m")
        result = vorl("pr", "reviews", "7", cwd=repo)
        assert "see ^[[31mred^[[0m" in result.out and "\x1b" not in result.out

    def test_empty_notice_and_json(self, forge, vorl, repo, bobs_pull):
        assert outcome(vorl("pr", "reviews", "7", cwd=repo)) == (
            0, "", "No reviews on pull request #7.\n")
        forge.store().add_review(bobs_pull, "APPROVED", user="bob", body="ok")
        result = vorl("--json", "pr", "reviews", "7", cwd=repo)
        assert result.code == 0
        assert [(r["user"]["login"], r["state"], r["body"]) for r in json.loads(result.out)] == [
            ("bob", "APPROVED", "ok")]
