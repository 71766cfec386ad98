"""A forge on this machine over plain http (http://localhost:PORT): tokens go to loopback hosts
only, with the credential look-up, login and the status lines working as for https; every other
http host keeps being refused, and no redirect carries the token from https down to http."""
import subprocess

import pytest

from command_helpers import ALICE_TOKEN, token_repo

VERSION = "11.0.1+gitea-1.22.0"


@pytest.fixture(params=["localhost", "127.0.0.1"])
def local(request, forge):
    """(host, base URL) of the double's plain-http port, serving forge.example's data."""
    host = request.param
    forge.state.alias(host, "forge.example")
    return host, f"http://{host}:{forge.plain_port}"


def searches(forge):
    return [(r.host, r.headers.get("Authorization")) for r in forge.requests
            if r.api_path == "/repos/issues/search"]


def filled(env, host):
    done = subprocess.run(["git", "credential", "fill"], env=dict(env, GIT_TERMINAL_PROMPT="0"),
                          input=f"protocol=https\nhost={host}\n\n", capture_output=True, text=True)
    return done.stdout if done.returncode == 0 else ""


def test_server_wide_listing_sends_the_stored_token(vorl, forge, outside, store_credential, local):
    host, url = local
    store_credential(host, "alice", ALICE_TOKEN)
    result = vorl("issues", "-g", "--instance", url, "--debug", cwd=outside)
    assert result.code == 0, result.err
    assert "team/tool#1" in result.out
    assert f"debug: credential source: git credential fill (host={host})" in result.err
    assert searches(forge) == [(host, f"token {ALICE_TOKEN}")]
    assert ALICE_TOKEN not in result.out + result.err


def test_login_with_token_stores_it_and_later_runs_use_it(vorl, env, forge, outside, local):
    host, url = local
    result = vorl("login", "--with-token", "--alias", "dev", url, cwd=outside, input=ALICE_TOKEN)
    assert (result.code, result.err) == (0, "")
    assert result.out == (f"instance dev: {url} (version {VERSION})\n"
                          "authenticated as alice; token handed to git credential approve\n"
                          "default instance: dev\n")
    assert f"password={ALICE_TOKEN}" in filled(env, host)
    assert vorl("issues", "-g", cwd=outside).code == 0
    assert searches(forge) == [(host, f"token {ALICE_TOKEN}")]


def test_login_without_a_stored_token_says_how_to_add_one(vorl, forge, outside, local):
    host, url = local
    result = vorl("login", url, cwd=outside)
    assert (result.code, result.err) == (0, "")
    assert result.out.splitlines()[1] == (
        f"no credentials for {host} found via git credential fill; --global needs a token: "
        f"vorl login --with-token {url} < token-file")


@pytest.mark.parametrize("args, message", [
    (["issues", "-g", "--instance", "http://forge.example"],
     "instance http://forge.example uses http; tokens are only sent over https"),
    (["issues", "-g", "--instance", "http://localhost.example"],
     "instance http://localhost.example uses http; tokens are only sent over https"),
    (["login", "--with-token", "http://10.0.0.1:3000"],
     "--with-token: instance http://10.0.0.1:3000 uses http; tokens are only sent over https"),
])
def test_other_http_hosts_are_still_refused(vorl, forge, outside, store_credential, args, message):
    store_credential("forge.example", "alice", ALICE_TOKEN)
    result = vorl(*args, cwd=outside, input=ALICE_TOKEN)
    assert (result.code, result.out, result.err) == (1, "", f"Error: {message}\n")
    assert forge.requests == []


def test_a_redirect_from_https_to_http_is_refused(vorl, env, forge, git_repo):
    repo = token_repo(git_repo, env, "git@forge.example:team/tool.git")
    forge.fault("redirect", method="GET", path="/repos/team/tool/issues", to_scheme="http")
    result = vorl("issue", "list", cwd=repo)
    assert (result.code, result.out) == (1, "")
    assert result.err == ("Error: redirect from https to http refused: tokens are not sent in clear "
                          "text (http://forge.example/api/v1/repos/team/tool/issues"
                          "?limit=20&page=1&sort=latest&state=open&type=issues)\n")
    assert len(forge.requests) == 1
