"""The front door: invocation names, version line, help, parse errors and exit statuses."""
import os

import pytest


def test_version_flag_and_command_print_the_same_line(vorl):
    flag = vorl("--version")
    command = vorl("version")
    assert flag.code == 0 and command.code == 0
    assert flag.out == command.out
    name, version, path = flag.out.rstrip("\n").split(" ")
    assert name == "vorl"
    assert version and version != "unknown"
    assert os.path.isabs(path) and os.path.realpath(path) == os.path.realpath(os.environ.get("VORL_BIN", path))
    assert flag.out.count("\n") == 1


@pytest.mark.parametrize("argv0", ["git-vorl", "vorl"])
def test_version_names_the_invocation(vorl, argv0):
    result = vorl("-v", argv0=argv0)
    assert result.code == 0
    assert result.out.split(" ")[0] == argv0


@pytest.mark.parametrize("argv0,path", [("issues", "issue list"), ("git-issues", "issue list"),
                                        ("prs", "pr list"), ("git-prs", "pr list")])
def test_list_names_show_the_list_help(vorl, argv0, path):
    result = vorl("-h", argv0=argv0)
    assert result.code == 0
    assert f"vorl {path}" in result.out


def test_unknown_command_suggests_and_fails(vorl):
    result = vorl("remot")
    assert result.code == 1
    assert result.out == ""
    assert result.err == ('Error: unknown command "remot" for "vorl"\n\nDid you mean this?\n\tremote\n\trepo\n\n'
                          "Run 'vorl --help' for usage.\n")


def test_unknown_command_without_suggestion(vorl):
    result = vorl("nosuch")
    assert result.code == 1
    assert result.err == "Error: unknown command \"nosuch\" for \"vorl\"\nRun 'vorl --help' for usage.\n"


@pytest.mark.parametrize("args,err", [
    (["repo", "lsit"], 'Error: unknown command "lsit" for "vorl repo"\n\nDid you mean this?\n\tlist\n\n'
                       "Run 'vorl repo --help' for usage.\n"),
    (["label", "creat", "bug"], 'Error: unknown command "creat" for "vorl label"\n\nDid you mean this?\n\tcreate\n\n'
                                "Run 'vorl label --help' for usage.\n"),
    (["release", "downlaod"], 'Error: unknown command "downlaod" for "vorl release"\n\nDid you mean this?\n'
                              "\tdownload\n\nRun 'vorl release --help' for usage.\n"),
    (["issue", "comment", "nosuch"], 'Error: unknown command "nosuch" for "vorl issue comment"\n'
                                     "Run 'vorl issue comment --help' for usage.\n"),
    # Groups that double as `show`: the number's own error, then the near sub-commands.
    (["issue", "lsit"], 'Error: invalid issue number: parsing "lsit": invalid syntax\n\nDid you mean this?\n'
                        "\tedit\n\tlist\n"),
    (["pr", "chekcs", "1"], "Error: accepts at most 1 arg(s), received 2\n\nDid you mean this?\n\tchecks\n"),
    (["pr", "chekcs"], 'Error: invalid pull request number: parsing "chekcs": invalid syntax\n\nDid you mean this?\n'
                       "\tchecks\n"),
    (["issue", "zzzzzz"], 'Error: invalid issue number: parsing "zzzzzz": invalid syntax\n'),
])
def test_a_word_that_names_no_sub_command_is_an_error(vorl, repo, forge, args, err):
    result = vorl(*args, cwd=repo)
    assert (result.code, result.out, result.err) == (1, "", err)
    assert forge.requests == []


@pytest.mark.parametrize("group", [["repo"], ["label"], ["issue", "comment"], ["release"], ["issue"]])
def test_a_group_alone_prints_its_help(vorl, repo, group):
    result = vorl(*group, cwd=repo)
    assert (result.code, result.err) == (0, "")
    assert result.out == vorl(*group, "--help", cwd=repo).out


@pytest.mark.parametrize("args", [["--help"], ["-h"], ["help"], []])
def test_root_help_exits_zero_on_stdout(vorl, args):
    result = vorl(*args)
    assert result.code == 0
    assert result.err == ""
    assert "Simple Forgejo client" in result.out
    for name in ("completion", "man", "remote", "version"):
        assert f"\n  {name} " in result.out
    assert "--json" in result.out and "--debug" in result.out and "--color" in result.out


def test_help_of_a_sub_command_lists_global_flags(vorl):
    result = vorl("help", "remote", "show")
    assert result.code == 0
    assert "Global Flags:" in result.out
    assert 'color output (auto, always, never) (default "auto")' in result.out


@pytest.mark.parametrize("args,message", [
    (["version", "extra"], 'unknown command "extra" for "vorl version"'),
    (["man", "x"], 'unknown command "x" for "vorl man"'),
    (["--nosuch"], "unknown flag: --nosuch"),
])
def test_parse_errors_print_one_error_line(vorl, args, message):
    result = vorl(*args)
    assert result.code == 1
    assert result.out == ""
    assert result.err == f"Error: {message}\n"


def test_color_value_is_not_validated(vorl):
    assert vorl("--color", "sometimes", "version").code == 0
