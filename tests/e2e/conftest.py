"""Fixtures for vorl's end-to-end tests against the forge double (tests/e2e/forge).

forge_server (session): the running double: CA, CONNECT proxy and direct TLS port.
    .proxy_url ("http://127.0.0.1:PORT"), .direct_port (serves host 127.0.0.1 at
    https://127.0.0.1:PORT), .ca_file (CA certificate, PEM).

forge (function): state reseeded from forge/seed/default.json, empty request log, no faults.
    forge.requests                      every request so far (forge.records.Request: method,
                                        host, path, api_path, raw_query, query, headers, body,
                                        json, status, connection)
    forge.requests_for(method=None, path_prefix=None, host=None)
                                        filtered; prefixes are API-relative ("/repos/team/tool")
                                        unless they start with "/api/v1"
    forge.connections()                 distinct TLS connection ids that carried requests
    forge.state                         ForgeState: .host(name) -> HostStore with add_user,
                                        add_repo, add_label, add_milestone, add_issue, add_pull,
                                        add_comment, add_reaction, add_time, add_stopwatch, pin,
                                        repo("team/tool"), clock/advance(); unqualified calls
                                        (forge.state.add_issue(...)) act on forge.example
    forge.store(host=None)              the HostStore of a host (default forge.example)
    forge.fault(kind, method=None, path=None, host=None, times=1, **params)
                                        inject: redirect, no_location, delay, html, bad_json,
                                        empty, error, close (see forge.faults.Fault)
    forge.redirect_api_root(to_host, status=301)
                                        the HEAD on the API root answers a redirect
    forge.expect_violation(text)        tolerate (and require) a violation containing text
    forge.clear_log()
    At teardown the test fails if any request violated the API description (or the double
    itself crashed).

    The default seed (forge/seed/default.json) serves forge.example (also at 127.0.0.1, the
    direct port): users alice (token alice-token-0123456789, collaborator), bob
    (bob-token-9876543210, collaborator), carol (carol-token-5555555555, no write access);
    repositories team/tool (issues 1-3 and 6, pulls 4 open and 5 merged), alice/dotfiles
    (private), team/workflows (.forgejo/workflows/*.yml). Its clock is fixed at
    2024-03-15T12:00:00+01:00 (forge.store().clock = None for real time; .advance(seconds)).
    Repositories are also served to git over smart HTTP (https://forge.example/team/tool.git:
    ls-remote, clone, fetch; read-only), built from their branches' files, with
    refs/pull/<n>/head for every pull request.

env (function): environment dict for vorl: temporary HOME with ~/.gitconfig (user.name,
    user.email, credential.helper=store, init.defaultBranch=main), GIT_CONFIG_NOSYSTEM=1,
    https_proxy/HTTPS_PROXY = proxy, SSL_CERT_FILE (and GIT_SSL_CAINFO) = CA, a fresh TMPDIR,
    LANG=C.UTF-8, PATH kept; other proxy, colour, editor, GIT_* and VORL_* variables removed.

vorl (function): vorl(*args, cwd=None, input=None, env=None, argv0=None) -> Run with .code,
    .out, .err (text; .stdout/.stderr bytes). Binary: $VORL_BIN, else <repo>/build/default/vorl.
    input: str or bytes (None: /dev/null). env: overrides (None value removes a variable).
    argv0: run through a symlink of that name (git-vorl, issues, prs...). Timeout 60 s.

git_repo (function): git_repo(remote_url="https://forge.example/team/tool.git",
    remote="origin") -> pathlib.Path of a new repository with one commit.

store_credential (function): store_credential(host, user, token) into the env HOME's git
    credential store (also importable: forge.harness.store_credential(env, host, user, token)).

repo (function): git_repo() with alice's token in its vorl.token (command_helpers.token_repo).
ssh_repo (function): the same with the SSH remote git@forge.example:team/tool.git.
tool (function): the double's team/tool repository, to arrange or inspect its state.
outside (function): a directory outside any repository.
registered (function): forge.example registered as instance "work", the default, with alice's
    token in the credential helper.
editor (function): a scripted editor (editor_session.ScriptedEditor) for
    editor_session.edit_on_terminal.

Pseudo-terminals: terminal.run_on_terminal (the one run loop for every suite).
"""

import itertools
import os
import pathlib
import sys

import pytest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from forge.harness import (Forge, git, make_env, make_git_repo, run_vorl,  # noqa: E402
                           store_credential as _store_credential, vorl_binary)
from forge.server import ForgeServer  # noqa: E402
from command_helpers import token_repo  # noqa: E402
from editor_session import ScriptedEditor  # noqa: E402


@pytest.fixture(scope="session")
def forge_server(tmp_path_factory):
    server = ForgeServer(str(tmp_path_factory.mktemp("forge-ca"))).start()
    yield server
    server.stop()


@pytest.fixture
def forge(forge_server):
    handle = Forge(forge_server)
    handle.reset()
    yield handle
    problems = handle.problems()
    handle.reset(seed=None)
    if problems:
        pytest.fail("\n".join(problems), pytrace=False)


@pytest.fixture
def env(forge_server, tmp_path):
    return make_env(forge_server, str(tmp_path / "run"))


@pytest.fixture
def vorl(env, tmp_path):
    link_dir = str(tmp_path / "argv0")
    base_env = env

    def run(*args, cwd=None, input=None, env=None, argv0=None):
        return run_vorl(vorl_binary(), base_env, args, cwd=cwd, input=input, env=env, argv0=argv0,
                        link_dir=link_dir)
    return run


@pytest.fixture
def git_repo(env, tmp_path):
    counter = itertools.count(1)

    def make(remote_url="https://forge.example/team/tool.git", remote="origin"):
        path = tmp_path / f"repo{next(counter)}"
        make_git_repo(env, str(path), remote_url, remote)
        return pathlib.Path(path)
    return make


@pytest.fixture
def repo(git_repo, env, forge):
    """A repository of team/tool on the double that authenticates as alice (vorl.token)."""
    return token_repo(git_repo, env)


@pytest.fixture
def ssh_repo(git_repo, env, forge):
    """The same as `repo` with an SSH remote, git@forge.example:team/tool.git."""
    return token_repo(git_repo, env, "git@forge.example:team/tool.git")


@pytest.fixture
def tool(forge):
    """The double's team/tool repository, to arrange or inspect its state."""
    return forge.store().repo("team/tool")


@pytest.fixture
def store_credential(env):
    def store(host, user, token):
        _store_credential(env, host, user, token)
    return store


@pytest.fixture
def outside(tmp_path):
    """A directory outside any repository."""
    path = tmp_path / "outside"
    path.mkdir()
    return path


@pytest.fixture
def registered(env, store_credential):
    """forge.example registered as "work", the default, with alice's token in the helper."""
    git(env, env["HOME"], "config", "--global", "vorl.work.url", "https://forge.example/")
    git(env, env["HOME"], "config", "--global", "vorl.default", "work")
    store_credential("forge.example", "alice", "alice-token-0123456789")


@pytest.fixture
def editor(tmp_path):
    """A scripted editor of its own for each test."""
    return ScriptedEditor(tmp_path / "editor")


@pytest.fixture
def browser(tmp_path):
    """A stand-in browser (given with a flag of its own) and the file holding its arguments."""
    record = tmp_path / "browser.txt"
    script = tmp_path / "browser.sh"
    script.write_text(f'#!/bin/sh\nprintf "%s\\n" "$@" > {record}\n')
    script.chmod(0o755)
    return {"BROWSER": f"{script}  --new-tab"}, record
