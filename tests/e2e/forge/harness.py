"""Test-side helpers around the forge double: the per-test facade, the environment for
running vorl, the runner, git repositories and the credential store. conftest.py turns these
into fixtures; tests may also import them directly."""

import os
import shutil
import subprocess

from . import DEFAULT_SEED
from .faults import Fault

REPO_ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.realpath(__file__)), "..", "..",
                                         ".."))
DEFAULT_HOST = "forge.example"
VORL_TIMEOUT = 60

# Variables that would make a run depend on the machine it happens on.
_DROPPED = {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "no_proxy", "NO_PROXY",
            "all_proxy", "ALL_PROXY", "ftp_proxy", "FTP_PROXY", "NO_COLOR", "CLICOLOR_FORCE",
            "CLICOLOR", "SSL_CERT_DIR", "SSL_CERT_FILE", "CURL_CA_BUNDLE", "EDITOR", "VISUAL",
            "GIT_EDITOR", "PAGER", "LC_ALL", "LANGUAGE", "XDG_CONFIG_HOME", "TMPDIR", "TEMP",
            "TMP"}
_DROPPED_PREFIXES = ("GIT_", "VORL_")


class Forge:
    """Per-test handle on the double (the `forge` fixture).

    requests / requests_for(method, path_prefix, host): the request log (records.Request);
    connections(): distinct TLS connection ids that carried requests;
    state: the ForgeState (state.host(name) gives a HostStore; unqualified helpers such as
      state.add_issue("team/tool", "title") act on forge.example);
    fault(kind, ...): inject a fault (faults.Fault), returns it (`.hits` counts uses);
    expect_violation(text): allow a validation violation containing `text` (the request then
      reaches the forge, as on a real server); the test fails if none happened;
    clear_log(): forget requests and connections so far.
    """

    def __init__(self, server, host=DEFAULT_HOST):
        self.server = server
        self.host = host

    @property
    def proxy_url(self):
        return self.server.proxy_url

    @property
    def direct_port(self):
        return self.server.direct_port

    @property
    def ca_file(self):
        return self.server.ca_file

    @property
    def plain_port(self):
        """Port of the plain-http listener (http://localhost:PORT)."""
        return self.server.plain_port

    def tls_fault(self, host, kind):
        """Make `host` present a broken certificate: "wrong_host", "expired" or "self_signed"."""
        self.server.tls_faults[host.lower()] = kind

    @property
    def state(self):
        return self.server.state

    def store(self, host=None):
        """The HostStore of `host` (default forge.example)."""
        return self.server.state.host(host or self.host)

    @property
    def requests(self):
        return self.server.log.requests

    def requests_for(self, method=None, path_prefix=None, host=None):
        return self.server.log.requests_for(method, path_prefix, host)

    def connections(self):
        return self.server.log.connections()

    @property
    def violations(self):
        return self.server.log.violations

    def clear_log(self):
        self.server.log.clear()

    def fault(self, kind, method=None, path=None, host=None, times=1, **params):
        """Inject a fault; see faults.Fault. times=None makes it persistent.

        Kinds: redirect (status; location: a string, a list (one per hit) or a function of
        the request; or to_host / to_scheme to rewrite the request's URL; default: same URL),
        no_location (status), delay (seconds), html (status, body), bad_json (status, body),
        empty (status), error (status, message), close (drop the connection), truncate
        (status, body: the head and half the body, then the connection drops), big (status,
        size: that many bytes, 50 MB by default, that are no JSON), stall (no answer until
        the fault's .release is set), cut (the forge's own answer, its head and half its
        body, then the connection drops; for downloads cut short).
        Any kind also takes delay= (seconds to sleep before answering) and query= (a dict of
        query parameters the request must carry, e.g. {"page": "7"})."""
        return self.server.faults.add(Fault(kind, method=method, path=path, host=host,
                                            times=times, **params))

    def redirect_api_root(self, to_host, status=301, host=None, times=None):
        """Answer the HEAD on https://<host>/api/v1 with a redirect to `to_host`."""
        return self.fault("redirect", method="HEAD", path="/api/v1", host=host or self.host,
                          times=times, status=status,
                          location=f"https://{to_host}/api/v1")

    def expect_violation(self, text):
        return self.server.expect_violation(text)

    def reset(self, seed=DEFAULT_SEED):
        """Fresh state from `seed` (None: empty), empty log, no faults or expectations."""
        self.server.state.reset()
        if seed:
            self.server.state.load(seed)
        self.server.log.clear(violations=True)
        for fault in self.server.faults:
            fault.release.set()
        self.server.faults.clear()
        self.server.tls_faults.clear()
        self.server.clear_expectations()

    def problems(self):
        """Texts that should fail the current test: violations and unmet expectations."""
        out = [f"request violated the API: {v}" for v in self.violations]
        out += [f"forge double error: {e}" for e in self.server.log.errors]
        out += [f"expected a violation containing {t!r}, none happened"
                for t in self.server.unmet_expectations()]
        return out


def make_env(server, base_dir):
    """A clean environment for running vorl and git, with its own HOME and TMPDIR."""
    home = os.path.join(base_dir, "home")
    tmp = os.path.join(base_dir, "tmp")
    os.makedirs(home, exist_ok=True)
    os.makedirs(tmp, exist_ok=True)
    with open(os.path.join(home, ".gitconfig"), "w") as f:
        f.write("[user]\n\tname = Test User\n\temail = test@example.com\n"
                "[credential]\n\thelper = store\n[init]\n\tdefaultBranch = main\n")
    env = {k: v for k, v in os.environ.items()
           if k not in _DROPPED and not k.startswith(_DROPPED_PREFIXES)}
    env.update({
        "HOME": home, "XDG_CONFIG_HOME": os.path.join(home, ".config"), "TMPDIR": tmp,
        "GIT_CONFIG_NOSYSTEM": "1", "LANG": "C.UTF-8",
        "https_proxy": server.proxy_url, "HTTPS_PROXY": server.proxy_url,
        "SSL_CERT_FILE": server.ca_file, "GIT_SSL_CAINFO": server.ca_file,
        "PATH": os.environ.get("PATH", "/usr/local/bin:/usr/bin:/bin"),
    })
    return env


def vorl_binary():
    """$VORL_BIN, else <repo>/build/default/vorl."""
    return os.environ.get("VORL_BIN") or os.path.join(REPO_ROOT, "build", "default", "vorl")


class Run:
    """Outcome of one vorl run: code, out, err (text) and stdout/stderr (bytes)."""

    def __init__(self, args, done):
        self.args = args
        self.code = done.returncode
        self.stdout, self.stderr = done.stdout, done.stderr
        self.out = done.stdout.decode("utf-8", errors="replace")
        self.err = done.stderr.decode("utf-8", errors="replace")

    def __repr__(self):
        return f"<Run {self.args!r} code={self.code} out={self.out!r} err={self.err!r}>"


def run_vorl(binary, base_env, args, cwd=None, input=None, env=None, argv0=None, link_dir=None):
    """Run vorl with `args`; `argv0` runs it through a symlink of that name in `link_dir`."""
    if not os.path.exists(binary):
        raise FileNotFoundError(f"vorl binary not found at {binary}: build it or set VORL_BIN")
    program = binary
    if argv0:
        os.makedirs(link_dir, exist_ok=True)
        program = os.path.join(link_dir, argv0)
        if not os.path.lexists(program):
            os.symlink(os.path.abspath(binary), program)
    run_env = dict(base_env)
    for k, v in (env or {}).items():
        if v is None:
            run_env.pop(k, None)
        else:
            run_env[k] = v
    data = input.encode() if isinstance(input, str) else input
    done = subprocess.run([program, *[str(a) for a in args]], cwd=cwd, env=run_env,
                          input=data, stdin=subprocess.DEVNULL if data is None else None,
                          capture_output=True, timeout=VORL_TIMEOUT)
    return Run(list(args), done)


def git(env, cwd, *args, input=None):
    """Run git and return its stdout; raise with git's stderr on failure."""
    done = subprocess.run(["git", *args], cwd=cwd, env=env, input=input, capture_output=True,
                          text=True)
    if done.returncode != 0:
        raise RuntimeError(f"git {' '.join(args)} failed: {done.stderr.strip()}")
    return done.stdout


def make_git_repo(env, path, remote_url="https://forge.example/team/tool.git", remote="origin"):
    """A git repository at `path` with one commit on main and `remote` set to `remote_url`."""
    os.makedirs(path, exist_ok=True)
    git(env, path, "init", "-q")
    with open(os.path.join(path, "README.md"), "w") as f:
        f.write("# tool\n")
    git(env, path, "add", "README.md")
    git(env, path, "commit", "-q", "-m", "Initial commit")
    if remote_url is not None:
        git(env, path, "remote", "add", remote, remote_url)
    return path


def store_credential(env, host, user, token):
    """Store a credential for https://host in the git credential store of `env`'s HOME."""
    git(env, env["HOME"], "credential", "approve",
        input=f"protocol=https\nhost={host}\nusername={user}\npassword={token}\n\n")


def remove_tree(path):
    shutil.rmtree(path, ignore_errors=True)
