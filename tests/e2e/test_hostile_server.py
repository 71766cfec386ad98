"""Hostile and broken servers end to end: whatever the server (or what stands for it on the
wire) does, a command ends with one "Error: ..." line on standard error and status 1, writes
nothing on standard output, never leaks the token and leaves no temporary file; Ctrl-C ends a
stalled request at once."""
import os
import signal
import socket
import subprocess
import time

import pytest

from command_helpers import ALICE_TOKEN
from forge.harness import vorl_binary

ISSUES = "/repos/team/tool/issues"


def assert_one_error_line(result, env, contains=""):
    assert result.code == 1, result
    assert result.stdout == b""
    lines = result.err.splitlines()
    assert len(lines) == 1 and lines[0].startswith("Error: "), result.err[:2000]
    assert contains in lines[0]
    assert len(lines[0]) < 2000  # a huge body is never echoed
    assert ALICE_TOKEN not in result.err
    assert os.listdir(env["TMPDIR"]) == []


WRONG_TYPES = '[{"number": "seven", "title": 5, "labels": {}}]'

# (fault keyword arguments, text the error line contains)
ANSWERS = [
    pytest.param(dict(kind="html", status=502), "502 Bad Gateway (the server answered with an HTML page)",
                 id="html-on-error"),
    pytest.param(dict(kind="html", status=200), "unmarshaling response", id="html-on-success"),
    pytest.param(dict(kind="bad_json"), "unmarshaling response", id="truncated-json"),
    pytest.param(dict(kind="bad_json", body=WRONG_TYPES), "unmarshaling response", id="wrong-types"),
    pytest.param(dict(kind="big"), "unmarshaling response", id="50MB-body"),
    pytest.param(dict(kind="big", status=500), "500", id="50MB-error-body"),
    pytest.param(dict(kind="redirect", times=None), "too many redirects", id="redirect-loop"),
    pytest.param(dict(kind="close"), "", id="closed-before-answer"),
    pytest.param(dict(kind="truncate"), "", id="closed-mid-body"),
]


@pytest.mark.parametrize("fault, contains", ANSWERS)
def test_broken_answers(vorl, env, forge, ssh_repo, fault, contains):
    params = dict(fault)
    kind = params.pop("kind")
    params.setdefault("times", 1)
    forge.fault(kind, method="GET", path=ISSUES, **params)
    assert_one_error_line(vorl("issue", "list", cwd=ssh_repo), env, contains)


@pytest.mark.parametrize("fault, contains", ANSWERS[:5])
def test_broken_answers_to_a_single_record(vorl, env, forge, ssh_repo, fault, contains):
    params = dict(fault)
    kind = params.pop("kind")
    if kind == "bad_json" and "body" in params:
        params["body"] = '{"number": "seven", "title": 5}'
    forge.fault(kind, method="GET", path=ISSUES + "/1", **params)
    assert_one_error_line(vorl("issue", "show", "1", cwd=ssh_repo), env, contains)


def nested(levels):
    return "[" * levels + "]" * levels


# Every reader of an answer refuses one nested past the limit before printing anything: the
# records' decoder (one record, or a listing's pages), the re-indenter of --json (5 000 levels
# in 10 KB once made 50 MB of output), jq's input, `vorl api`'s output; 100 000 levels once
# crashed them.
@pytest.mark.parametrize("argv, path, levels", [
    (["label", "list"], "/repos/team/tool/labels", 100_000),
    (["issue", "show", "1"], ISSUES + "/1", 100_000),
    (["--json", "label", "list"], "/repos/team/tool/labels", 5_000),
    (["--json", "--jq", ".title", "issue", "show", "1"], ISSUES + "/1", 100_000),
    (["api", "repos/team/tool/labels"], "/repos/team/tool/labels", 100_000),
    (["api", "--paginate", "repos/team/tool/labels"], "/repos/team/tool/labels", 513),
], ids=["list", "record", "json", "jq", "api", "api-paginate"])
def test_answers_nested_too_deeply(vorl, env, forge, ssh_repo, argv, path, levels):
    forge.fault("bad_json", method="GET", path=path, body=nested(levels), times=None)
    result = vorl(*argv, cwd=ssh_repo)
    assert_one_error_line(result, env)
    assert result.err == "Error: the server's answer is nested too deeply\n"


def test_answers_nested_to_the_limit_are_read(vorl, forge, ssh_repo):
    forge.fault("bad_json", method="GET", path="/repos/team/tool/labels", body=nested(512), times=None)
    result = vorl("api", "repos/team/tool/labels", cwd=ssh_repo)
    assert result.code == 0, result.err
    assert result.stdout.count(b"[") == 512


@pytest.mark.parametrize("kind, words", [
    ("wrong_host", "forge.example"),
    ("expired", "expired"),
    ("self_signed", "self"),
])
def test_certificates_that_must_be_refused(vorl, env, forge, ssh_repo, kind, words):
    forge.tls_fault("forge.example", kind)
    result = vorl("issue", "list", cwd=ssh_repo)
    assert_one_error_line(result, env, words)
    assert forge.requests == []  # not one request got through the handshake


def test_ctrl_c_ends_a_stalled_request_at_once(env, forge, ssh_repo):
    stall = forge.fault("stall", method="GET", path=ISSUES)
    child = subprocess.Popen([vorl_binary(), "issue", "list"], cwd=ssh_repo, env=env,
                             stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                             stderr=subprocess.PIPE)
    try:
        for _ in range(600):  # the request reaches the server, and then nothing comes back
            if stall.hits:
                break
            time.sleep(0.05)
        assert stall.hits == 1
        assert child.poll() is None
        child.send_signal(signal.SIGINT)
        out, _ = child.communicate(timeout=30)
    finally:
        stall.release.set()
        if child.poll() is None:
            child.kill()
            child.wait()
    assert child.returncode != 0
    assert out == b""
    assert os.listdir(env["TMPDIR"]) == []


def test_an_unreachable_proxy_is_named_beside_the_forge(vorl, repo):
    with socket.socket() as s:  # a port nothing listens on any more
        s.bind(("127.0.0.1", 0))
        port = s.getsockname()[1]
    result = vorl("issue", "list", cwd=repo, env={"https_proxy": f"http://127.0.0.1:{port}", "HTTPS_PROXY": None})
    assert (result.code, result.out) == (1, "")
    assert result.err == (f"Error: connecting to forge.example (through proxy 127.0.0.1:{port}): "
                          "Couldn't connect to server\n")


@pytest.mark.parametrize("args, error", [
    (["release", "view", ".."], 'invalid tag ".."'),
    (["release", "view", "."], 'invalid tag "."'),
    (["release", "delete", "..", "-y"], 'invalid tag ".."'),
    (["search", "repos", "x", "--owner", ".."], 'looking up owner "..": invalid user ".."'),
    (["api", "repos/{owner}/{repo}/labels", "-R", "team/.."], None),  # -R refuses it itself
])
def test_dot_segments_never_steer_a_request(vorl, env, forge, repo, args, error):
    """`releases/tags/..` would be GET releases/ : a segment that would leave its level is
    refused before anything is sent."""
    result = vorl(*args, cwd=repo)
    assert_one_error_line(result, env, error or "")
    if error:
        assert result.err == f"Error: {error}\n"
    assert forge.requests == []
