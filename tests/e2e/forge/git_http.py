"""git's smart HTTP protocol for the double's repositories (clone, fetch, ls-remote), served
by `git http-backend` from bare repositories built out of each repository's branches."""

import base64
import hashlib
import json
import os
import re
import subprocess
import threading

from .store import NotFound

_ROUTE = re.compile(r"^/([^/]+)/([^/]+?)(?:\.git)?/(info/refs|git-upload-pack|git-receive-pack)$")
_FIXED_DATE = "1704067200 +0000"


class GitAnswer:
    def __init__(self, status, headers, body):
        self.status, self.headers, self.body = status, headers, body


def route(path):
    """(owner, name, service path) when `path` is a smart-HTTP git request, else None."""
    m = _ROUTE.match(path)
    return (m[1], m[2], m[3]) if m else None


class GitHttp:
    """Bare repositories under `workdir`, rebuilt whenever a repository's files change."""

    def __init__(self, workdir):
        self.root = os.path.join(workdir, "git")
        self._lock = threading.Lock()
        self._built = {}   # directory -> fingerprint

    def _env(self, **extra):
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": self.root,
               "GIT_CONFIG_NOSYSTEM": "1", "LANG": "C"}
        env.update(extra)
        return env

    def _materialise(self, host, repo):
        """The bare repository directory (relative to the project root) for `repo`."""
        rel = os.path.join(host, repo.owner, repo.name + ".git")
        path = os.path.join(self.root, rel)
        fingerprint = hashlib.sha1(json.dumps(
            [repo.default_branch, sorted((b, sorted(f.items())) for b, f in repo.branches.items())]
        ).encode()).hexdigest()
        with self._lock:
            if self._built.get(path) == fingerprint:
                return rel
            subprocess.run(["rm", "-rf", path], check=True)
            os.makedirs(path)
            env = self._env()
            subprocess.run(["git", "init", "-q", "--bare", path], env=env, check=True)
            stream = []
            for branch, files in sorted(repo.branches.items()):
                stream.append(f"commit refs/heads/{branch}\n"
                              f"author Forge <forge@forge.example> {_FIXED_DATE}\n"
                              f"committer Forge <forge@forge.example> {_FIXED_DATE}\n"
                              f"data 15\nInitial commit\n\n".encode())
                for name, text in sorted(files.items()):
                    data = text.encode()
                    stream.append(f"M 100644 inline {name}\ndata {len(data)}\n".encode() + data
                                  + b"\n")
            subprocess.run(["git", "fast-import", "--quiet"], cwd=path, env=env,
                           input=b"".join(stream), check=True)
            subprocess.run(["git", "symbolic-ref", "HEAD", f"refs/heads/{repo.default_branch}"],
                           cwd=path, env=env, check=True)
            self._built[path] = fingerprint
            return rel

    def serve(self, request, store):
        """Answer one smart-HTTP request through `git http-backend`."""
        owner, name, service = route(request.path)
        if service == "git-receive-pack" or request.query_value("service") == "git-receive-pack":
            return GitAnswer(403, [("Content-Type", "text/plain")], b"pushing is not supported\n")
        try:
            repo = store.repo(owner, name)
        except NotFound:
            return GitAnswer(404, [("Content-Type", "text/plain")], b"Not found.\n")
        if repo.private and not repo.can_write(_basic_user(request, store)):
            return GitAnswer(401, [("WWW-Authenticate", 'Basic realm="Forge"'),
                                   ("Content-Type", "text/plain")], b"Unauthorized\n")
        rel = self._materialise(store.name, repo)
        cgi = self._env(
            GIT_PROJECT_ROOT=self.root, GIT_HTTP_EXPORT_ALL="1",
            PATH_INFO=f"/{rel}/{service}", QUERY_STRING=request.raw_query,
            REQUEST_METHOD=request.method, CONTENT_TYPE=request.headers.get("Content-Type", ""),
            CONTENT_LENGTH=str(len(request.body)), REMOTE_ADDR="127.0.0.1", REMOTE_USER="",
            HTTP_GIT_PROTOCOL=request.headers.get("Git-Protocol", ""),
            HTTP_CONTENT_ENCODING=request.headers.get("Content-Encoding", ""))
        done = subprocess.run(["git", "http-backend"], env=cgi, input=request.body,
                              capture_output=True)
        head, _, body = done.stdout.partition(b"\r\n\r\n")
        status, headers = 200, []
        for line in head.decode("latin-1").split("\r\n"):
            key, _, value = line.partition(":")
            if key.lower() == "status":
                status = int(value.split()[0])
            elif key:
                headers.append((key.strip(), value.strip()))
        return GitAnswer(status, headers, body)


def _basic_user(request, store):
    auth = request.headers.get("Authorization", "")
    if not auth.lower().startswith("basic "):
        return None
    try:
        user, _, password = base64.b64decode(auth[6:]).decode().partition(":")
    except ValueError:
        return None
    owner = store.user_by_token(password)
    return owner.login if owner else None
