"""Helpers for the command suites: a repository that authenticates as alice, and the request
log in a form that compares whole requests at once."""
import subprocess

ALICE_TOKEN = "alice-token-0123456789"


def token_repo(git_repo, env, url="https://forge.example/team/tool.git"):
    """A new repository with remote `url` and alice's token in its vorl.token."""
    path = git_repo(url)
    subprocess.run(["git", "config", "vorl.token", ALICE_TOKEN], cwd=path, env=env, check=True)
    return path


def sent(forge):
    """(method, API path with "?query" when there is one, raw body) of every request so far."""
    return [(r.method, r.api_path + (f"?{r.raw_query}" if r.raw_query else ""), r.body)
            for r in forge.requests]
