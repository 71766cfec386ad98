"""`vorl man`: the embedded page, written when piped and shown through man(1) on a terminal."""
import gzip
import os
import re
import pty
import subprocess
from pathlib import Path

import pytest

ROOT = Path(__file__).resolve().parents[2]


def built_page():
    build = Path(os.environ.get("VORL_BIN", ROOT / "build/default/vorl")).parent
    return gzip.decompress((build / "generated" / "vorl.1.gz").read_bytes())


def test_man_redirected_writes_the_page_byte_for_byte(vorl, tmp_path):
    result = vorl("man")
    assert result.code == 0
    assert result.out.encode() == built_page()
    assert result.out == (ROOT / "docs/vorl.1").read_text()


@pytest.mark.parametrize("status", [0, 3])
def test_man_on_a_terminal_runs_man_and_leaves_nothing_behind(env, tmp_path, status):
    bindir = tmp_path / "bin"
    bindir.mkdir()
    record = tmp_path / "man-args"
    fake_man = bindir / "man"
    fake_man.write_text(f"#!/bin/sh\necho \"$@\" > {record}\ncp \"$1\" {tmp_path}/seen.1\nexit {status}\n")
    fake_man.chmod(0o755)
    run_env = dict(env, PATH=f"{bindir}:{env['PATH']}")

    controller, terminal = pty.openpty()
    proc = subprocess.run([os.environ.get("VORL_BIN", str(ROOT / "build/default/vorl")), "man"],
                          env=run_env, stdin=subprocess.DEVNULL, stdout=terminal,
                          stderr=subprocess.PIPE, timeout=60)
    os.close(terminal)
    os.close(controller)

    args = record.read_text().split()
    assert len(args) == 1
    assert os.path.basename(args[0]).startswith("vorl-") and args[0].endswith(".1")
    assert os.path.dirname(args[0]) == env["TMPDIR"]
    assert (tmp_path / "seen.1").read_bytes() == built_page()
    assert not os.path.exists(args[0])
    assert os.listdir(env["TMPDIR"]) == []
    if status == 0:
        assert proc.returncode == 0 and proc.stderr == b""
    else:
        assert proc.returncode == 1
        assert proc.stderr == b"Error: exit status 3\n"


def rendered_page():
    """The page as man shows it, plain text; groff's warnings fail the test."""
    done = subprocess.run(["groff", "-ww", "-man", "-Tutf8", "-P-c", "-P-b", "-P-u",
                           str(ROOT / "docs/vorl.1")], capture_output=True, text=True, check=True)
    assert done.stderr == "", done.stderr
    text = done.stdout.replace("\u2010", "-").replace("\u2212", "-")
    return re.sub(r"\s+", " ", text)  # justified lines and line breaks are not the page's words


def help_section(text, title):
    """The lines of a help section ("Available Commands:", "Flags:") up to the next blank line."""
    lines = text.split("\n")
    if title not in lines:
        return []
    start = lines.index(title) + 1
    end = lines.index("", start)
    return lines[start:end]


def command_tree(vorl, path=()):
    """Every visible command path of the tree and its own flags, from the commands' help."""
    text = vorl(*path, "--help").out
    flags = []
    for line in help_section(text, "Flags:"):
        name = next(word for word in line.split() if word.startswith("--"))
        if name != "--help":
            flags.append(name)
    yield path, flags
    for line in help_section(text, "Available Commands:"):
        name = line.split()[0]
        if name not in ("help", "completion") or path:
            yield from command_tree(vorl, path + (name,))


def test_every_command_and_flag_is_in_the_page(vorl):
    page = rendered_page()
    missing = []
    for path, flags in command_tree(vorl):
        if path and " ".join(("vorl",) + path) not in page:
            missing.append(" ".join(path))
        missing += [f"{' '.join(path)} {flag}" for flag in flags if flag.rstrip(",") not in page]
    assert missing == []
