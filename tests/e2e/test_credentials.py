"""Client set-up end to end: the token from git's configuration or credential helper, the
redirect-host lookup, the debug lines, one connection for a command's requests, and that
connection opened while the helper answers, with nothing sent before the token is known."""
import os
import pathlib
import subprocess
import time

import pytest

from forge.harness import run_vorl, vorl_binary

ROOT = pathlib.Path(__file__).resolve().parents[2]
ALICE = "alice-token-0123456789"


@pytest.fixture
def probe(env, tmp_path):
    binary = os.environ.get("VORL_PROBE", str(ROOT / "build/default/tests/vorl_probe"))

    def run(*args, cwd=None, env=None):
        return run_vorl(binary, base_env, args, cwd=cwd, env=env, link_dir=str(tmp_path / "argv0"))
    base_env = env
    return run


@pytest.fixture
def ssh_checkout(git_repo):
    """team/tool over SSH, with no token configured."""
    return git_repo("git@forge.example:team/tool.git")


def git_config(repo, env, *args):
    subprocess.run(["git", "config", *args], cwd=repo, env=env, check=True)


def test_vorl_token_asks_no_helper_and_sends_no_head(probe, ssh_checkout, env, forge, tmp_path):
    git_config(ssh_checkout, env, "vorl.token", ALICE)
    trace = tmp_path / "git-trace"
    result = probe("--debug", "get", "version", cwd=ssh_checkout, env={"GIT_TRACE": str(trace)})
    assert result.code == 0, result.err
    assert result.err.splitlines() == [
        f"debug: credential source: git config vorl.token (token length={len(ALICE)})",
        "debug: GET https://forge.example/api/v1/version",
    ]
    assert [(r.method, r.api_path) for r in forge.requests] == [("GET", "/version")]
    assert forge.requests[0].headers["Authorization"] == f"token {ALICE}"
    assert "credential" not in trace.read_text()


def test_stored_password_containing_equals_is_used_whole(probe, ssh_checkout, forge, store_credential, tmp_path):
    forge.state.add_user("dave", token="tok=with=equals")
    store_credential("forge.example", "dave", "tok=with=equals")
    trace = tmp_path / "git-trace"
    result = probe("--debug", "get", "user", cwd=ssh_checkout, env={"GIT_TRACE": str(trace)})
    assert result.code == 0, result.err
    assert '"login":"dave"' in result.out.replace(" ", "")
    assert forge.requests[-1].headers["Authorization"] == "token tok=with=equals"
    assert "debug: credential source: git credential fill (host=forge.example) (token length=15)" in result.err
    # the token reaches git only on standard input, and is never shown
    assert "tok=with=equals" not in trace.read_text()
    assert "tok=with=equals" not in result.err


def test_no_stored_credential_fails_after_the_redirect_check(probe, ssh_checkout, forge):
    result = probe("get", "version", cwd=ssh_checkout)
    assert result.code == 1
    assert result.err == ("Error: getting credentials: no credentials for forge.example (via git credential fill); "
                          "store a token with `vorl login --with-token https://forge.example < token-file`\n")
    head, = forge.requests
    assert (head.method, head.path, head.host) == ("HEAD", "/api/v1", "forge.example")
    assert "Authorization" not in head.headers


@pytest.mark.parametrize("debug", [["--debug"], []])
def test_credential_of_the_host_the_api_root_redirects_to(probe, ssh_checkout, forge, store_credential, debug):
    """That host's token is for that host: the requests go there, never to the one that
    redirected (also while the look-up runs beside the connection made for the first request)."""
    forge.redirect_api_root("code.example")
    forge.state.host("code.example").add_user("alice", token=ALICE)
    store_credential("code.example", "alice", ALICE)
    result = probe(*debug, "get", "user", cwd=ssh_checkout)
    assert result.code == 0, result.err
    if debug:
        assert result.err.splitlines() == [
            f"debug: credential source: git credential fill (host=forge.example) (token length={len(ALICE)})",
            "debug: GET https://code.example/api/v1/user"]
    head, get = forge.requests
    assert (head.method, head.host, head.headers.get("Authorization")) == ("HEAD", "forge.example", None)
    assert (get.method, get.host, get.headers["Authorization"]) == ("GET", "code.example", f"token {ALICE}")


def test_one_connection_carries_all_requests_of_a_client(probe, ssh_checkout, env, forge):
    git_config(ssh_checkout, env, "vorl.token", ALICE)
    result = probe("get", "version", "user", "repos/team/tool/labels", cwd=ssh_checkout)
    assert result.code == 0, result.err
    assert len(forge.requests) == 3
    assert len(forge.connections()) == 1


def test_redirect_to_another_host_is_followed_without_the_token(probe, ssh_checkout, env, forge):
    git_config(ssh_checkout, env, "vorl.token", ALICE)
    forge.fault("redirect", method="GET", path="/api/v1/version", to_host="mirror.example", status=302)
    result = probe("--debug", "get", "version", cwd=ssh_checkout)
    assert result.code == 0, result.err
    first, second = forge.requests
    assert (first.host, first.headers["Authorization"]) == ("forge.example", f"token {ALICE}")
    assert second.host == "mirror.example" and "Authorization" not in second.headers
    assert "debug: GET https://mirror.example/api/v1/version" in result.err


def test_decoded_records_reach_the_caller(probe, ssh_checkout, env, forge):
    git_config(ssh_checkout, env, "vorl.token", ALICE)
    result = probe("label-names", cwd=ssh_checkout)
    assert (result.code, result.out) == (0, "bug, docs, enhancement, Good First Issue\n")
    assert forge.requests[0].raw_query == "limit=50"


def test_unreachable_host_reports_the_transport_error(probe, git_repo, env):
    repo = git_repo("https://forge.invalid/team/tool.git")
    git_config(repo, env, "vorl.token", ALICE)
    result = probe("get", "version", cwd=repo, env={"https_proxy": None, "HTTPS_PROXY": None})
    assert result.code == 1
    assert result.err == "Error: connecting to forge.invalid: Couldn't resolve host name\n"


def held_helper(repo, env, tmp_path, answer):
    """git's only credential helper for `repo`: waits until the returned file exists, then
    prints `answer` (a token, or None for no credential). Returns the file."""
    release = tmp_path / "release"
    script = tmp_path / "helper.sh"
    reply = f"echo username=alice; echo password={answer}" if answer else "true"
    script.write_text("#!/bin/sh\n[ \"$1\" = get ] || exit 0\n"
                      f"while [ ! -e '{release}' ]; do sleep 0.02; done\n{reply}\n")
    script.chmod(0o755)
    git_config(repo, env, "--add", "credential.helper", "")  # drop the global store helper
    git_config(repo, env, "--add", "credential.helper", str(script))
    return release


def run_held(repo, env, forge, release, *args):
    """Runs vorl with the helper holding back its answer: the connection opens and carries
    nothing until the helper has answered. Returns (exit status, stderr text)."""
    child = subprocess.Popen([vorl_binary(), *args], cwd=repo, env=env, stdin=subprocess.DEVNULL,
                             stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    try:
        for _ in range(600):
            if forge.server.log.opened_connections:
                break
            time.sleep(0.05)
        time.sleep(0.2)  # a request sent too early would reach the log meanwhile
        assert len(forge.server.log.opened_connections) == 1
        assert forge.requests == []
        release.touch()
        _, err = child.communicate(timeout=60)
    finally:
        if child.poll() is None:
            child.kill()
            child.wait()
    return child.returncode, err.decode()


def test_request_waits_on_the_connection_opened_during_the_look_up(git_repo, env, forge, tmp_path):
    repo = git_repo()  # no vorl.token: the token comes from the helper
    release = held_helper(repo, env, tmp_path, ALICE)
    code, err = run_held(repo, env, forge, release, "label", "list")
    assert code == 0, err
    get, = forge.requests
    assert (get.method, get.api_path, get.headers["Authorization"]) == (
        "GET", "/repos/team/tool/labels", f"token {ALICE}")
    assert forge.server.log.opened_connections == [get.connection]


def test_failed_look_up_leaves_the_early_connection_unused(git_repo, env, forge, tmp_path):
    repo = git_repo()  # no vorl.token: the token comes from the helper
    release = held_helper(repo, env, tmp_path, None)
    code, err = run_held(repo, env, forge, release, "label", "list")
    assert (code, err) == (1, "Error: getting credentials: no credentials for forge.example "
                              "(via git credential fill); store a token with "
                              "`vorl login --with-token https://forge.example < token-file`\n")
    early = forge.server.log.opened_connections[0]
    # Only the look-up's own redirect check went out, without a token, on a connection of its own.
    head, = forge.requests
    assert (head.method, head.path, head.connection != early) == ("HEAD", "/api/v1", True)
    assert "Authorization" not in head.headers
