"""What server text can and cannot do to a reader's terminal."""
import re

import pytest

from command_helpers import token_repo
from terminal import run_on_terminal

# A clipboard write, a screen clear, a bell, a lone carriage return and the C1 control CSI.
HOSTILE_TITLE = "Pwn\x1b]52;c;ZWNobyBoaQ==\x07 \x1b[2J\r\u009b31mred"
HOSTILE_BODY = "line one\r\nsteal \x1b]52;c;eA==\x07 \x1b[1;1H\x7f done"
SGR = re.compile(rb"\x1b\[[0-9;]*m")


@pytest.fixture
def hostile_repo(git_repo, env, forge):
    forge.state.add_issue("team/tool", HOSTILE_TITLE, body=HOSTILE_BODY, number=40, labels=["bug"])
    return token_repo(git_repo, env)


@pytest.mark.parametrize("args", [["issue", "list"], ["issue", "show", "40"]])
def test_only_our_colour_codes_reach_the_terminal(env, hostile_repo, args):
    run = run_on_terminal(env, args, hostile_repo, stdin=False, extra_env={"TERM": "xterm"})
    assert run.code == 0, run.err
    shown = run.shown.replace(b"\r\n", b"\n")
    assert SGR.search(shown), "colour is on for a terminal"
    controls = SGR.sub(b"", shown)
    assert b"\x1b" not in controls and b"\x07" not in controls and b"\xc2\x9b" not in controls
    assert "Pwn^[]52;c;ZWNobyBoaQ==^G ^[[2J^M^[[31mred".encode() in controls


def test_bodies_keep_crlf_and_show_the_rest_in_caret_notation(vorl, hostile_repo):
    result = vorl("issue", "show", "40", cwd=hostile_repo)
    assert result.code == 0, result.err
    assert result.stdout.endswith(b"line one\r\nsteal ^[]52;c;eA==^G ^[[1;1H^? done\n")


def test_json_keeps_the_server_text_as_sent(vorl, hostile_repo):
    result = vorl("--json", "issue", "show", "40", cwd=hostile_repo)
    assert result.code == 0, result.err
    assert '"title": "Pwn\\u001b]52;c;ZWNobyBoaQ==\\u0007 \\u001b[2J\\r\u009b31mred"' in result.out
