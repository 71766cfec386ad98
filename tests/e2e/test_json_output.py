"""--json: the server's answer, re-indented with two spaces, in place of the text output; a
change whose answer has no body prints nothing at all and succeeds."""
import json

import pytest

from command_helpers import sent

ISSUE = "/repos/team/tool/issues"


# (command line, what to read from the decoded answer, its value)
RECORDS = [
    (["issue", "comment", "list", "1"], lambda a: [c["id"] for c in a], [201, 202]),
    (["issue", "comment", "edit", "1", "201", "--body", "as json"], lambda a: a["body"], "as json"),
    (["issue", "label", "add", "6", "docs"], lambda a: [x["name"] for x in a], ["docs"]),
    (["issue", "pinned"], lambda a: [i["number"] for i in a], [1]),
    (["issue", "time", "add", "2", "45s"], lambda a: a["time"], 45),
    (["issue", "time", "list", "1"], lambda a: [(t["id"], t["time"]) for t in a], [(301, 5400)]),
]


@pytest.mark.parametrize("args,read,value", RECORDS, ids=[" ".join(r[0][:3]) for r in RECORDS])
def test_the_answer_is_printed_indented(forge, vorl, repo, args, read, value):
    result = vorl("--json", *args, cwd=repo)
    assert (result.code, result.err) == (0, "")
    answer = json.loads(result.out)
    assert read(answer) == value
    assert result.out.startswith(("{\n  \"", "[\n  {\n    \"")) and result.out.endswith("\n")


# (command line, the request whose answer has no body)
EMPTY = [
    (["issue", "label", "remove", "2", "4"], ("DELETE", f"{ISSUE}/2/labels/4")),
    (["issue", "label", "clear", "2"], ("DELETE", f"{ISSUE}/2/labels")),
    (["issue", "pin", "1"], ("POST", f"{ISSUE}/1/pin")),
    (["issue", "unpin", "1"], ("DELETE", f"{ISSUE}/1/pin")),
    (["issue", "time", "delete", "1", "301", "-y"], ("DELETE", f"{ISSUE}/1/times/301")),
]


@pytest.mark.parametrize("args,change", EMPTY, ids=[" ".join(r[0][:3]) for r in EMPTY])
def test_an_answer_without_body_prints_nothing(forge, vorl, repo, args, change):
    result = vorl("--json", *args, cwd=repo)
    assert (result.code, result.out, result.err) == (0, "", "")
    assert [(method, path) for method, path, _ in sent(forge)][-1] == change


@pytest.mark.parametrize("args,path", [
    (["label", "list"], "/repos/team/tool/labels"),
    (["issue", "show", "1"], f"{ISSUE}/1"),
])
def test_a_read_answered_with_no_body_fails_with_nothing_printed(forge, vorl, repo, args, path):
    forge.fault("empty", method="GET", path=path)
    result = vorl("--json", *args, cwd=repo)
    assert (result.code, result.out) == (1, "")
    assert result.err == "Error: unexpected end of JSON input\n"
