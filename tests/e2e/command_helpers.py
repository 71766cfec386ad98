"""Helpers for the command suites: a repository that authenticates as alice, and the request
log in a form that compares whole requests at once."""
import json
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
