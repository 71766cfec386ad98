"""`login` and `logout`: the instance registry in the global git configuration, the server and
token checks, and the hand-over of tokens to the real git credential store."""
import os
import subprocess

import pytest

from forge.harness import git, vorl_binary
from terminal import run_on_terminal

ALICE = "alice-token-0123456789"
VERSION = "11.0.1+gitea-1.22.0"
NO_CREDENTIALS = ("no credentials for forge.example found via git credential fill; --global needs a "
                  "token: vorl login --with-token https://forge.example < token-file")

ALIAS_SECTION = ("invalid alias \"alias\": vorl.alias holds command aliases; choose another name with --alias")


def registry(env):
    """The vorl.* entries of the global git configuration."""
    done = subprocess.run(["git", "config", "--global", "--get-regexp", r"^vorl\."], env=env,
                          capture_output=True, text=True)
    return dict(line.split(" ", 1) for line in done.stdout.splitlines())


def filled(env, host):
    """What `git credential fill` answers for https://host (empty when nothing is stored)."""
    done = subprocess.run(["git", "credential", "fill"], env=dict(env, GIT_TERMINAL_PROMPT="0"),
                          input=f"protocol=https\nhost={host}\n\n", capture_output=True, text=True)
    return done.stdout if done.returncode == 0 else ""


def api_calls(forge):
    return [(r.method, r.api_path, r.headers.get("Authorization")) for r in forge.requests]


class TestRegistration:
    def test_bare_host_becomes_the_first_and_default_instance(self, vorl, env, forge, outside):
        result = vorl("login", "  forge.example//  ", cwd=outside)
        assert (result.code, result.err) == (0, "")
        assert result.out == (f"instance forge.example: https://forge.example (version {VERSION})\n"
                              f"{NO_CREDENTIALS}\ndefault instance: forge.example\n")
        assert registry(env) == {"vorl.forge.example.url": "https://forge.example",
                                 "vorl.default": "forge.example"}
        # the server check carries no token; the credential lookup asks the API root for a redirect
        assert api_calls(forge) == [("GET", "/version", None), ("HEAD", "/", None)]

    @pytest.mark.parametrize("make_default", [False, True])
    def test_a_second_instance_takes_the_default_only_when_asked(self, vorl, env, forge, outside,
                                                                 make_default):
        assert vorl("login", "forge.example", cwd=outside).code == 0
        flags = ["--default"] if make_default else []
        result = vorl("login", "--alias", "other", *flags, "https://Other.Example:8443/", cwd=outside)
        assert result.code == 0, result.err
        lines = result.out.splitlines()
        assert lines[0] == f"instance other: https://Other.Example:8443 (version {VERSION})"
        assert lines[2:] == (["default instance: other"] if make_default else [])
        assert registry(env) == {"vorl.forge.example.url": "https://forge.example",
                                 "vorl.other.url": "https://Other.Example:8443",
                                 "vorl.default": "other" if make_default else "forge.example"}

    def test_login_again_overwrites_the_alias(self, vorl, env, forge, outside):
        assert vorl("login", "--alias", "work", "forge.example", cwd=outside).code == 0
        assert vorl("login", "--alias", "work", "https://other.example", cwd=outside).code == 0
        assert registry(env) == {"vorl.work.url": "https://other.example", "vorl.default": "work"}

    def test_a_stored_credential_is_verified_but_not_stored_again(self, vorl, env, forge, outside,
                                                                   store_credential, tmp_path):
        store_credential("forge.example", "alice", ALICE)
        trace = tmp_path / "trace"
        result = vorl("login", "forge.example", cwd=outside, env={"GIT_TRACE": str(trace)})
        assert result.code == 0, result.err
        assert result.out.splitlines()[1] == "authenticated as alice"
        assert api_calls(forge) == [("GET", "/version", None), ("GET", "/user", f"token {ALICE}")]
        assert "credential approve" not in trace.read_text()

    @pytest.mark.parametrize("args, message", [
        (["ftp://forge.example"], 'invalid instance URL "ftp://forge.example": scheme must be https or http'),
        (["https://forge.example/?x=1"], 'invalid instance URL "https://forge.example/?x=1": want https://host[/path]'),
        (["https://forge.example/#top"], 'invalid instance URL "https://forge.example/#top": want https://host[/path]'),
        (["https://me@forge.example"],
         'invalid instance URL "https://forge.example": want https://host[/path] without user name or password'),
        (["https://me:TOKEN@forge.example"],
         'invalid instance URL "https://forge.example": want https://host[/path] without user name or password'),
        (["https://forge.example/%zz"], 'invalid instance URL "https://forge.example/%zz": parse '
                                        '"https://forge.example/%zz": invalid URL escape "%zz"'),
        (["https://[::1]:3000"], "invalid alias \"::1\": use letters, digits, '.', '_' or '-'"),
        (["--alias", "my alias", "forge.example"], "invalid alias \"my alias\": use letters, digits, '.', '_' or '-'"),
        (["--alias", "alias", "forge.example"], ALIAS_SECTION),
        (["alias"], ALIAS_SECTION),  # the host name as the alias
        ([], "missing instance URL (e.g. vorl login https://forge.example.org)"),
        (["--list", "forge.example"], "--list takes no URL"),
        (["--with-token", "http://forge.example"],
         "--with-token: instance http://forge.example uses http; tokens are only sent over https"),
    ])
    def test_refusals_come_before_any_request_or_write(self, vorl, env, forge, outside, args, message):
        result = vorl("login", *args, cwd=outside, input=ALICE)
        assert (result.code, result.out, result.err) == (1, "", f"Error: {message}\n")
        assert forge.requests == []
        assert registry(env) == {}

    def test_two_arguments_are_refused_by_the_argument_rule(self, vorl, outside, forge):
        result = vorl("login", "a.example", "b.example", cwd=outside)
        assert result.code == 1 and result.err.startswith("Error: ")
        assert forge.requests == []

    def test_a_server_that_does_not_answer_version_is_not_registered(self, vorl, env, forge, outside):
        forge.fault("html", method="GET", path="/version", status=404)
        result = vorl("login", "--with-token", "forge.example", cwd=outside, input=ALICE)
        assert result.code == 1
        assert result.err.startswith("Error: https://forge.example does not answer like a Forgejo instance: ")
        assert "404" in result.err
        assert [r.api_path for r in forge.requests] == ["/version"]
        assert registry(env) == {}
        assert filled(env, "forge.example") == ""

    def test_an_http_instance_is_registered_without_a_token(self, vorl, env, forge, outside, store_credential):
        # the double speaks TLS only, so the server check fails; the point is that no token is
        # looked up or sent before it
        store_credential("forge.example", "alice", ALICE)
        result = vorl("login", "http://forge.example", cwd=outside)
        assert result.code == 1
        assert result.err.startswith("Error: http://forge.example does not answer like a Forgejo instance: ")
        assert forge.requests == []


class TestWithToken:
    @pytest.mark.parametrize("piped", ["", " \n\t\n"])
    def test_blank_input_fails_before_any_request(self, vorl, env, forge, outside, piped):
        result = vorl("login", "--with-token", "forge.example", cwd=outside, input=piped)
        assert (result.code, result.out, result.err) == (1, "", "Error: --with-token: stdin is empty\n")
        assert forge.requests == []
        assert registry(env) == {}

    def test_a_terminal_on_stdin_is_refused(self, env, forge, outside):
        done = run_on_terminal(env, ["login", "--with-token", "forge.example"], outside, stdout=False)
        assert (done.code, done.out) == (1, "")
        assert done.err == ("Error: --with-token reads the token from stdin; pipe it in, e.g. "
                            "vorl login --with-token URL < token-file\n")
        assert forge.requests == []

    def test_unreadable_input_is_a_read_error(self, env, forge, outside):
        directory = os.open(outside, os.O_RDONLY)
        try:
            done = subprocess.run([vorl_binary(), "login", "--with-token", "forge.example"], cwd=outside,
                                  env=env, stdin=directory, capture_output=True, timeout=60)
        finally:
            os.close(directory)
        assert (done.returncode, done.stderr.decode()) == (1, "Error: reading token: Is a directory\n")
        assert forge.requests == []

    def test_a_rejected_token_is_neither_stored_nor_registered(self, vorl, env, forge, outside):
        result = vorl("login", "--with-token", "forge.example", cwd=outside, input="wrong-token\n")
        assert (result.code, result.out) == (1, "")
        assert result.err == "Error: token rejected by the server (401 Unauthorized)\n"
        assert api_calls(forge) == [("GET", "/version", None), ("GET", "/user", "token wrong-token")]
        assert registry(env) == {}
        assert filled(env, "forge.example") == ""

    def test_a_token_without_the_user_scope_is_stored_as_vorl(self, vorl, env, forge, outside):
        forge.fault("error", method="GET", path="/user", status=403,
                    message="token does not have at least one of required scope(s): [read:user]")
        result = vorl("login", "--with-token", "forge.example", cwd=outside, input=ALICE + "\n")
        assert (result.code, result.err) == (0, "")
        assert result.out == (f"instance forge.example: https://forge.example (version {VERSION})\n"
                              "token accepted (it lacks the read:user scope, so the user name is unknown); "
                              "token handed to git credential approve\n"
                              "default instance: forge.example\n")
        assert "username=vorl\n" in filled(env, "forge.example")
        assert f"password={ALICE}\n" in filled(env, "forge.example")

    def test_a_good_token_reaches_git_only_on_stdin(self, vorl, env, forge, outside, tmp_path):
        trace = tmp_path / "trace"
        result = vorl("--debug", "login", "--with-token", "forge.example", cwd=outside,
                      input=f"  {ALICE}\r\n", env={"GIT_TRACE": str(trace)})
        assert result.code == 0, result.err
        assert result.out.splitlines()[1] == "authenticated as alice; token handed to git credential approve"
        assert result.err == ("debug: GET https://forge.example/api/v1/version\n"
                              "debug: GET https://forge.example/api/v1/user\n")
        assert api_calls(forge) == [("GET", "/version", None), ("GET", "/user", f"token {ALICE}")]
        traced = trace.read_text()
        assert "credential approve" in traced
        assert ALICE not in traced + result.out + result.err
        answer = filled(env, "forge.example")
        assert "username=alice\n" in answer and f"password={ALICE}\n" in answer
        assert registry(env) == {"vorl.forge.example.url": "https://forge.example",
                                 "vorl.default": "forge.example"}
        # the stored token now serves the global listing
        listed = vorl("issues", "-g", cwd=outside)
        assert listed.code == 0, listed.err
        assert forge.requests[-1].headers["Authorization"] == f"token {ALICE}"

    def test_input_beyond_64_kib_is_not_read(self, vorl, env, forge, outside):
        result = vorl("login", "--with-token", "forge.example", cwd=outside, input=" " * 65536 + ALICE)
        assert (result.code, result.err) == (1, "Error: --with-token: stdin is empty\n")
        assert forge.requests == []


class TestList:
    def test_empty_registry_is_a_notice(self, vorl, outside):
        result = vorl("login", "--list", cwd=outside)
        assert (result.code, result.out, result.err) == (0, "", "No instances registered (see vorl login).\n")

    def test_rows_in_alias_order_with_the_default_marked(self, vorl, env, forge, outside):
        assert vorl("login", "--alias", "zeta", "forge.example", cwd=outside).code == 0
        git(env, outside, "config", "--global", "vorl.alpha.url", "https://alpha.example/")
        result = vorl("login", "--list", cwd=outside)
        assert (result.code, result.err) == (0, "")
        assert result.out == ("alpha  https://alpha.example/\n"
                              "zeta   https://forge.example   (default)\n")


class TestLogout:
    def test_logout_of_the_default_clears_it(self, vorl, env, forge, outside, store_credential):
        store_credential("forge.example", "alice", ALICE)
        vorl("login", "forge.example", cwd=outside)
        vorl("login", "--alias", "other", "other.example", cwd=outside)
        git(env, outside, "config", "--global", "vorl.forge.example.note", "kept with the section?")
        result = vorl("logout", "forge.example", cwd=outside)
        assert (result.code, result.err) == (0, "")
        assert result.out == ("removed instance forge.example; stored credentials were not touched "
                              "(see git-credential(1))\n")
        assert registry(env) == {"vorl.other.url": "https://other.example"}
        assert f"password={ALICE}" in filled(env, "forge.example")

    def test_logout_of_another_alias_keeps_the_default(self, vorl, env, forge, outside):
        vorl("login", "forge.example", cwd=outside)
        vorl("login", "--alias", "other", "other.example", cwd=outside)
        assert vorl("logout", "other", cwd=outside).code == 0
        assert registry(env) == {"vorl.forge.example.url": "https://forge.example",
                                 "vorl.default": "forge.example"}

    def test_unknown_alias(self, vorl, env, outside, git_repo):
        repo = git_repo()
        git(env, repo, "config", "vorl.local.url", "https://forge.example")  # not in the global file
        for cwd in (outside, repo):
            result = vorl("logout", "local", cwd=cwd)
            assert (result.code, result.out) == (1, "")
            assert result.err == ("Error: no instance \"local\" in the global git config "
                                  "(see `vorl login --list`)\n")

    def test_completion_offers_registered_instances_for_the_first_argument_only(self, vorl, env, outside):
        git(env, outside, "config", "--global", "vorl.zeta.url", "https://zeta.example")
        git(env, outside, "config", "--global", "vorl.alpha.url", "https://alpha.example")
        assert vorl("__complete", "logout", "", cwd=outside).out == (
            "alpha\thttps://alpha.example\nzeta\thttps://zeta.example\n:4\n")
        assert vorl("__complete", "logout", "alpha", "", cwd=outside).out == ":4\n"
