"""`issue reaction`, `issue stopwatch` and `issue time` against the forge double."""
import json

import pytest

from command_helpers import sent

ISSUE = "/repos/team/tool/issues"
ESC = "\x1b"


def requests(forge):
    """(method, path, decoded JSON body or None) of every request so far."""
    return [(m, p, json.loads(b) if b else None) for m, p, b in sent(forge)]


def issue(forge, number):
    return forge.store().repo("team/tool").issues[number]


def outcome(result):
    return (result.code, result.out, result.err)


# ---- reactions ------------------------------------------------------------------------------

class TestReaction:
    @pytest.mark.parametrize("name", ["+1", "-1", "heart", "eyes"])
    def test_add_sends_the_name_as_typed(self, forge, vorl, repo, name):
        result = vorl("issue", "reaction", "add", "2", name, cwd=repo)
        assert outcome(result) == (0, f"Added reaction {name} to issue #2 by @alice\n", "")
        assert requests(forge) == [("POST", f"{ISSUE}/2/reactions", {"content": name})]
        assert [(r.user, r.content) for r in issue(forge, 2).reactions] == [("alice", name)]

    @pytest.mark.parametrize("name", ["-1", "+1"])
    def test_remove_carries_the_name_in_the_body_of_the_delete(self, forge, vorl, repo, name):
        forge.store().add_reaction(issue(forge, 2), name)
        result = vorl("issue", "reaction", "remove", "2", name, cwd=repo)
        assert outcome(result) == (0, f"Removed reaction {name} from issue #2\n", "")
        assert requests(forge) == [("DELETE", f"{ISSUE}/2/reactions", {"content": name})]
        assert issue(forge, 2).reactions == []

    @pytest.mark.parametrize("verb", ["add", "remove"])
    @pytest.mark.parametrize("name", ["thumbsup", "Heart", "", "+1 "])
    def test_unknown_names_are_refused_before_sending(self, forge, vorl, repo, verb, name):
        result = vorl("issue", "reaction", verb, "2", name, cwd=repo)
        assert outcome(result) == (
            1, "", f"Error: invalid emoji: {name} (valid: +1, -1, laugh, confused, heart, hooray, rocket, eyes)\n")
        assert sent(forge) == []

    def test_list_table_and_empty_notice(self, forge, vorl, repo):
        forge.store().add_reaction(issue(forge, 1), "rocket", user="carol", created_at="2024-03-03T23:30:00-05:00")
        listed = vorl("issue", "reaction", "list", "1", cwd=repo)
        assert outcome(listed) == (0,
                                   "Emoji   User    Created\n"
                                   "+1      @bob    2024-03-02 09:01\n"
                                   "rocket  @carol  2024-03-03 23:30\n", "")
        empty = vorl("issue", "reaction", "list", "2", cwd=repo)
        assert outcome(empty) == (0, "", "No reactions on issue #2.\n")
        assert [p for _, p, _ in requests(forge)] == [f"{ISSUE}/1/reactions", f"{ISSUE}/2/reactions"]

    def test_json_prints_the_servers_answers(self, forge, vorl, repo):
        added = vorl("--json", "issue", "reaction", "add", "2", "laugh", cwd=repo)
        assert added.code == 0
        assert json.loads(added.out)["content"] == "laugh"
        assert added.out.startswith('{\n  "')
        listed = vorl("--json", "issue", "reaction", "list", "2", cwd=repo)
        assert [r["content"] for r in json.loads(listed.out)] == ["laugh"]
        removed = vorl("--json", "issue", "reaction", "remove", "2", "laugh", cwd=repo)
        assert outcome(removed) == (0, "", "")

    def test_server_refusal_passes_through(self, forge, vorl, repo):
        result = vorl("issue", "reaction", "add", "99", "+1", cwd=repo)
        assert result.code == 1
        assert result.err.startswith("Error: ") and result.out == ""


# ---- stopwatches ----------------------------------------------------------------------------

class TestStopwatch:
    @pytest.mark.parametrize("json_flag", [[], ["--json"]])
    def test_start_twice_names_the_issue_in_both_modes(self, forge, vorl, repo, json_flag):
        first = vorl(*json_flag, "issue", "stopwatch", "start", "1", cwd=repo)
        assert outcome(first) == (0, "" if json_flag else "Started stopwatch for issue #1\n", "")
        again = vorl(*json_flag, "issue", "stopwatch", "start", "1", cwd=repo)
        assert outcome(again) == (1, "", "Error: stopwatch already running on issue #1; "
                                         "stop it first with 'vorl issue stopwatch stop 1'\n")
        assert [(m, p) for m, p, _ in requests(forge)] == [("POST", f"{ISSUE}/1/stopwatch/start")] * 2

    def test_stop_and_cancel(self, forge, vorl, repo):
        stopped = vorl("issue", "stopwatch", "stop", "2", cwd=repo)
        assert outcome(stopped) == (0, "Stopped stopwatch for issue #2\n", "")
        assert [t.time for t in issue(forge, 2).times] == [99 * 3600]
        forge.store().add_stopwatch(issue(forge, 3))
        cancelled = vorl("issue", "stopwatch", "cancel", "3", cwd=repo)
        assert outcome(cancelled) == (0, "Cancelled stopwatch for issue #3\n", "")
        assert issue(forge, 3).times == [] and forge.store().stopwatches == []
        assert requests(forge) == [("POST", f"{ISSUE}/2/stopwatch/stop", None),
                                   ("DELETE", f"{ISSUE}/3/stopwatch/delete", None)]
        # Nothing left to stop: the server's own refusal.
        again = vorl("issue", "stopwatch", "stop", "2", cwd=repo)
        assert (again.code, again.out) == (1, "")
        assert "Cannot stop a non existent stopwatch" in again.err

    def test_list_reads_the_servers_record(self, forge, vorl, repo):
        store = forge.store()
        store.add_stopwatch(issue(forge, 1), created="2024-03-15T10:57:55+01:00")   # 3725 s ago
        store.add_stopwatch(issue(forge, 6), user="bob", created="2024-03-15T11:59:00+01:00")
        result = vorl("issue", "stopwatch", "list", cwd=repo)
        # Only the token's own stopwatches; the issue number, the repository, the time.
        assert outcome(result) == (0, "#2  team/tool  99h0m0s\n#1  team/tool  1h2m5s\n", "")
        assert requests(forge) == [("GET", "/user/stopwatches", None)]
        coloured = vorl("--color", "always", "issue", "stopwatch", "list", cwd=repo)
        assert f"#1  {ESC}[48;2;64;120;192m{ESC}[38;2;255;255;255mteam/tool{ESC}[0m  1h2m5s\n" in coloured.out

    def test_list_reads_the_older_record_too(self, forge, vorl, repo):
        forge.fault("bad_json", method="GET", path="/user/stopwatches",
                    body='[{"issue_id": 7, "duration": 60, "user": {"login": "bob"}},'
                         ' {"issue_id": 12, "duration": 0, "user": {"login": "ana"}}]')
        result = vorl("issue", "stopwatch", "list", "--color", "never", cwd=repo)
        assert outcome(result) == (0, "#7   bob  1m0s\n#12  ana  0s\n", "")

    def test_list_empty_and_json(self, forge, vorl, repo):
        shown = vorl("--json", "issue", "stopwatch", "list", cwd=repo)
        assert [(w["issue_index"], w["seconds"], w["duration"]) for w in json.loads(shown.out)] == [
            (2, 99 * 3600, "99h0m0s")]
        forge.store().stopwatches.clear()
        empty = vorl("issue", "stopwatch", "list", cwd=repo)
        assert outcome(empty) == (0, "", "No active stopwatches.\n")


# ---- tracked time ---------------------------------------------------------------------------

DELETE_301 = ("DELETE", f"{ISSUE}/1/times/301", None)
QUESTION = "Delete tracked time entry #301 from issue #1? (yes/no): "


class TestTime:
    @pytest.mark.parametrize("duration,seconds", [("1h30m", 5400), ("0", 0), ("1.5s", 1), ("2h0.5m", 7230)])
    def test_add_sends_whole_seconds(self, forge, vorl, repo, duration, seconds):
        result = vorl("issue", "time", "add", "2", duration, cwd=repo)
        assert outcome(result) == (0, f"Added {seconds} seconds of tracked time to issue #2\n", "")
        assert requests(forge) == [("POST", f"{ISSUE}/2/times", {"time": seconds})]
        assert sent(forge)[0][2] == b'{"time":%d}' % seconds

    @pytest.mark.parametrize("duration,err", [
        ("-10m", "duration cannot be negative"),
        ("90", 'invalid duration "90": missing unit after 90'),
        ("5d", 'invalid duration "5d": unknown unit "d"'),
        ("soon", 'invalid duration "soon": expected a number at "soon"'),
    ])
    def test_add_refuses_bad_durations_before_sending(self, forge, vorl, repo, duration, err):
        result = vorl("issue", "time", "add", "2", duration, cwd=repo)
        assert outcome(result) == (1, "", f"Error: {err}\n")
        assert sent(forge) == []

    def test_list_shows_issue_numbers_not_internal_ids(self, forge, vorl, repo):
        forge.store().add_time(issue(forge, 6), 90, id=302, created="2024-03-14T08:05:00Z")
        forge.store().add_time(issue(forge, 6), 30, user="bob", id=303, created="2024-03-14T09:00:00Z")
        mine = vorl("issue", "time", "list", cwd=repo)
        assert outcome(mine) == (0,
                                 "301  #1  alice  5400s  2024-03-04 11:00\n"
                                 "302  #6  alice  90s    2024-03-14 08:05\n", "")
        of_six = vorl("issue", "time", "list", "6", cwd=repo)
        assert outcome(of_six) == (0,
                                   "302  #6  alice  90s  2024-03-14 08:05\n"
                                   "303  #6  bob    30s  2024-03-14 09:00\n", "")
        assert requests(forge) == [("GET", "/user/times", None), ("GET", f"{ISSUE}/6/times", None)]

    def test_list_without_the_issue_shows_the_id_the_server_sent(self, forge, vorl, repo):
        forge.fault("bad_json", method="GET", path="/user/times",
                    body='[{"id": 9, "issue_id": 106, "user_name": "alice", "time": 60,'
                         ' "created": "2024-03-14T08:05:00+01:00", "issue": null}]')
        result = vorl("issue", "time", "list", cwd=repo)
        assert outcome(result) == (0, "9  #106  alice  60s  2024-03-14 08:05\n", "")

    def test_list_empty_notices(self, forge, vorl, repo):
        for_issue = vorl("issue", "time", "list", "2", cwd=repo)
        assert outcome(for_issue) == (0, "", "No tracked time entries for issue #2.\n")
        issue(forge, 1).times.clear()
        mine = vorl("issue", "time", "list", cwd=repo)
        assert outcome(mine) == (0, "", "No tracked time entries.\n")

    @pytest.mark.parametrize("answer,deleted", [
        ("yes\n", True), ("y\n", True), ("yes please\n", True), ("  y  \n", True), ("yes", True),
        ("Y\n", False), ("YES\n", False), ("no\n", False), ("\n", False), ("", False),
        ("please yes\n", False),
    ])
    def test_delete_asks_first(self, forge, vorl, repo, answer, deleted):
        result = vorl("issue", "time", "delete", "1", "301", cwd=repo, input=answer)
        if deleted:
            assert outcome(result) == (0, QUESTION + "Deleted tracked time entry #301 from issue #1\n", "")
            assert requests(forge) == [DELETE_301]
        else:
            assert outcome(result) == (0, QUESTION, "Cancelled.\n")
            assert sent(forge) == []
        assert (issue(forge, 1).times == []) == deleted

    @pytest.mark.parametrize("flag", ["-y", "--yes"])
    def test_delete_with_yes_does_not_ask(self, forge, vorl, repo, flag):
        result = vorl("issue", "time", "delete", "1", "301", flag, cwd=repo)
        assert outcome(result) == (0, "Deleted tracked time entry #301 from issue #1\n", "")
        assert requests(forge) == [DELETE_301]

    def test_delete_unknown_entry_passes_the_server_error(self, forge, vorl, repo):
        result = vorl("issue", "time", "delete", "1", "999", "-y", cwd=repo)
        assert (result.code, result.out) == (1, "")
        assert "tracked time does not exist" in result.err


def test_groups_print_their_help(forge, vorl, repo):
    for group, commands in [("reaction", ["add", "list", "remove"]),
                            ("stopwatch", ["cancel", "list", "start", "stop"]),
                            ("time", ["add", "delete", "list"])]:
        result = vorl("issue", group, cwd=repo)
        assert result.code == 0
        for name in commands:
            assert f"\n  {name} " in result.out
    assert sent(forge) == []
