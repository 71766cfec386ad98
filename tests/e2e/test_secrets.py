"""The token stays secret: every command that sends it, run with --debug, shows it nowhere, hands
it to no child process in an argument vector (a `git` first on PATH logs each one), and leaves
no temporary file behind."""
import os
import subprocess

import pytest

from command_helpers import ALICE_TOKEN, logging_git

SECRET = ALICE_TOKEN

COMMANDS = [
    ["issue", "list"],
    ["issue", "show", "1"],
    ["--json", "issue", "1"],
    ["pr", "list", "--state", "all"],
    ["pr", "show", "4"],
    ["label", "list"],
    ["label", "create", "--name", "urgent", "--color", "ff0000"],
    ["label", "modify", "bug", "--description", "broken"],
    ["label", "delete", "bug"],
    ["milestone", "list"],
    ["milestone", "show", "v1.0"],
    ["milestone", "create", "--title", "v9.0"],
    ["milestone", "edit", "v1.0", "--description", "first"],
    ["milestone", "close", "v1.0"],
    ["milestone", "delete", "v1.0"],
    ["issues", "-g"],
]


@pytest.fixture
def logged_env(env, tmp_path):
    """`env` with a git wrapper first on PATH that logs every argument vector."""
    return logging_git(env, tmp_path)


@pytest.mark.parametrize("source", ["vorl.token", "credential helper"])
@pytest.mark.parametrize("command", COMMANDS, ids=" ".join)
def test_the_token_appears_nowhere(vorl, git_repo, forge, store_credential, logged_env, command,
                                   source):
    run_env, log = logged_env
    repo = git_repo("git@forge.example:team/tool.git")
    if source == "vorl.token":
        subprocess.run(["git", "config", "vorl.token", SECRET], cwd=repo, env=run_env, check=True)
        log.write_text("")
    else:
        store_credential("forge.example", "alice", SECRET)
    result = vorl("--debug", *command, cwd=repo, env={"PATH": run_env["PATH"]})
    assert result.code == 0, result.err
    assert forge.requests, "the command sent nothing"
    assert all(r.headers.get("Authorization") == f"token {SECRET}" for r in forge.requests
               if r.method != "HEAD")
    assert SECRET.encode() not in result.stdout + result.stderr
    assert log.exists() and SECRET.encode() not in log.read_bytes()
    assert os.listdir(run_env["TMPDIR"]) == []


def test_login_with_token_passes_it_on_standard_input_only(vorl, forge, logged_env, tmp_path):
    run_env, log = logged_env
    outside = tmp_path / "outside"
    outside.mkdir()
    result = vorl("--debug", "login", "--with-token", "forge.example", cwd=outside, input=SECRET,
                  env={"PATH": run_env["PATH"]})
    assert result.code == 0, result.err
    assert SECRET.encode() not in result.stdout + result.stderr
    assert b"approve" in log.read_bytes() and SECRET.encode() not in log.read_bytes()
    assert os.listdir(run_env["TMPDIR"]) == []
