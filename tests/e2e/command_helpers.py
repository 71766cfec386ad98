"""Helpers for the command suites: a repository that authenticates as alice, and the request
log in a form that compares whole requests at once."""
import json
import os
import pty
import subprocess

from forge.harness import vorl_binary

ALICE_TOKEN = "alice-token-0123456789"

# The reads that resolve label, milestone and assignee names.
LABELS = ("GET", "/repos/team/tool/labels?limit=50", b"")
MILESTONES = ("GET", "/repos/team/tool/milestones?state=open&limit=50", b"")
ASSIGNEES = ("GET", "/repos/team/tool/assignees", b"")


def token_repo(git_repo, env, url="https://forge.example/team/tool.git"):
    """A new repository with remote `url` and alice's token in its vorl.token."""
    path = git_repo(url)
    subprocess.run(["git", "config", "vorl.token", ALICE_TOKEN], cwd=path, env=env, check=True)
    return path


def json_body(**members):
    """A request body as the program encodes it: compact, members in ascending order."""
    return json.dumps(members, separators=(",", ":"), sort_keys=True).encode()


def sent(forge):
    """(method, API path with "?query" when there is one, raw body) of every request so far."""
    return [(r.method, r.api_path + (f"?{r.raw_query}" if r.raw_query else ""), r.body)
            for r in forge.requests]


def on_terminal(env, cwd, *args, editor_script=None, tmp_path=None, extra_env=None, typed=None):
    """Run vorl with standard input and output on a pseudo-terminal and standard error piped;
    `editor_script` (shell text, the file to edit is "$1") becomes $EDITOR; `extra_env` is
    added to the environment; `typed` is typed on the terminal at the start. Returns
    (exit status, terminal output with line ends as "\\n", standard error)."""
    run_env = dict(env, **(extra_env or {}))
    if editor_script is not None:
        editor = tmp_path / "editor.sh"
        editor.write_text("#!/bin/sh\n" + editor_script)
        editor.chmod(0o755)
        run_env["EDITOR"] = str(editor)
    controller, terminal = pty.openpty()
    proc = subprocess.Popen([vorl_binary(), *args], cwd=cwd, env=run_env, stdin=terminal,
                            stdout=terminal, stderr=subprocess.PIPE)
    os.close(terminal)
    if typed is not None:
        os.write(controller, typed.encode())
    shown = b""
    while True:
        try:
            chunk = os.read(controller, 4096)
        except OSError:
            break
        if not chunk:
            break
        shown += chunk
    os.close(controller)
    err = proc.stderr.read()
    proc.wait(timeout=60)
    return proc.returncode, shown.decode().replace("\r\n", "\n"), err.decode()
