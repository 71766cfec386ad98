"""`vorl label` and `vorl labels`: listing, creating, deleting and modifying repository labels."""
import json

import pytest

from command_helpers import sent

ESC = "\x1b"
RESET = ESC + "[0m"


def paint(text, rgb, fg):
    """`text` on the background `rgb` in black ("0;0;0") or white ("255;255;255") text."""
    return f"{ESC}[48;2;{rgb}m{ESC}[38;2;{fg}m{text}{RESET}"


@pytest.fixture
def label_store(forge):
    """forge.example's store with the labels of team/tool emptied of the seeded ones."""
    store = forge.store()
    store.repo("team/tool").labels.clear()
    return store


LIST = ("GET", "/repos/team/tool/labels?limit=50", b"")


# ---- list -----------------------------------------------------------------------------------

def add_layout_labels(store):
    store.add_label("team/tool", "bug", "ee0701", "Something is broken", id=7)
    store.add_label("team/tool", "enhancement", "84b6eb", "New feature", id=120)
    store.add_label("team/tool", "docs", "0075ca", "", id=12)


@pytest.mark.parametrize("color,want", [
    ("never",
     "  7  bug          #ee0701  Something is broken\n"
     " 12  docs         #0075ca\n"
     "120  enhancement  #84b6eb  New feature\n"),
    ("always",
     "  7  " + paint("bug", "238;7;1", "255;255;255") + "          #ee0701  Something is broken\n"
     " 12  " + paint("docs", "0;117;202", "255;255;255") + "         #0075ca\n"
     "120  " + paint("enhancement", "132;182;235", "0;0;0") + "  #84b6eb  New feature\n"),
])
@pytest.mark.parametrize("command", [["label", "list"], ["labels"]])
def test_list_layout(forge, vorl, repo, label_store, color, want, command):
    add_layout_labels(label_store)
    result = vorl("--color", color, *command, cwd=repo)
    assert (result.code, result.out, result.err) == (0, want, "")
    assert sent(forge) == [LIST]


def test_labels_equals_label_list_with_extra_words(forge, vorl, repo):
    listed = vorl("label", "list", cwd=repo)
    assert listed.out.startswith("1  bug               #ee0701  Something is broken\n")
    assert vorl("labels", "ignored", "words", cwd=repo).out == listed.out


def test_list_empty(forge, vorl, repo, label_store):
    result = vorl("label", "list", cwd=repo)
    assert (result.code, result.out, result.err) == (0, "", "No labels.\n")
    assert sent(forge) == [LIST]


def test_list_json_prints_the_server_answer(forge, vorl, repo, label_store):
    label_store.add_label("team/tool", "bug", "ee0701", "Something is broken", id=7)
    result = vorl("--json", "labels", cwd=repo)
    assert result.code == 0
    assert result.out.startswith('[\n  {\n    "id": 7,\n    "name": "bug",\n')
    assert [x["name"] for x in json.loads(result.out)] == ["bug"]
    assert sent(forge) == [LIST]


def test_list_shows_only_the_first_50(forge, vorl, repo, label_store):
    for i in range(55):
        label_store.add_label("team/tool", f"l{i:02d}", "e4e669", "", id=100 + i)
    result = vorl("label", "list", cwd=repo)
    lines = result.out.splitlines()
    assert len(lines) == 50
    assert lines[-1] == "149  l49  #e4e669"
    for args in (["delete", "l52"], ["modify", "l52", "--name", "x"]):
        beyond = vorl("label", *args, cwd=repo)
        assert (beyond.code, beyond.out, beyond.err) == (1, "", 'Error: label "l52" not found\n')
    assert all(r.method == "GET" for r in forge.requests)


# ---- create ---------------------------------------------------------------------------------

@pytest.mark.parametrize("args,body", [
    (["--color", "#ee0701"], b'{"color":"#ee0701","name":"urgent"}'),
    (["--color", "ee0701"], b'{"color":"ee0701","name":"urgent"}'),
    (["--color", "ee0701", "--description", ""], b'{"color":"ee0701","name":"urgent"}'),
    (["--color", "ee0701", "--description", "Fix <now> & then"],
     b'{"color":"ee0701","description":"Fix \\u003cnow\\u003e \\u0026 then","name":"urgent"}'),
])
def test_create(forge, vorl, repo, args, body):
    result = vorl("label", "create", "--name", "urgent", *args, cwd=repo)
    assert (result.code, result.out, result.err) == (0, "Created label urgent\n", "")
    assert sent(forge) == [("POST", "/repos/team/tool/labels", body)]
    created = forge.store().repo("team/tool").label_by_name("urgent")
    assert created.color == "ee0701"


@pytest.mark.parametrize("args,missing", [
    (["--name", "urgent"], '"color"'),
    (["--color", "ee0701"], '"name"'),
    ([], '"name", "color"'),
])
def test_create_requires_name_and_color(forge, vorl, repo, args, missing):
    result = vorl("label", "create", *args, cwd=repo)
    assert (result.code, result.out, result.err) == (1, "", f"Error: required flag(s) {missing} not set\n")
    assert forge.requests == []


# ---- delete ---------------------------------------------------------------------------------

@pytest.mark.parametrize("arg,deleted_id,line", [
    ("12", 12, "Deleted label docs\n"),       # an id, although a label is named "12"
    ("+12", 12, "Deleted label docs\n"),
    ("bug", 7, "Deleted label bug\n"),
    ("digits", 99, "Deleted label digits\n"),
])
def test_delete(forge, vorl, repo, label_store, arg, deleted_id, line):
    add_layout_labels(label_store)
    label_store.add_label("team/tool", "12", "000000", "", id=50)
    label_store.add_label("team/tool", "digits", "000000", "", id=99)
    result = vorl("label", "delete", arg, cwd=repo)
    assert (result.code, result.out, result.err) == (0, line, "")
    assert sent(forge) == [LIST, ("DELETE", f"/repos/team/tool/labels/{deleted_id}", b"")]
    assert deleted_id not in label_store.repo("team/tool").labels


@pytest.mark.parametrize("arg,message", [
    ("Bug", 'label "Bug" not found'),          # names match exactly, letter case included
    ("999", "label with id 999 not found"),
    ("007", "label with id 7 not found"),
])
def test_delete_not_found(forge, vorl, repo, arg, message):
    result = vorl("label", "delete", arg, cwd=repo)
    assert (result.code, result.out, result.err) == (1, "", f"Error: {message}\n")
    assert sent(forge) == [LIST]
    assert tool_label_names(forge) == ["bug", "enhancement", "docs", "Good First Issue"]


def tool_label_names(forge):
    return [x.name for x in forge.store().repo("team/tool").labels.values()]


def test_delete_takes_exactly_one_argument(forge, vorl, repo):
    result = vorl("label", "delete", cwd=repo)
    assert (result.code, result.err) == (1, "Error: accepts 1 arg(s), received 0\n")
    assert forge.requests == []


# ---- modify ---------------------------------------------------------------------------------

@pytest.mark.parametrize("args,body,line", [
    (["bug", "--description", ""], b'{"description":""}', "Updated label bug\n"),
    (["bug", "--name", "defect", "--color", "#123456"], b'{"color":"#123456","name":"defect"}',
     "Updated label defect\n"),
    (["12", "--color", "ffffff"], b'{"color":"ffffff"}', "Updated label 12\n"),  # a name here
])
def test_modify(forge, vorl, repo, label_store, args, body, line):
    label_store.add_label("team/tool", "bug", "ee0701", "Something is broken", id=7)
    label_store.add_label("team/tool", "12", "000000", "Twelve", id=50)
    result = vorl("label", "modify", *args, cwd=repo)
    assert (result.code, result.out, result.err) == (0, line, "")
    label_id = 50 if args[0] == "12" else 7
    assert sent(forge) == [LIST, ("PATCH", f"/repos/team/tool/labels/{label_id}", body)]


def test_modify_empty_description_clears_it(forge, vorl, repo):
    vorl("label", "modify", "bug", "--description", "", cwd=repo)
    assert forge.store().repo("team/tool").label_by_name("bug").description == ""


@pytest.mark.parametrize("arg,message", [
    ("bug", "no changes specified"),
    ("nope", 'label "nope" not found'),   # the lookup comes first
    ("1", 'label "1" not found'),         # by name only: id 1 is "bug"
])
def test_modify_refused(forge, vorl, repo, arg, message):
    result = vorl("label", "modify", arg, cwd=repo)
    assert (result.code, result.out, result.err) == (1, "", f"Error: {message}\n")
    assert sent(forge) == [LIST]


# ---- the group ------------------------------------------------------------------------------

def test_group_prints_its_help(forge, vorl, repo):
    result = vorl("label", cwd=repo)
    assert (result.code, result.err) == (0, "")
    assert result.out == vorl("label", "--help", cwd=repo).out
    assert result.out.startswith("Manage labels\n")
    for line in ("  create   Create a label\n", "  delete   Delete a label by name or numeric id\n",
                 "  list     List labels\n", "  modify   Modify a label\n"):
        assert line in result.out
    assert forge.requests == []
