"""The [y/N] question of the commands that delete: asked on standard error, answered by one line
of standard input; only a lone "y" (either case, blanks around it) goes ahead, anything else
prints "Aborted." and changes nothing. -y/--yes goes ahead without asking."""
from dataclasses import dataclass

import pytest

from command_helpers import sent


@dataclass
class Deletion:
    args: list
    question: str
    done: str
    reads: list       # requests sent before the question
    change: tuple     # the request that deletes
    ids: object       # ids(tool) -> the ids among which one goes
    gone: object      # the id that goes
    arrange: object = None  # arrange(store, tool) before the run, when the seed lacks it


DELETIONS = {
    "issue comment delete": Deletion(
        ["issue", "comment", "delete", "201"], "Delete comment 201? [y/N] ", "Deleted comment 201\n",
        [], ("DELETE", "/repos/team/tool/issues/comments/201", b""),
        lambda tool: [c.id for c in tool.issue(1).comments], 201),
    "issue delete": Deletion(
        ["issue", "delete", "2"], 'Delete issue #2 "Add a --verbose flag"? [y/N] ', "Deleted issue #2\n",
        [("GET", "/repos/team/tool/issues/2", b"")], ("DELETE", "/repos/team/tool/issues/2", b""),
        lambda tool: sorted(tool.issues), 2),
    "release delete": Deletion(
        ["release", "delete", "v0.9"], "Delete release v0.9? [y/N] ", "Deleted release v0.9\n",
        [("GET", "/repos/team/tool/releases/tags/v0.9", b"")], ("DELETE", "/repos/team/tool/releases/1", b""),
        lambda tool: sorted(tool.releases), 1),
    "secret delete": Deletion(
        ["secret", "delete", "deploy_key"], "Delete secret DEPLOY_KEY of team/tool? [y/N] ",
        "Deleted secret DEPLOY_KEY\n", [], ("DELETE", "/repos/team/tool/actions/secrets/deploy_key", b""),
        lambda tool: sorted(tool.secrets), "DEPLOY_KEY",
        lambda store, tool: store.set_secret(tool, "DEPLOY_KEY", "s3cret")),
    "variable delete": Deletion(
        ["variable", "delete", "REGION"], "Delete variable REGION of team/tool? [y/N] ",
        "Deleted variable REGION\n", [], ("DELETE", "/repos/team/tool/actions/variables/REGION", b""),
        lambda tool: sorted(tool.variables), "REGION",
        lambda store, tool: store.set_variable(tool, "REGION", "eu")),
}

ANSWERS = [("y\n", True), ("Y\n", True), (" y \n", True),
           ("yes\n", False), ("\n", False), ("y y\n", False), ("y n\n", False), ("n\n", False), ("", False)]


@pytest.mark.parametrize("command", DELETIONS)
@pytest.mark.parametrize("answer,confirmed", ANSWERS)
def test_only_a_lone_y_confirms(forge, vorl, repo, tool, command, answer, confirmed):
    d = DELETIONS[command]
    if d.arrange:
        d.arrange(forge.store(), tool)
    before = d.ids(tool)
    result = vorl(*d.args, cwd=repo, input=answer)
    if confirmed:
        assert (result.code, result.out, result.err) == (0, d.done, d.question)
        assert sent(forge) == d.reads + [d.change]
    else:
        assert (result.code, result.out, result.err) == (0, "", d.question + "Aborted.\n")
        assert sent(forge) == d.reads
    assert d.ids(tool) == ([i for i in before if i != d.gone] if confirmed else before)


@pytest.mark.parametrize("command", DELETIONS)
@pytest.mark.parametrize("flag", ["-y", "--yes"])
def test_yes_goes_ahead_without_asking(forge, vorl, repo, tool, command, flag):
    d = DELETIONS[command]
    if d.arrange:
        d.arrange(forge.store(), tool)
    before = d.ids(tool)
    result = vorl(*d.args, flag, cwd=repo)
    assert (result.code, result.out, result.err) == (0, d.done, "")
    assert sent(forge) == d.reads + [d.change]
    assert d.ids(tool) == [i for i in before if i != d.gone]
