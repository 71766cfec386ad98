"""Failures on the editor road of every template command: each is one clear error, nothing is
sent and no temporary file stays behind."""
import os

import pytest

from editor_session import edit_on_terminal

COMMANDS = [["issue", "create"], ["issue", "edit", "1"], ["pr", "create"]]


@pytest.mark.parametrize("command", COMMANDS, ids=lambda c: " ".join(c[:2]))
@pytest.mark.parametrize("step,tmpdir,error", [
    ("fail", None, "Error: editor: exit status 3\n"),
    ("interrupt", None, "Error: editor: signal: interrupt\n"),
    ("killed", None, "Error: editor: signal: killed\n"),
    ("delete", None, "Error: open {path}: No such file or directory\n"),
    ("keep", "missing", "Error: creating temp file: "),
])
def test_editor_road_failure(forge, repo, env, tmp_path, editor, command, step, tmpdir, error):
    extra = {"TMPDIR": str(tmp_path / tmpdir)} if tmpdir else {}
    s = edit_on_terminal(env, command, repo, editor, [step], extra_env=extra)
    path = s.runs[0]["argv"][-1] if s.runs else ""
    assert (s.code, s.out) == (1, "")
    assert s.err.startswith(error.format(path=path)), s.err
    assert [r for r in forge.requests if r.method != "GET"] == []
    assert os.listdir(env["TMPDIR"]) == []


def test_a_correction_that_cannot_be_written_back(forge, repo, env, editor):
    # The saved file becomes a link to vorl's own command line, which reads as a template
    # (its first line, the program name "#", is a comment) and cannot be written.
    s = edit_on_terminal(env, ["issue", "create", "\ntitle: T\nlabels: bgu\n"], repo, editor,
                        [{"link": "/proc/self/cmdline"}], argv0="#")
    assert (s.code, s.out) == (1, "")
    assert s.err == f"Error: writing corrections: write {s.runs[0]['argv'][-1]}: Invalid argument\n"
    assert [r for r in forge.requests if r.method != "GET"] == []
    assert os.listdir(env["TMPDIR"]) == []


@pytest.mark.parametrize("signal_name,status", [("SIGTERM", -15), ("SIGHUP", -1)])
def test_vorl_ended_by_a_signal_while_the_editor_runs_leaves_no_file(forge, repo, env, editor,
                                                                     signal_name, status):
    s = edit_on_terminal(env, ["issue", "create"], repo, editor, [signal_name])
    assert s.code == status
    assert len(s.runs) == 1 and os.path.basename(s.runs[0]["argv"][-1]).startswith("vorl-issue-")
    assert [r for r in forge.requests if r.method != "GET"] == []
    assert os.listdir(env["TMPDIR"]) == []
