"""Helpers for the command suites: a repository that authenticates as alice, and the request
log in a form that compares whole requests at once."""
import json
import os
import shutil
import subprocess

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


def shell_editor(tmp_path, script):
    """Environment additions that make `script` (shell text, the file to edit is "$1") the
    editor."""
    editor = tmp_path / "editor.sh"
    editor.write_text("#!/bin/sh\n" + script)
    editor.chmod(0o755)
    return {"EDITOR": str(editor)}


def logging_git(env, directory):
    """(`env` with a git wrapper first on PATH, the log): the wrapper, made in `directory`, writes
    each argument vector it is run with to the log (arguments NUL-terminated, one line each)."""
    wrapper_dir = directory / "wrapper"
    wrapper_dir.mkdir()
    log = directory / "git-argv.log"
    wrapper = wrapper_dir / "git"
    wrapper.write_text("#!/bin/sh\n"
                       f"for a in \"$@\"; do printf '%s\\0' \"$a\" >>'{log}'; done; echo >>'{log}'\n"
                       f"exec '{shutil.which('git')}' \"$@\"\n")
    wrapper.chmod(0o755)
    return dict(env, PATH=f"{wrapper_dir}{os.pathsep}{env['PATH']}"), log


def logged_calls(log):
    """The argument vectors a logging_git wrapper has written, in order."""
    return [line.split("\0")[:-1] for line in log.read_text().splitlines()]


def api_requests(forge):
    """(method, API path with "?query", raw body) of every API request, git's own left out."""
    return [(r.method, r.api_path + (f"?{r.raw_query}" if r.raw_query else ""), r.body)
            for r in forge.requests if r.api_path is not None]


def clone_from_forge(env, path, full_name="team/tool"):
    """A clone of the double's `full_name` at `path` that authenticates as alice: vorl.token for
    the API, the credential store for git's pushes."""
    subprocess.run(["git", "clone", "-q", f"https://forge.example/{full_name}.git", str(path)], env=env,
                   check=True, capture_output=True)
    subprocess.run(["git", "config", "vorl.token", ALICE_TOKEN], cwd=path, env=env, check=True)
    subprocess.run(["git", "credential", "approve"], cwd=path, env=env, check=True, text=True,
                   input=f"protocol=https\nhost=forge.example\nusername=alice\npassword={ALICE_TOKEN}\n\n")
    return path


def commit_file(env, path, name, message, text=None):
    """Writes `name` in the working tree at `path` and commits it with `message`; the commit id."""
    with open(os.path.join(path, name), "w") as f:
        f.write(text if text is not None else name + "\n")
    subprocess.run(["git", "add", name], cwd=path, env=env, check=True)
    subprocess.run(["git", "commit", "-q", "-m", message], cwd=path, env=env, check=True)
    return subprocess.run(["git", "rev-parse", "HEAD"], cwd=path, env=env, check=True, capture_output=True,
                          text=True).stdout.strip()
