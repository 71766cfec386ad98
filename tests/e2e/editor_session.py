"""vorl on a pseudo-terminal with a scripted editor.

The editor is a small Python program named by VISUAL. Each run records its arguments and the
file as it found it, then applies the next step of its script: a list of (old, new)
replacements, a whole new text, "keep" (save unchanged), "delete" (remove the file), "fail"
(exit with status 3), "interrupt" (Ctrl-C for the whole process group, as a terminal sends
it), "SIGTERM" / "SIGHUP" (that signal to vorl alone), "killed" (the editor dies of SIGKILL) or
{"link": target} (replace the file with a symbolic link)."""
import json
import os
import pty
import subprocess
import sys
import threading
from dataclasses import dataclass
from pathlib import Path

import pytest

from forge.harness import vorl_binary

EDITOR = r'''
import json, os, signal, sys
here = os.path.dirname(os.path.abspath(__file__))
path = sys.argv[-1]
with open(path, encoding="utf-8") as f:
    before = f.read()
with open(os.path.join(here, "runs.jsonl"), "a", encoding="utf-8") as log:
    log.write(json.dumps({"argv": sys.argv[1:], "before": before}) + "\n")
with open(os.path.join(here, "script.json"), encoding="utf-8") as f:
    steps = json.load(f)
runs = sum(1 for _ in open(os.path.join(here, "runs.jsonl"), encoding="utf-8"))
step = steps[min(runs, len(steps)) - 1] if steps else "keep"
if step == "keep":
    sys.exit(0)
if step == "fail":
    sys.exit(3)
if step == "delete":
    os.remove(path)
    sys.exit(0)
if isinstance(step, dict):  # {"link": target}: the file becomes a symbolic link
    os.remove(path)
    os.symlink(step["link"], path)
    sys.exit(0)
if step == "interrupt":
    signal.signal(signal.SIGINT, signal.SIG_DFL)
    os.killpg(0, signal.SIGINT)
    signal.pause()
if step in ("SIGTERM", "SIGHUP"):  # the session ends vorl itself while the editor runs
    os.kill(os.getppid(), getattr(signal, step))
    import time
    time.sleep(1)  # vorl is gone by now; an editor left running must not keep the test waiting
    sys.exit(0)
if step == "killed":
    os.kill(os.getpid(), signal.SIGKILL)
if isinstance(step, str):
    text = step
else:
    text = before
    for old, new in step:
        if old not in text:
            sys.exit(f"scripted editor: {old!r} not in the file")
        text = text.replace(old, new, 1)
with open(path, "w", encoding="utf-8") as f:
    f.write(text)
'''


@dataclass
class Session:
    code: int
    out: str
    err: str
    runs: list  # one {"argv": [...], "before": text} per editor run


class ScriptedEditor:
    def __init__(self, directory):
        self.dir = Path(directory)
        self.dir.mkdir(parents=True, exist_ok=True)
        (self.dir / "editor.py").write_text(EDITOR)
        self.visual = f"{sys.executable} {self.dir / 'editor.py'}"

    def script(self, steps):
        (self.dir / "script.json").write_text(json.dumps(steps))
        log = self.dir / "runs.jsonl"
        if log.exists():
            log.unlink()

    def runs(self):
        log = self.dir / "runs.jsonl"
        if not log.exists():
            return []
        return [json.loads(line) for line in log.read_text().splitlines()]


def run_on_terminal(env, args, cwd, editor, steps=(), stdout_terminal=True, extra_env=None, argv0=None):
    """Runs vorl with a terminal on standard input (and on standard output unless
    `stdout_terminal` is false); standard error is captured apart. Colours are off (NO_COLOR).
    `argv0` replaces the program name that vorl sees."""
    editor.script(list(steps))
    run_env = dict(env, VISUAL=editor.visual, NO_COLOR="1")
    run_env.update(extra_env or {})
    controller, terminal = pty.openpty()
    proc = subprocess.Popen([argv0 or vorl_binary(), *args], executable=vorl_binary(), cwd=cwd, env=run_env, stdin=terminal,
                            stdout=terminal if stdout_terminal else subprocess.PIPE,
                            stderr=subprocess.PIPE, start_new_session=True)
    os.close(terminal)
    chunks = []

    def drain():
        while True:
            try:
                data = os.read(controller, 4096)
            except OSError:
                return
            if not data:
                return
            chunks.append(data)
    reader = threading.Thread(target=drain)
    reader.start()
    piped, err = proc.communicate(timeout=60)
    reader.join(timeout=10)
    os.close(controller)
    out = piped if not stdout_terminal else b"".join(chunks).replace(b"\r\n", b"\n")
    return Session(proc.returncode, out.decode(), err.decode(), editor.runs())


@pytest.fixture
def editor(tmp_path):
    """A scripted editor of its own for each test."""
    return ScriptedEditor(tmp_path / "editor")
