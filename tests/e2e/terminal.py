"""vorl on a pseudo-terminal: the one run loop of every suite that needs a terminal.

run_on_terminal(env, args, cwd=None, ...) -> TerminalRun(code, out, err, shown)
    stdin / stdout   which of the two are the terminal (both by default); the other one is
                     /dev/null (standard input) or a pipe (standard output).
    stderr           whether standard error is the terminal too (a progress bar); by default
                     it is piped, apart from what the terminal shows.
    typed            text typed on the terminal: at the start, or once `after` has appeared
                     on it (a prompt), so that nothing is typed before the program asks.
    echo             whether the terminal echoes what is typed (its default, on).
    size             (rows, columns) of the terminal window; None leaves the kernel's 0x0.
    env / extra_env  the environment, and additions to it (a None value removes a variable).
    argv0            the program name vorl sees (the binary is run all the same).
    timeout          seconds before the run is killed and the test fails.
The program runs in a session of its own, so that a signal it sends to its process group
(an editor's Ctrl-C) cannot reach the test runner.

TerminalRun.shown is every byte the terminal received (line ends as the terminal wrote them);
.out is standard output as text: the terminal's bytes with "\\r\\n" as "\\n" when standard
output is the terminal, else the piped bytes; .err is standard error as text."""
import fcntl
import os
import pty
import select
import struct
import subprocess
import termios
import threading
import time
from dataclasses import dataclass

from forge.harness import vorl_binary


@dataclass
class TerminalRun:
    code: int
    out: str
    err: str
    shown: bytes

    def __iter__(self):
        """code, out, err = run_on_terminal(...)"""
        return iter((self.code, self.out, self.err))


def _configure(terminal, echo, size):
    if size is not None:
        rows, columns = size
        fcntl.ioctl(terminal, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, 0, 0))
    if not echo:
        attributes = termios.tcgetattr(terminal)
        attributes[3] &= ~termios.ECHO
        termios.tcsetattr(terminal, termios.TCSANOW, attributes)


def _collect(stream, into):
    into.append(stream.read())
    stream.close()


def run_on_terminal(env, args, cwd=None, *, stdin=True, stdout=True, stderr=False, typed=None, after=None,
                    echo=True, size=None, extra_env=None, argv0=None, timeout=60):
    run_env = dict(env)
    for name, value in (extra_env or {}).items():
        if value is None:
            run_env.pop(name, None)
        else:
            run_env[name] = value
    controller, terminal = pty.openpty()
    _configure(terminal, echo, size)
    binary = vorl_binary()
    proc = subprocess.Popen([argv0 or binary, *[str(a) for a in args]], executable=binary, cwd=cwd,
                            env=run_env, stdin=terminal if stdin else subprocess.DEVNULL,
                            stdout=terminal if stdout else subprocess.PIPE,
                            stderr=terminal if stderr else subprocess.PIPE,
                            start_new_session=True)
    os.close(terminal)
    piped = {"err": [], "out": []}
    readers = [] if stderr else [threading.Thread(target=_collect, args=(proc.stderr, piped["err"]))]
    if not stdout:
        readers.append(threading.Thread(target=_collect, args=(proc.stdout, piped["out"])))
    for reader in readers:
        reader.start()

    deadline = time.monotonic() + timeout
    pending = typed.encode() if isinstance(typed, str) else typed
    shown = b""
    try:
        while True:
            if pending is not None and (after is None or after.encode() in shown):
                os.write(controller, pending)
                pending = None
            remaining = deadline - time.monotonic()
            if remaining <= 0:
                proc.kill()
                raise TimeoutError(f"vorl {' '.join(map(str, args))} still runs after {timeout} s; "
                                   f"the terminal showed {shown!r}")
            ready, _, _ = select.select([controller], [], [], remaining)
            if not ready:
                continue
            try:
                chunk = os.read(controller, 65536)
            except OSError:  # every holder of the terminal's other end has closed it
                break
            if not chunk:
                break
            shown += chunk
        proc.wait(timeout=max(deadline - time.monotonic(), 1))
    finally:
        os.close(controller)
        for reader in readers:
            reader.join(timeout=10)
    assert pending is None, f"{after!r} never appeared on the terminal: {shown!r}"
    out = shown.replace(b"\r\n", b"\n") if stdout else b"".join(piped["out"])
    return TerminalRun(proc.returncode, out.decode(),
                       b"".join(piped["err"]).decode(), shown)
