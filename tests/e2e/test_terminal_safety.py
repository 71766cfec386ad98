"""What server text can and cannot do to a reader's terminal, and typed numbers that must not
reach another endpoint."""
import os
import pty
import re
import subprocess

import pytest

from command_helpers import token_repo
from forge.harness import vorl_binary

# A clipboard write, a screen clear, a bell, a lone carriage return and the C1 control CSI.
HOSTILE_TITLE = "Pwn\x1b]52;c;ZWNobyBoaQ==\x07 \x1b[2J\r\u009b31mred"
HOSTILE_BODY = "line one\r\nsteal \x1b]52;c;eA==\x07 \x1b[1;1H\x7f done"
SGR = re.compile(rb"\x1b\[[0-9;]*m")


@pytest.fixture
def repo(git_repo, env, forge):
    forge.state.add_issue("team/tool", HOSTILE_TITLE, body=HOSTILE_BODY, number=40, labels=["bug"])
    return token_repo(git_repo, env)


def on_terminal(env, cwd, *args):
    """Runs vorl with standard output on a pseudo-terminal; returns what the terminal received."""
    controller, terminal = pty.openpty()
    proc = subprocess.Popen([vorl_binary(), *args], cwd=cwd, env=env, stdin=subprocess.DEVNULL,
                            stdout=terminal, stderr=subprocess.PIPE)
    os.close(terminal)
    received = b""
    while True:
        try:
            chunk = os.read(controller, 65536)
        except OSError:  # the terminal's other end is closed
            break
        if not chunk:
            break
        received += chunk
    proc.wait(timeout=60)
    os.close(controller)
    assert proc.returncode == 0, proc.stderr
    return received.replace(b"\r\n", b"\n")


@pytest.mark.parametrize("args", [["issue", "list"], ["issue", "show", "40"]])
def test_only_our_colour_codes_reach_the_terminal(env, repo, args):
    shown = on_terminal(dict(env, TERM="xterm"), repo, *args)
    assert SGR.search(shown), "colour is on for a terminal"
    controls = SGR.sub(b"", shown)
    assert b"\x1b" not in controls and b"\x07" not in controls and b"\xc2\x9b" not in controls
    assert "Pwn^[]52;c;ZWNobyBoaQ==^G ^[[2J^M^[[31mred".encode() in controls


def test_bodies_keep_crlf_and_show_the_rest_in_caret_notation(vorl, repo):
    result = vorl("issue", "show", "40", cwd=repo)
    assert result.code == 0, result.err
    assert result.stdout.endswith(b"line one\r\nsteal ^[]52;c;eA==^G ^[[1;1H^? done\n")


def test_json_keeps_the_server_text_as_sent(vorl, repo):
    result = vorl("--json", "issue", "show", "40", cwd=repo)
    assert result.code == 0, result.err
    assert '"title": "Pwn\\u001b]52;c;ZWNobyBoaQ==\\u0007 \\u001b[2J\\r\u009b31mred"' in result.out


@pytest.mark.parametrize("args,message", [
    (["issue", "show", ".."], 'invalid issue number: parsing "..": invalid syntax'),
    (["issue", "1/../.."], 'invalid issue number: parsing "1/../..": invalid syntax'),
    (["issue", "view", "-1"], 'invalid issue number: parsing "-1": invalid syntax'),
    (["pr", "show", "../../.."], 'invalid pull request number: parsing "../../..": invalid syntax'),
    (["pr", "4?x=1"], 'invalid pull request number: parsing "4?x=1": invalid syntax'),
])
def test_typed_numbers_are_checked_before_anything_is_sent(vorl, repo, forge, args, message):
    forge.clear_log()
    result = vorl(*args, cwd=repo)
    assert (result.code, result.out) == (1, "")
    assert result.err == f"Error: {message}\n"
    assert forge.requests == []


def test_a_valid_number_is_sent_as_typed(vorl, repo, forge):
    forge.clear_log()
    assert vorl("issue", "show", "040", cwd=repo).code == 0
    assert [r.api_path for r in forge.requests] == ["/repos/team/tool/issues/040"]
