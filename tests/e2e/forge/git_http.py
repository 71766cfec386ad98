"""git's smart HTTP protocol for the double's repositories (clone, fetch, ls-remote, push),
served by `git http-backend` from bare repositories built out of each repository's branches and
pull requests. A push needs a user who may write; the branches it leaves become the
repository's (`Repo.pushed` keeps their commits, which every rebuild puts back)."""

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
        fingerprint = _fingerprint(repo)
        with self._lock:
            if self._built.get(path) == fingerprint:
                return rel
            env = self._env()
            if not os.path.isdir(path):
                os.makedirs(path)
                subprocess.run(["git", "init", "-q", "--bare", path], env=env, check=True)
            else:
                # The objects stay (pushed commits live there); the refs are made anew.
                refs = subprocess.run(["git", "for-each-ref", "--format=delete %(refname)"], cwd=path,
                                      env=env, check=True, capture_output=True).stdout
                subprocess.run(["git", "update-ref", "--stdin"], cwd=path, env=env, input=refs, check=True)
            subprocess.run(["git", "fast-import", "--quiet", "--force"], cwd=path, env=env,
                           input=self._import_stream(repo, env), check=True)
            for branch, sha in sorted(repo.pushed.items()):
                subprocess.run(["git", "update-ref", f"refs/heads/{branch}", sha], cwd=path, env=env,
                               check=True)
            subprocess.run(["git", "symbolic-ref", "HEAD", f"refs/heads/{repo.default_branch}"],
                           cwd=path, env=env, check=True)
            self._built[path] = fingerprint
            return rel

    def _heads(self, rel):
        """{branch: commit} of the served repository at `rel`."""
        listing = subprocess.run(["git", "for-each-ref", "--format=%(objectname) %(refname:strip=2)",
                                  "refs/heads"], cwd=os.path.join(self.root, rel), env=self._env(),
                                 check=True, capture_output=True, text=True).stdout
        return {branch: sha for sha, branch in (line.split(" ", 1) for line in listing.splitlines())}

    def _record_push(self, rel, repo, before):
        """Takes the branches a push changed in the served repository as the repository's own."""
        path = os.path.join(self.root, rel)
        with self._lock:
            after = self._heads(rel)
            for branch in before:
                if branch not in after and branch != repo.default_branch:
                    repo.branches.pop(branch, None)
                    repo.pushed.pop(branch, None)
            for branch, sha in after.items():
                if before.get(branch) != sha:
                    repo.pushed[branch] = sha
                    repo.branches[branch] = _files_of(path, self._env(), sha)
            # The refs are already what this state is built into: no rebuild for it.
            self._built[path] = _fingerprint(repo)

    def _import_stream(self, repo, env):
        """A fast-import stream: one root commit per branch, then refs/pull/<n>/head for every
        pull request: its head branch's commit, or, when that branch is gone, a commit on the
        base branch adding the file the made-up diff names."""
        stream, marks = [], {}
        for branch, files in sorted(repo.branches.items()):
            ref = f"refs/heads/{branch}"
            if subprocess.run(["git", "check-ref-format", ref], env=env).returncode == 0:
                marks[branch] = len(marks) + 1
                stream.append(_commit(ref, marks[branch], "Initial commit", files))
        for issue in sorted(repo.issues.values(), key=lambda i: i.number):
            if not issue.is_pull:
                continue
            ref, head = f"refs/pull/{issue.number}/head", issue.pull.head
            if head in repo.pushed:
                stream.append(f"reset {ref}\nfrom {repo.pushed[head]}\n\n".encode())
            elif head in marks:
                stream.append(f"reset {ref}\nfrom :{marks[head]}\n\n".encode())
            elif head in repo.branches:
                # A name git cannot hold as a branch: the same commit, on the pull ref alone.
                stream.append(_commit(ref, None, "Initial commit", repo.branches[head]))
            else:
                stream.append(_commit(ref, None, issue.title, {f"{head}.txt": "new\n"},
                                      parent=marks.get(issue.pull.base)))
        return b"".join(stream)

    def serve(self, request, store):
        """Answer one smart-HTTP request through `git http-backend`."""
        owner, name, service = route(request.path)
        pushing = service == "git-receive-pack" or request.query_value("service") == "git-receive-pack"
        try:
            repo = store.repo(owner, name)
        except NotFound:
            return GitAnswer(404, [("Content-Type", "text/plain")], b"Not found.\n")
        user = _basic_user(request, store)
        if (pushing or repo.private) and not repo.can_write(user):
            if user is not None and not repo.private:
                return GitAnswer(403, [("Content-Type", "text/plain")],
                                 f"User permission denied for writing to {repo.full_name}.\n".encode())
            return GitAnswer(401, [("WWW-Authenticate", 'Basic realm="Forge"'),
                                   ("Content-Type", "text/plain")], b"Unauthorized\n")
        rel = self._materialise(store.name, repo)
        cgi = self._env(
            GIT_PROJECT_ROOT=self.root, GIT_HTTP_EXPORT_ALL="1",
            PATH_INFO=f"/{rel}/{service}", QUERY_STRING=request.raw_query,
            REQUEST_METHOD=request.method, CONTENT_TYPE=request.headers.get("Content-Type", ""),
            CONTENT_LENGTH=str(len(request.body)), REMOTE_ADDR="127.0.0.1", REMOTE_USER=user or "",
            HTTP_GIT_PROTOCOL=request.headers.get("Git-Protocol", ""),
            HTTP_CONTENT_ENCODING=request.headers.get("Content-Encoding", ""))
        push_post = pushing and request.method == "POST"
        before = self._heads(rel) if push_post else None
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
        if push_post and status == 200:
            with store.lock:
                self._record_push(rel, repo, before)
        return GitAnswer(status, headers, body)


def _fingerprint(repo):
    """What the served repository is built from: its branches, pushed commits and pull requests."""
    pulls = [(i.number, i.title, i.pull.head, i.pull.base)
             for i in repo.issues.values() if i.is_pull]
    return hashlib.sha1(json.dumps(
        [repo.default_branch, sorted((b, sorted(f.items())) for b, f in repo.branches.items()),
         sorted(repo.pushed.items()), sorted(pulls)]).encode()).hexdigest()


def _files_of(path, env, sha):
    """{path: text} of the tree of commit `sha` in the bare repository at `path`."""
    names = subprocess.run(["git", "ls-tree", "-r", "-z", "--name-only", sha], cwd=path, env=env,
                           check=True, capture_output=True).stdout.split(b"\0")
    files = {}
    for name in filter(None, names):
        blob = subprocess.run(["git", "cat-file", "blob", f"{sha}:{name.decode()}"], cwd=path, env=env,
                              check=True, capture_output=True).stdout
        files[name.decode()] = blob.decode("utf-8", "replace")
    return files


def _commit(ref, mark, message, files, parent=None):
    """One fast-import commit on `ref` with fixed dates, so its id depends on content alone;
    `files` are added to the tree of `parent` (a mark), or make the whole tree of a root."""
    text = message.encode() + b"\n"
    out = [f"commit {ref}\n".encode()]
    if mark is not None:
        out.append(f"mark :{mark}\n".encode())
    out.append(f"author Forge <forge@forge.example> {_FIXED_DATE}\n"
               f"committer Forge <forge@forge.example> {_FIXED_DATE}\n"
               f"data {len(text)}\n".encode() + text)
    if parent is not None:
        out.append(f"from :{parent}\n".encode())
    for name, content in sorted(files.items()):
        data = content.encode()
        out.append(b"M 100644 inline " + _quoted_path(name)
                   + f"\ndata {len(data)}\n".encode() + data + b"\n")
    out.append(b"\n")
    return b"".join(out)


def _quoted_path(name):
    """`name` C-quoted as fast-import reads it, so any file name survives intact."""
    out = bytearray(b'"')
    for byte in name.encode():
        if byte in b'"\\':
            out += b"\\" + bytes([byte])
        elif byte < 0x20 or byte == 0x7f:
            out += f"\\{byte:03o}".encode()
        else:
            out.append(byte)
    return bytes(out + b'"')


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
