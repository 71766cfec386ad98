"""vorl on a pseudo-terminal with a scripted editor.

The editor is a small Python program named by VISUAL. Each run records its arguments and the
file as it found it, then applies the next step of its script: a list of (old, new)
replacements, a whole new text, "keep" (save unchanged), "delete" (remove the file), "fail"
(exit with status 3), "interrupt" (Ctrl-C for the whole process group, as a terminal sends
it), "SIGTERM" / "SIGHUP" (that signal to vorl alone), "killed" (the editor dies of SIGKILL) or
{"link": target} (replace the file with a symbolic link)."""
import json
import sys
from dataclasses import dataclass
from pathlib import Path

from terminal import run_on_terminal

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


def edit_on_terminal(env, args, cwd, editor, steps=(), stdout_terminal=True, extra_env=None, argv0=None):
    """Runs vorl on a terminal (terminal.run_on_terminal) with `editor` as VISUAL scripted with
    `steps`; standard output is piped instead when `stdout_terminal` is false. Colours are off
    (NO_COLOR). `argv0` replaces the program name that vorl sees."""
    editor.script(list(steps))
    run = run_on_terminal(env, args, cwd, stdout=stdout_terminal, argv0=argv0,
                          extra_env=dict(extra_env or {}, VISUAL=editor.visual, NO_COLOR="1"))
    return Session(run.code, run.out, run.err, editor.runs())
