"""A 404 answer names what was not found, in the command's own words: never the server's bare
"The target couldn't be found."."""
import pytest

# (command line, the one error line)
ROWS = [
    (["pr", "checks", "999"], "pull request #999 not found in team/tool"),
    (["pr", "diff", "999"], "pull request #999 not found in team/tool"),
    (["pr", "checkout", "999"], "pull request #999 not found in team/tool"),
    (["pr", "merge", "999", "--yes"], "pull request #999 not found in team/tool"),
    (["pr", "reviews", "999"], "pull request #999 not found in team/tool"),
    (["pr", "reopen", "999"], "pull request #999 not found in team/tool"),
    (["issue", "reopen", "999"], "issue #999 not found in team/tool"),
    (["issue", "develop", "999"], "issue #999 not found in team/tool"),
    (["release", "view", "v9"], "release v9 not found"),
    (["release", "edit", "v9", "--draft=false"], "release v9 not found"),
    (["release", "list", "-R", "team/gone"], "repository team/gone not found"),
    (["run", "list", "-R", "team/gone"], "repository team/gone not found"),
    (["secret", "list", "-R", "team/gone"], "repository team/gone not found"),
    (["variable", "list", "-R", "team/gone"], "repository team/gone not found"),
    (["variable", "get", "nope"], "variable NOPE not found in team/tool"),
    (["secret", "delete", "nope", "--yes"], "secret NOPE not found in team/tool"),
    (["variable", "delete", "nope", "--yes"], "variable NOPE not found in team/tool"),
    (["repo", "view", "team/gone"], "repository team/gone not found"),
    (["repo", "delete", "team/gone", "--yes"], "repository team/gone not found"),
    (["notification", "open", "999"], "notification 999 not found"),
]


@pytest.mark.parametrize("args,error", ROWS, ids=[" ".join(row[0]) for row in ROWS])
def test_a_404_names_what_was_not_found(forge, vorl, repo, registered, args, error):
    result = vorl(*args, cwd=repo)
    assert (result.code, result.out, result.err) == (1, "", f"Error: {error}\n")


def test_other_statuses_keep_the_servers_words(forge, vorl, repo):
    forge.fault("error", method="GET", path="/repos/team/tool/pulls/4", status=500, message="database is locked")
    result = vorl("pr", "checks", "4", cwd=repo)
    assert (result.code, result.err) == (1, "Error: 500 Internal Server Error: database is locked\n")
