"""`vorl alias set|list|delete` and aliases on the command line: the expansion's words (split as a
shell would, no shell started) with $1, $2... in place and the other arguments after them."""
import subprocess

import pytest

from command_helpers import api_requests
from forge.harness import git


def aliases(env, repo):
    """Every vorl.alias.* entry git sees from `repo`."""
    out = subprocess.run(["git", "config", "--get-regexp", r"^vorl\.alias\."], cwd=repo, env=env,
                         capture_output=True, text=True).stdout
    return dict(line.split(" ", 1) for line in out.splitlines())


@pytest.mark.parametrize("expansion, args, out", [
    # Extra arguments follow the expansion's words.
    ("api repos/team/tool/labels", ["--jq", ".[0].name"], "bug\n"),
    # Quotes keep a word whole.
    ('api repos/team/tool/issues/1 --jq ".title | ascii_upcase"', [], "CRASH WHEN CONFIG FILE IS EMPTY\n"),
    # Placeholders take their arguments wherever they stand, and only those are not repeated.
    ("api repos/team/tool/issues/$2 --jq $1", [".title", "3"], "Document the sync command\n"),
    ("api repos/team/tool/issues/$1", ["2", "--jq", ".user.login"], "bob\n"),
    # An argument is one word whatever it holds: no shell sees it.
    ("api repos/team/tool/issues/1 --jq", ['"$(echo hi); $HOME"'], "$(echo hi); $HOME\n"),
])
def test_expansion(forge, vorl, env, repo, expansion, args, out):
    assert vorl("alias", "set", "get", expansion, cwd=repo).code == 0
    r = vorl("get", *args, cwd=repo)
    assert (r.code, r.out, r.err) == (0, out, "")


def test_missing_argument(forge, vorl, env, repo):
    vorl("alias", "set", "get", "api repos/team/tool/issues/$2", cwd=repo)
    r = vorl("get", "1", cwd=repo)
    assert (r.code, r.out, r.err) == (1, "", "Error: alias get: no argument for $2\n")
    assert api_requests(forge) == []


@pytest.mark.parametrize("name, expansion, err", [
    ("issue", "pr list", "Error: alias issue: name of a command\n"),
    ("prs", "pr list", "Error: alias prs: name of a command\n"),
    ("co", "checkout 4", 'Error: unknown command "checkout" for "vorl"\n'),
    ("co", "", "Error: empty expansion: it must start with a command\n"),
    ("co", "pr 'checkout", "Error: alias expansion: unterminated single quote\n"),
    ("Co", "pr checkout", 'Error: invalid alias name "Co": lower-case letters, digits and "-", '
                          'starting with a letter\n'),
])
def test_refusals_store_nothing(vorl, env, repo, name, expansion, err):
    r = vorl("alias", "set", name, expansion, cwd=repo)
    assert (r.code, r.out, r.err) == (1, "", err)
    assert aliases(env, repo) == {}


def test_set_list_delete(vorl, env, repo):
    assert vorl("alias", "set", "co", "pr checkout", cwd=repo).out == "Added alias co: pr checkout\n"
    assert vorl("alias", "set", "mine", "issue list --assignee alice", "--local", cwd=repo).code == 0
    assert vorl("alias", "set", "co", "pr checkout --force", cwd=repo).out == \
        "Changed alias co: pr checkout --force\n"
    assert git(env, env["HOME"], "config", "--global", "vorl.alias.co") == "pr checkout --force\n"
    assert git(env, repo, "config", "--local", "vorl.alias.mine") == "issue list --assignee alice\n"

    r = vorl("alias", "list", cwd=repo)
    assert (r.code, r.out, r.err) == (0, "co:    pr checkout --force\nmine:  issue list --assignee alice\n", "")

    r = vorl("alias", "delete", "mine", cwd=repo)
    assert (r.code, r.err) == (1, "Error: no alias mine in the global configuration "
                                  "(it is the repository's: use --local)\n")
    assert vorl("alias", "delete", "mine", "--local", cwd=repo).out == "Deleted alias mine\n"
    assert vorl("alias", "delete", "co", cwd=repo).out == "Deleted alias co\n"
    r = vorl("alias", "list", cwd=repo)
    assert (r.code, r.out, r.err) == (0, "", "No aliases.\n")


def test_aliases_in_help_and_completion(vorl, env, repo):
    vorl("alias", "set", "co", "pr checkout", cwd=repo)
    help_text = vorl("--help", cwd=repo).out
    assert "\nAliases:\n  co " in help_text and help_text.index("Available Commands:") < help_text.index("Aliases:")
    assert "co\tpr checkout" in vorl("__complete", "c", cwd=repo).out.splitlines()
    # The alias's own arguments complete as the command's: `co` stands for `pr checkout`.
    assert vorl("__complete", "co", "--f", cwd=repo).out.splitlines()[0].startswith("--force")


def test_an_alias_is_never_an_instance(vorl, env, forge, outside, registered):
    """vorl.alias.url (an alias named url) shares the key of an instance named "alias": the
    registry leaves the aliases' subsection alone, and no instance may take that name."""
    assert vorl("alias", "set", "url", "status", cwd=outside).code == 0
    assert vorl("alias", "set", "default", "status", cwd=outside).code == 0
    listed = vorl("login", "--list", cwd=outside)
    assert (listed.code, listed.out) == (0, "work  https://forge.example/  (default)\n")
    result = vorl("status", "--global", cwd=outside)
    assert result.code == 0, result.err
    assert {r.host for r in forge.requests} == {"forge.example"}
    for args, error in [(["status", "--instance", "alias"], 'unknown instance alias "alias"'),
                        (["logout", "alias"], 'no instance "alias" in the global git config')]:
        refused = vorl(*args, cwd=outside)
        assert refused.code == 1 and refused.err.startswith(f"Error: {error} (see `vorl login --list`)"), args
    assert aliases(env, outside) == {"vorl.alias.url": "status", "vorl.alias.default": "status"}
