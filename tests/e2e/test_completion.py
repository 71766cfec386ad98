"""Shell completion: the request protocol and a real bash completing through the script."""
import os
import subprocess

import pytest


def test_complete_sub_commands_and_directive(vorl):
    result = vorl("__complete", "re")
    assert result.code == 0
    assert result.out == (
        "release\tManage releases and their files\nremote\tShow remote information\nrepo\tManage repositories\n:4\n"
    )
    assert vorl("__completeNoDesc", "rem").out == "remote\n:4\n"


def test_complete_color_values(vorl):
    result = vorl("__completeNoDesc", "--color", "")
    assert result.out.splitlines() == ["auto", "always", "never", ":4"]


def test_complete_flag_names(vorl):
    lines = vorl("__completeNoDesc", "remote", "--").out.splitlines()
    assert {"--json", "--color", "--debug", "--help"} <= set(lines)
    assert lines[-1] == ":4"


@pytest.mark.parametrize("shell", ["bash", "zsh", "fish", "powershell"])
def test_scripts_call_back_into_the_program(vorl, shell):
    result = vorl("completion", shell)
    assert result.code == 0
    assert "__complete" in result.out


def test_bash_completes_through_the_script(vorl, env, tmp_path):
    bindir = tmp_path / "bin"
    bindir.mkdir()
    os.symlink(os.environ["VORL_BIN"], bindir / "vorl")
    script = vorl("completion", "bash").out
    (tmp_path / "vorl.bash").write_text(script)
    driver = f"""
source {tmp_path}/vorl.bash
fn=$(complete -p vorl | sed -E 's/.*-F ([^ ]+).*/\\1/')
COMP_WORDS=(vorl re); COMP_CWORD=1; COMP_LINE="vorl re"; COMP_POINT=${{#COMP_LINE}}
$fn vorl re vorl
printf '%s\\n' "${{COMPREPLY[@]}}"
"""
    proc = subprocess.run(["bash", "--norc", "--noprofile", "-c", driver], capture_output=True, text=True,
                          env=dict(env, PATH=f"{bindir}:{env['PATH']}"), timeout=60)
    assert proc.returncode == 0, proc.stderr
    assert proc.stdout.split() == ["release", "remote", "repo"]
