"""The completion scripts in real bash, zsh and fish: each sources what `vorl completion
<shell>` prints and completes a command line through the program and the forge double."""
import os
import shutil
import subprocess

import pytest

from command_helpers import token_repo

SHELLS = ["bash", "zsh", "fish"]

# Each driver prints one line per offered candidate ("value" or "value<TAB>description"), then
# "OPTS:" and the options the script asked for: nospace, nosort (keep order), files.
BASH = r"""
source "$SCRIPT"
opts=()
compopt() { opts+=("$*"); }
COMP_LINE="$LINE"; COMP_POINT=${#COMP_LINE}
read -r -a COMP_WORDS <<< "$COMP_LINE"
[[ $COMP_LINE == *" " ]] && COMP_WORDS+=("")
COMP_CWORD=$(( ${#COMP_WORDS[@]} - 1 ))
__vorl_complete vorl "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD-1]}"
(( ${#COMPREPLY[@]} )) && printf '%s\n' "${COMPREPLY[@]}"
o=""
[[ " ${opts[*]} " == *"-o nospace"* ]] && o+=" nospace"
[[ " ${opts[*]} " == *"-o nosort"* ]] && o+=" nosort"
[[ " ${opts[*]} " != *"+o default"* && ${#COMPREPLY[@]} -eq 0 ]] && o+=" files"
echo "OPTS:$o"
"""

ZSH = r"""
compdef() { : }
o=""
_describe() {
    local a c v
    for a in "$@"; do
        case $a in
            -V) o+=" nosort" ;;
            -S) o+=" nospace" ;;
        esac
    done
    # "value:description", a ":" in the value escaped, as _describe reads them.
    for c in "${candidates[@]}"; do
        v=${c//\\:/$'\x01'}
        [[ $v == *:* ]] && v="${v%%:*}"$'\t'"${v#*:}"
        print -r -- "${v//$'\x01'/:}"
    done
}
_files() { o+=" files" }
source "$SCRIPT"
words=(${(z)LINE})
[[ $LINE == *" " ]] && words+=("")
CURRENT=${#words}
__vorl_complete
echo "OPTS:$o"
"""

FISH = r"""
source $SCRIPT
complete -C"$LINE"
echo OPTS:
"""


@pytest.fixture
def shell_run(env, tmp_path, vorl):
    bindir = tmp_path / "bin"
    bindir.mkdir()
    os.symlink(os.environ.get("VORL_BIN", os.path.abspath("build/default/vorl")), bindir / "vorl")

    def run(shell, line, cwd, program=None):
        if shutil.which(shell) is None:
            pytest.skip(f"{shell} is not installed (scripts/deps.sh installs it)")
        script = tmp_path / f"vorl.{shell}"
        script.write_text(vorl("completion", shell).out)
        if program is not None:
            (bindir / "vorl").unlink()
            (bindir / "vorl").write_text(program)
            (bindir / "vorl").chmod(0o755)
        driver = {"bash": BASH, "zsh": ZSH, "fish": FISH}[shell]
        argv = {"bash": ["bash", "--norc", "--noprofile", "-c", driver],
                "zsh": ["zsh", "-f", "-c", driver],
                "fish": ["fish", "--no-config", "-c", driver]}[shell]
        proc = subprocess.run(argv, capture_output=True, text=True, cwd=cwd, timeout=60,
                              env=dict(env, PATH=f"{bindir}:{env['PATH']}", SCRIPT=str(script), LINE=line))
        assert proc.returncode == 0, proc.stderr
        *lines, opts = proc.stdout.splitlines()
        assert opts.startswith("OPTS:")
        return lines, set(opts[5:].split())
    return run


@pytest.mark.parametrize("shell", SHELLS)
def test_descriptions_reach_the_shell(forge, shell_run, git_repo, env, shell):
    repo = token_repo(git_repo, env)
    lines, opts = shell_run(shell, "vorl milestone close ", repo)
    assert sorted(lines) == ["Backlog", "v1.0"]
    lines, _ = shell_run(shell, "vorl issue show ", repo)
    # bash shows no descriptions: it asks __completeNoDesc
    want = {"bash": "2", "zsh": "2\topen  Add a --verbose flag  team/tool@bob  enhancement, Good First Issue",
            "fish": "2\topen  Add a --verbose flag  team/tool@bob  enhancement, Good First Issue"}[shell]
    assert want in lines
    assert "files" not in opts


@pytest.mark.parametrize("shell", SHELLS)
def test_comma_lists_complete_without_a_space(forge, shell_run, git_repo, env, shell):
    repo = token_repo(git_repo, env)
    lines, opts = shell_run(shell, "vorl issues --labels bug,d", repo)
    assert "bug,docs" in [line.split("\t")[0] for line in lines]
    assert "bug,bug" not in lines
    if shell != "fish":  # fish shows the no-space rule by its own means (see the script)
        assert "nospace" in opts


@pytest.mark.parametrize("shell", SHELLS)
def test_an_error_offers_nothing_not_even_files(forge, shell_run, tmp_path, shell):
    (tmp_path / "afile.txt").write_text("x")
    lines, opts = shell_run(shell, "vorl issue show ", tmp_path)
    assert lines == []
    assert "files" not in opts


KEEP_ORDER_PROGRAM = """#!/bin/sh
printf 'zeta\\tlast letter\\nalpha\\tfirst letter\\n:36\\n'
"""


@pytest.mark.parametrize("shell", SHELLS)
def test_keep_order_is_honoured(shell_run, tmp_path, shell):
    lines, opts = shell_run(shell, "vorl x ", tmp_path, program=KEEP_ORDER_PROGRAM)
    assert [line.split("\t")[0] for line in lines] == ["zeta", "alpha"]
    if shell != "fish":  # fish: `complete -k` keeps the order the function printed
        assert "nosort" in opts
