"""What --json and --jq do, command by command, over the whole tree.

Every command of the tree has a row: how to run it against the double's seed, and its rule:
  answer  --json prints the server's answer (--jq filters it), or nothing for an empty change
  none    the command prints no JSON: --json changes nothing and --jq is refused, nothing sent
  always  the command prints JSON without --json (vorl api)
A command added without a row fails test_every_command_has_a_row.
"""

import json
import re

import pytest

# path: (arguments, rule, extra), extra: "empty" when the answer may be empty (204),
# "setup" arguments run first, "skip-json" when running it for real needs the network.
ROWS = {
    "version": (["version"], "none", {}),
    "man": (["man"], "none", {}),
    "remote": (["remote"], "none", {}),
    "remote show": (["remote", "show"], "none", {}),
    "issue": (["issue", "1"], "answer", {}),
    "issue show": (["issue", "show", "1"], "answer", {}),
    "issue list": (["issue", "list"], "answer", {}),
    "issues": (["issues"], "answer", {}),
    "issue comment create": (["issue", "comment", "create", "1", "--body", "hi"], "none", {}),
    "issue comment list": (["issue", "comment", "list", "1"], "answer", {}),
    "issue comment edit": (["issue", "comment", "edit", "1", "202", "--body", "x"], "answer", {}),
    "issue comment delete": (["issue", "comment", "delete", "202", "-y"], "none", {}),
    "issue close": (["issue", "close", "2", "--no-edit"], "none", {}),
    "issue reopen": (["issue", "reopen", "2"], "none", {}),
    "issue create": (["issue", "create", "--title", "T", "--no-edit"], "answer", {}),
    "issue edit": (["issue", "edit", "2", "--title", "T2"], "none", {}),
    "issue deadline": (["issue", "deadline", "2", "2026-12-31"], "none", {}),
    "issue delete": (["issue", "delete", "2", "-y"], "none", {}),
    "issue label add": (["issue", "label", "add", "2", "bug"], "answer", {}),
    "issue label remove": (["issue", "label", "remove", "1", "bug"], "answer", {"empty": True}),
    "issue label set": (["issue", "label", "set", "2", "docs"], "answer", {}),
    "issue label clear": (["issue", "label", "clear", "1"], "answer", {"empty": True}),
    "issue pinned": (["issue", "pinned"], "answer", {}),
    "issue pin": (["issue", "pin", "2"], "answer", {"empty": True}),
    "issue unpin": (["issue", "unpin", "1"], "answer", {"empty": True}),
    "issue reaction list": (["issue", "reaction", "list", "1"], "answer", {}),
    "issue reaction add": (["issue", "reaction", "add", "2", "heart"], "answer", {}),
    "issue reaction remove": (["issue", "reaction", "remove", "2", "heart"], "answer",
                              {"empty": True, "setup": ["issue", "reaction", "add", "2", "heart"]}),
    # The seed has alice's stopwatch running on issue 2.
    "issue stopwatch start": (["issue", "stopwatch", "start", "3"], "answer", {"empty": True}),
    "issue stopwatch stop": (["issue", "stopwatch", "stop", "2"], "answer", {"empty": True}),
    "issue stopwatch cancel": (["issue", "stopwatch", "cancel", "2"], "answer", {"empty": True}),
    "issue stopwatch list": (["issue", "stopwatch", "list"], "answer", {}),
    "issue time add": (["issue", "time", "add", "1", "1h"], "answer", {}),
    "issue time list": (["issue", "time", "list", "1"], "answer", {}),
    "issue time delete": (["issue", "time", "delete", "1", "301", "-y"], "answer", {"empty": True}),
    "issue search": (["issue", "search", "crash"], "answer", {}),
    "pr": (["pr", "4"], "answer", {}),
    "pr show": (["pr", "show", "4"], "answer", {}),
    "pr list": (["pr", "list"], "answer", {}),
    "prs": (["prs"], "answer", {}),
    "pr create": (["pr", "create", "--title", "T", "--head", "retry", "--base", "main", "--no-edit"],
                  "answer", {}),
    "pr edit": (["pr", "edit", "4", "--title", "x"], "none", {}),
    "pr close": (["pr", "close", "4", "--no-edit"], "none", {}),
    "pr reopen": (["pr", "reopen", "4"], "none", {}),
    "pr checkout": (["pr", "checkout", "4"], "answer", {}),
    "pr diff": (["pr", "diff", "4"], "none", {}),
    "pr merge": (["pr", "merge", "4", "-y"], "answer", {"empty": True}),
    "pr review": (["pr", "review", "4", "--comment", "-b", "Looks good"], "none", {}),
    "pr reviews": (["pr", "reviews", "4"], "answer", {}),
    "pr checks": (["pr", "checks", "4"], "answer", {}),
    "run list": (["run", "list"], "answer", {}),
    "workflow run": (["workflow", "run", "ci.yml", "--ref", "main"], "none", {}),
    "secret list": (["secret", "list"], "answer", {}),
    "secret set": (["secret", "set", "KEY"], "none", {}),
    "secret delete": (["secret", "delete", "KEY", "-y"], "none", {}),
    "variable list": (["variable", "list"], "answer", {}),
    "variable get": (["variable", "get", "REGION"], "answer",
                     {"setup": ["variable", "set", "REGION", "eu"]}),
    "variable set": (["variable", "set", "REGION", "eu"], "none", {}),
    "variable delete": (["variable", "delete", "REGION", "-y"], "none", {}),
    "label list": (["label", "list"], "answer", {}),
    "labels": (["labels"], "answer", {}),
    "label create": (["label", "create", "--name", "x", "--color", "ffffff"], "none", {}),
    "label delete": (["label", "delete", "docs"], "none", {}),
    "label modify": (["label", "modify", "docs", "--color", "000000"], "none", {}),
    "milestone list": (["milestone", "list"], "answer", {}),
    "milestones": (["milestones"], "answer", {}),
    "milestone show": (["milestone", "show", "v1.0"], "answer", {}),
    "milestone create": (["milestone", "create", "--title", "x"], "none", {}),
    "milestone edit": (["milestone", "edit", "v1.0", "--title", "v1"], "none", {}),
    "milestone close": (["milestone", "close", "v1.0"], "none", {}),
    "milestone delete": (["milestone", "delete", "Backlog"], "none", {}),
    "login": (["login", "--list"], "none", {}),
    "logout": (["logout", "nothere"], "none", {}),
    "workflow init": (["workflow", "init", "x"], "none", {"skip-json": True}),
    "browse": (["browse"], "none", {}),
    "api": (["api", "version"], "always", {}),
    "repo view": (["repo", "view"], "answer", {}),
    "repo list": (["repo", "list"], "answer", {}),
    "repo create": (["repo", "create", "newone"], "answer", {}),
    "repo fork": (["repo", "fork"], "answer", {}),
    "repo clone": (["repo", "clone", "team/tool", "copy"], "none", {}),
    "repo delete": (["repo", "delete", "team/tool", "--yes"], "none", {}),
    "repo sync": (["repo", "sync"], "none", {}),
    "issue develop": (["issue", "develop", "1"], "none", {}),
    "alias set": (["alias", "set", "co", "pr checkout"], "none", {}),
    "alias list": (["alias", "list"], "none", {}),
    "alias delete": (["alias", "delete", "co"], "none", {"setup": ["alias", "set", "co", "pr checkout"]}),
    "release list": (["release", "list"], "answer", {}),
    "release view": (["release", "view", "v1.0"], "answer", {}),
    "release create": (["release", "create", "v2.0", "--notes", "n"], "answer", {}),
    "release edit": (["release", "edit", "v1.0", "--title", "T"], "answer", {}),
    "release upload": (["release", "upload", "v1.0", ".git/HEAD#HEAD.txt", "--clobber"], "answer", {}),
    "release download": (["release", "download", "v1.0", "--pattern", "*.txt", "--clobber"], "none", {}),
    "release delete": (["release", "delete", "v0.9", "-y"], "none", {}),
    "notification list": (["notification", "list"], "answer", {}),
    "notification read": (["notification", "read", "1"], "answer", {}),
    "notification open": (["notification", "open", "1"], "none", {}),
    "status": (["status"], "answer", {}),
    "search repos": (["search", "repos", "tool"], "answer", {}),
    "search issues": (["search", "issues", "crash"], "answer", {}),
    "search prs": (["search", "prs", "sync"], "answer", {}),
    "completion bash": (["completion", "bash"], "none", {}),
    "completion zsh": (["completion", "zsh"], "none", {}),
    "completion fish": (["completion", "fish"], "none", {}),
    "completion powershell": (["completion", "powershell"], "none", {}),
}

# The library's own help command runs nothing of ours.
NOT_COMMANDS = {"help"}


def subcommands(vorl, path):
    """Names under "Available Commands:" in the help of `path`."""
    out = vorl(*path, "--help").out
    section = out.split("Available Commands:\n", 1)
    if len(section) < 2:
        return []
    names = []
    for line in section[1].splitlines():
        match = re.match(r"^  (\S+)\s", line)
        if not match:
            break
        names.append(match.group(1))
    return names


def runnable_paths(vorl):
    """Every command of the tree that does something, as space-separated paths."""
    found, pending = [], [[]]
    while pending:
        path = pending.pop()
        for name in subcommands(vorl, path):
            if name in NOT_COMMANDS:
                continue
            child = path + [name]
            help_text = vorl(*child, "--help").out
            usage = help_text.split("Usage:\n", 1)[1].split("\n\n", 1)[0]
            if "[flags]" in usage:  # a group without a handler shows only "[command]"
                found.append(" ".join(child))
            pending.append(child)
    return sorted(found)


def test_every_command_has_a_row(vorl):
    paths = runnable_paths(vorl)
    assert sorted(set(paths) - set(ROWS)) == [], "declare their --json rule in ROWS"
    assert sorted(set(ROWS) - set(paths)) == [], "rows of commands that are gone"


def is_json(text):
    try:
        json.loads(text)
        return True
    except ValueError:
        return False


@pytest.mark.parametrize("path", sorted(ROWS))
def test_json_and_jq_follow_the_declared_rule(path, forge, vorl, repo, tool):
    args, rule, extra = ROWS[path]
    if "setup" in extra:
        assert vorl(*extra["setup"], cwd=repo).code == 0
    forge.clear_log()
    if rule == "none":
        refused = vorl("--json", "--jq", ".", *args, cwd=repo)
        assert (refused.code, refused.out) == (1, "")
        assert refused.err == f"Error: --jq filters JSON output: {path} prints none\n"
        assert forge.requests == []
        if not extra.get("skip-json"):
            plain = vorl("--json", *args, cwd=repo)
            assert not (plain.out.strip() and is_json(plain.out)), plain.out
        return
    flags = ["--jq", "."] if rule == "always" else ["--json", "--jq", "."]
    run = vorl(*flags, *args, cwd=repo)
    assert run.code == 0, run.err
    if extra.get("empty") and run.out == "":
        return
    assert is_json(run.out), run.out
