"""`vorl man`: the embedded page, written when piped and shown through man(1) on a terminal."""
import gzip
import os
import subprocess
from pathlib import Path

import pytest

from terminal import run_on_terminal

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
    proc = run_on_terminal(env, ["man"], stdin=False, extra_env={"PATH": f"{bindir}:{env['PATH']}"})

    args = record.read_text().split()
    assert len(args) == 1
    assert os.path.basename(args[0]).startswith("vorl-") and args[0].endswith(".1")
    assert os.path.dirname(args[0]) == env["TMPDIR"]
    assert (tmp_path / "seen.1").read_bytes() == built_page()
    assert not os.path.exists(args[0])
    assert os.listdir(env["TMPDIR"]) == []
    if status == 0:
        assert (proc.code, proc.err) == (0, "")
    else:
        assert (proc.code, proc.err) == (1, "Error: exit status 3\n")


def test_the_page_renders_without_warnings():
    """groff's warnings (-ww) fail the test; whether the page covers the command tree is checked
    by the unit test cli_manual_test.cpp against the tree itself."""
    done = subprocess.run(["groff", "-ww", "-man", "-Tutf8", str(ROOT / "docs/vorl.1")],
                          capture_output=True, text=True)
    assert (done.returncode, done.stderr) == (0, "")
