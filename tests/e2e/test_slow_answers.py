"""A spinner for answers slow to come: on a terminal's standard error after a second without
an answer, saying what is awaited, erased before anything is shown; never elsewhere."""
import re

from terminal import run_on_terminal

ROW = "#1  open  Crash when config file is empty"


def test_a_slow_answer_shows_a_spinner_that_is_gone_before_the_rows(forge, env, ssh_repo):
    forge.fault("delay", path="/repos/team/tool/issues", seconds=2.5)
    run = run_on_terminal(env, ["issue", "list"], ssh_repo, stderr=True, size=(24, 120),
                          extra_env={"NO_COLOR": "1"})
    assert run.code == 0
    shown = run.shown.decode()
    frames = re.findall(r"\r[|/\\-] Waiting for forge\.example to answer GET /repos/team/tool/issues\u2026\x1b\[K",
                        shown)
    assert frames, shown
    before, _, rows = shown.rpartition("\r\x1b[K")
    assert "Waiting" in before and "Waiting" not in rows and ROW in rows


def test_no_spinner_when_standard_error_is_not_a_terminal_or_the_answer_is_quick(forge, env, ssh_repo):
    forge.fault("delay", path="/repos/team/tool/issues", seconds=2.5)
    slow = run_on_terminal(env, ["issue", "list"], ssh_repo, extra_env={"NO_COLOR": "1"})
    assert (slow.code, slow.err) == (0, "") and "Waiting" not in slow.shown.decode()
    quick = run_on_terminal(env, ["issue", "list"], ssh_repo, stderr=True, extra_env={"NO_COLOR": "1"})
    assert quick.code == 0 and "Waiting" not in quick.shown.decode() and "\x1b[K" not in quick.shown.decode()


def test_a_narrow_spinner_line_is_cut_to_the_terminal(forge, env, ssh_repo):
    forge.fault("delay", path="/repos/team/tool/issues", seconds=2.5)
    run = run_on_terminal(env, ["issue", "list"], ssh_repo, stderr=True, size=(24, 30), extra_env={"NO_COLOR": "1"})
    frames = re.findall(r"\r([|/\\-] Waiting[^\r]*?)\x1b\[K", run.shown.decode())
    assert frames and all(len(f) <= 29 and f.endswith("\u2026") for f in frames), frames
