"""In-memory forge state: one HostStore per served host name, built from seeds or in code."""

import hashlib
import json
import threading
import time
import uuid as uuidlib
from datetime import datetime, timedelta, timezone

from .swagger import is_rfc3339


def format_time(moment):
    """RFC 3339 the way the server writes it: seconds, "Z" for UTC, else the offset."""
    text = moment.replace(microsecond=0).isoformat()
    return text[:-6] + "Z" if text.endswith("+00:00") else text


def parse_time(text):
    return datetime.fromisoformat(text.replace("Z", "+00:00"))


class NotFound(Exception):
    """A looked-up record does not exist; the message is the server's."""


class User:
    def __init__(self, id, login, full_name="", email=None, tokens=(), is_admin=False,
                 created=None, is_org=False):
        self.id, self.login, self.full_name = id, login, full_name
        self.email = email if email is not None else f"{login}@noreply.example"
        self.tokens = list(tokens)
        self.is_admin, self.created, self.is_org = is_admin, created, is_org


class Label:
    def __init__(self, id, name, color="e4e669", description="", exclusive=False, is_archived=False):
        self.id, self.name, self.description = id, name, description
        self.color = color.lstrip("#")
        self.exclusive, self.is_archived = exclusive, is_archived


class Milestone:
    def __init__(self, id, title, state="open", description="", due_on=None, created_at=None,
                 updated_at=None, closed_at=None):
        self.id, self.title, self.state, self.description = id, title, state, description
        self.due_on, self.created_at = due_on, created_at
        self.updated_at = updated_at or created_at
        self.closed_at = closed_at


class Comment:
    def __init__(self, id, issue, user, body, created_at, updated_at=None):
        self.id, self.issue, self.user, self.body = id, issue, user, body
        self.created_at, self.updated_at = created_at, updated_at or created_at


class Reaction:
    def __init__(self, user, content, created_at):
        self.user, self.content, self.created_at = user, content, created_at


class TrackedTime:
    def __init__(self, id, issue, user, time, created):
        self.id, self.issue, self.user, self.time, self.created = id, issue, user, time, created


class PullInfo:
    def __init__(self, head, base, merged=False, merged_at=None, mergeable=True, draft=False,
                 merged_by=None):
        self.head, self.base, self.merged, self.merged_at = head, base, merged, merged_at
        self.mergeable, self.draft, self.merged_by = mergeable, draft, merged_by
        self.diff = None        # the text of pulls/{n}.diff; None: one made up from the head
        self.merge_form = None  # the body of the merge request that merged it


class Review:
    """A pull-request review; state REQUEST_REVIEW marks a requested reviewer (empty body)."""

    def __init__(self, id, user, state, body, commit_id, submitted_at, official=False):
        self.id, self.user, self.state, self.body = id, user, state, body
        self.commit_id, self.submitted_at, self.official = commit_id, submitted_at, official


class CommitStatus:
    """One status report on a commit; `state` is what the API sends as `status`."""

    def __init__(self, id, sha, context, state, description, target_url, creator, created_at):
        self.id, self.sha, self.context, self.state = id, sha, context, state
        self.description, self.target_url = description, target_url
        self.creator, self.created_at = creator, created_at


class Task:
    """One job of an Actions run, as the task list shows it."""

    def __init__(self, id, run_number, name, workflow_id, status, head_branch, head_sha, event,
                 display_title, created_at, updated_at=None, run_started_at=None):
        self.id, self.run_number, self.name, self.workflow_id = id, run_number, name, workflow_id
        self.status, self.head_branch, self.head_sha = status, head_branch, head_sha
        self.event, self.display_title = event, display_title
        self.created_at = created_at
        self.updated_at = updated_at or created_at
        self.run_started_at = run_started_at or created_at


class Workflow:
    """A dispatchable workflow: its inputs (key -> {"required", "default", "description"})
    and the names of its jobs."""

    def __init__(self, inputs=None, jobs=("build",)):
        self.inputs, self.jobs = dict(inputs or {}), list(jobs)


class Issue:
    """An issue or, with `pull` set, a pull request; both share the repository's numbers."""

    def __init__(self, id, repo, number, title, user, body="", state="open", labels=(),
                 milestone=None, assignees=(), created_at=None, updated_at=None, closed_at=None,
                 due_date=None, ref="", pull=None, is_locked=False):
        self.id, self.repo, self.number, self.title, self.user = id, repo, number, title, user
        self.body, self.state = body, state
        self.labels = list(labels)            # label ids
        self.milestone = milestone            # milestone id or None
        self.assignees = list(assignees)      # logins
        self.created_at = created_at
        self.updated_at = updated_at or created_at
        self.closed_at = closed_at
        self.due_date, self.ref, self.pull, self.is_locked = due_date, ref, pull, is_locked
        self.comments = []                    # Comment
        self.reactions = []                   # Reaction
        self.times = []                       # TrackedTime
        self.reviews = []                     # Review (pull requests)
        self.pin_order = 0

    @property
    def is_pull(self):
        return self.pull is not None


class Repo:
    def __init__(self, id, owner, name, description="", private=False, default_branch="main",
                 files=None, branches=None, collaborators=(), created_at=None, archived=False,
                 stars=0, parent=None, empty=False, updated_at=None):
        self.id, self.owner, self.name, self.description = id, owner, name, description
        self.archived, self.stars, self.empty = archived, stars, empty
        self.parent = parent            # the Repo this one is a fork of, or None
        self.updated_at = updated_at
        self.ready_at = None            # time.monotonic() from which a new fork can be read
        self.private, self.default_branch = private, default_branch
        # branch name -> {path: text}; the default branch holds `files`
        self.branches = {default_branch: dict(files or {})}
        for b, f in (branches or {}).items():
            self.branches[b] = dict(f)
        # branch name -> commit id, for branches whose git history came from a push (or that
        # were made from such a branch): the served repository keeps those commits
        self.pushed = {}
        self.collaborators = set(collaborators)
        self.created_at = created_at
        self.merge_styles = {"merge", "rebase", "rebase-merge", "squash", "fast-forward-only"}
        self.labels = {}        # id -> Label
        self.milestones = {}    # id -> Milestone
        self.issues = {}        # number -> Issue
        self.next_number = 1
        self.releases = {}      # id -> Release
        self.tags = {}          # tag name -> commit (what it points at)
        self.statuses = []      # CommitStatus, oldest first
        self.tasks = []         # Task, oldest first
        self.workflows = {}     # file name -> Workflow (the file itself lives in a branch)
        self.dispatches = []    # (workflow file, ref, inputs) of each accepted dispatch
        self.secrets = {}       # NAME -> (value, created_at)
        self.variables = {}     # NAME -> value

    def head_sha(self, branch):
        """The commit a branch points at (made up from its name, stable)."""
        return hashlib.sha1(f"{self.full_name}:{branch}".encode()).hexdigest()

    def resolve(self, ref):
        """The commit of a branch (a pull request's head counts) or of a full sha; None."""
        heads = {i.pull.head for i in self.issues.values() if i.is_pull}
        if ref in self.branches or ref in heads:
            return self.head_sha(ref)
        if len(ref) == 40 and all(c in "0123456789abcdef" for c in ref):
            return ref
        return None

    @property
    def full_name(self):
        return f"{self.owner}/{self.name}"

    @property
    def files(self):
        return self.branches[self.default_branch]

    @property
    def ready(self):
        """False while a fork is still being made: the server does not show it yet."""
        return self.ready_at is None or time.monotonic() >= self.ready_at

    def can_write(self, login):
        return login is not None and (login == self.owner or login in self.collaborators)

    def issue(self, number):
        try:
            return self.issues[int(number)]
        except (KeyError, ValueError):
            raise NotFound(f"issue does not exist [id: 0, repo_id: {self.id}, index: {number}]")

    def label(self, label_id):
        try:
            return self.labels[int(label_id)]
        except (KeyError, ValueError):
            raise NotFound(f"label does not exist [label_id: {label_id}]")

    def label_by_name(self, name):
        for label in self.labels.values():
            if label.name == name:
                return label
        return None

    def milestone(self, key):
        """A milestone by id or, as the server also accepts, by title."""
        key = str(key)
        if key.lstrip("-").isdigit() and int(key) in self.milestones:
            return self.milestones[int(key)]
        for m in self.milestones.values():
            if m.title == key:
                return m
        raise NotFound(f"milestone does not exist [id: {key}, repo_id: {self.id}, name: ]")

    def release(self, release_id):
        try:
            return self.releases[int(release_id)]
        except (KeyError, ValueError):
            raise NotFound(f"release does not exist [id: {release_id}, tag_name: ]")

    def release_by_tag(self, tag):
        for r in self.releases.values():
            if r.tag == tag:
                return r
        raise NotFound(f"release does not exist [id: 0, tag_name: {tag}]")

    def pinned(self):
        return sorted((i for i in self.issues.values() if i.pin_order and not i.is_pull),
                      key=lambda i: i.pin_order)


class Asset:
    """A file of a release. `data` is what a download serves; `size` is what the API reports
    (normally len(data); a different value makes a download whose size does not match)."""

    def __init__(self, id, name, data, created_at, size=None, download_count=0, uuid=None):
        self.id, self.name, self.data, self.created_at = id, name, bytes(data), created_at
        self.size = len(self.data) if size is None else size
        self.download_count = download_count
        self.uuid = uuid or str(uuidlib.UUID(hashlib.md5(f"asset-{id}".encode()).hexdigest()))


class Release:
    def __init__(self, id, repo, tag, target, name, body, draft, prerelease, author, created_at):
        self.id, self.repo, self.tag, self.target = id, repo, tag, target
        self.name, self.body, self.draft, self.prerelease = name, body, draft, prerelease
        self.author, self.created_at = author, created_at
        self.assets = []  # Asset, in upload order (the API lists them by name)

    def asset(self, asset_id):
        for a in self.assets:
            if a.id == int(asset_id):
                return a
        raise NotFound(f"attachment does not exist [id: {asset_id}, uuid: ]")

    def sorted_assets(self):
        return sorted(self.assets, key=lambda a: (a.name, a.id))


class Notification:
    """A notification thread of `user` about an issue or pull request (`issue`), a commit
    (`commit`, its id) or the repository itself; status is "unread", "read" or "pinned"."""

    def __init__(self, id, user, repo, subject, issue, commit, status, updated_at):
        self.id, self.user, self.repo, self.subject = id, user, repo, subject
        self.issue, self.commit, self.status, self.updated_at = issue, commit, status, updated_at


class Stopwatch:
    def __init__(self, user, issue, created):
        self.user, self.issue, self.created = user, issue, created


class HostStore:
    """The state of one forge instance."""

    def __init__(self, name, version="11.0.1+gitea-1.22.0"):
        self.name = name
        self.version = version
        self.users = {}         # login -> User
        self.repos = {}         # "owner/name" -> Repo
        self.stopwatches = []   # Stopwatch
        self.notifications = {}  # id -> Notification
        self.max_attachment_size = None  # bytes an upload may have (None: no limit)
        self.status_changes = []  # callables run after combined-status reads
        self.clock = None       # fixed RFC 3339 "now", or None for the real time
        self.fork_delay = 0.3   # seconds before a new fork can be read (0: at once)
        self.ssh_port = None    # set: ssh_url is ssh://git@host:PORT/owner/name.git
        self.tz = timezone.utc  # offset in which the server writes new times
        self.lock = threading.RLock()
        self._ids = {}

    # -- basics -----------------------------------------------------------

    def next_id(self, kind):
        self._ids[kind] = self._ids.get(kind, 0) + 1
        return self._ids[kind]

    def _reserve_id(self, kind, value):
        self._ids[kind] = max(self._ids.get(kind, 0), int(value))
        return int(value)

    def now(self):
        """The current time as the server writes it."""
        if self.clock:
            return self.clock
        return format_time(datetime.now(self.tz))

    def advance(self, seconds):
        """Move a fixed clock forward (starts it from the real time when unset)."""
        self.clock = add_seconds(self.now(), seconds)

    def base_url(self):
        return f"https://{self.name}"

    def user_by_token(self, token):
        for u in self.users.values():
            if token in u.tokens:
                return u
        return None

    def user(self, login):
        try:
            return self.users[login]
        except KeyError:
            raise NotFound(f"user redirect does not exist [name: {login}]")

    def repo(self, owner, name=None):
        """A repository by "owner/name" or (owner, name)."""
        key = owner if name is None else f"{owner}/{name}"
        for full, repo in self.repos.items():
            if full.lower() == key.lower() and repo.ready:
                return repo
        raise NotFound(f"repository does not exist [id: 0, uid: 0, owner_name: {key.split('/')[0]}, name: {key.split('/')[-1]}]")

    # -- building state ---------------------------------------------------

    def add_user(self, login, full_name="", email=None, tokens=(), token=None, is_admin=False,
                 id=None, created=None, is_org=False):
        """Add a user (or organisation with is_org) and return it."""
        with self.lock:
            uid = self._reserve_id("user", id) if id else self.next_id("user")
            toks = list(tokens) + ([token] if token else [])
            user = User(uid, login, full_name, email, toks, is_admin,
                        created or "2024-01-02T09:00:00Z", is_org)
            self.users[login] = user
            return user

    def org_members(self, org):
        """Who may create repositories in organization `org`: its listed members and the
        collaborators of its repositories."""
        members = set(getattr(self.users[org], "members", ()))
        for repo in self.repos.values():
            if repo.owner == org:
                members |= repo.collaborators
        return members

    def _ensure_user(self, login):
        if login not in self.users:
            self.add_user(login)
        return self.users[login]

    def add_repo(self, owner, name, description="", private=False, default_branch="main",
                 files=None, branches=None, collaborators=(), id=None, created_at=None, **extra):
        """Add a repository; its owner becomes a user if unknown. `extra`: archived, stars,
        parent (a Repo or "owner/name"), empty, updated_at."""
        with self.lock:
            owner_user = self.users.get(owner) or self.add_user(owner, is_org=True)
            rid = self._reserve_id("repo", id) if id else self.next_id("repo")
            if isinstance(extra.get("parent"), str):
                extra["parent"] = self.repo(extra["parent"])
            repo = Repo(rid, owner_user.login, name, description, private, default_branch, files,
                        branches, collaborators, created_at or "2024-01-03T10:00:00Z", **extra)
            self.repos[repo.full_name] = repo
            return repo

    def add_label(self, repo, name, color="e4e669", description="", id=None, **extra):
        with self.lock:
            repo = self._repo_arg(repo)
            lid = self._reserve_id("label", id) if id else self.next_id("label")
            label = Label(lid, name, color, description, **extra)
            repo.labels[lid] = label
            return label

    def add_milestone(self, repo, title, state="open", description="", due_on=None, id=None,
                      created_at=None, closed_at=None, updated_at=None):
        with self.lock:
            repo = self._repo_arg(repo)
            mid = self._reserve_id("milestone", id) if id else self.next_id("milestone")
            created = created_at or self.now()
            if state == "closed" and closed_at is None:
                closed_at = updated_at or created
            m = Milestone(mid, title, state, description, due_on, created, updated_at, closed_at)
            repo.milestones[mid] = m
            return m

    def add_issue(self, repo, title, user="alice", body="", state="open", labels=(),
                  milestone=None, assignees=(), number=None, created_at=None, updated_at=None,
                  closed_at=None, due_date=None, pull=None, pinned=False, ref="", id=None,
                  comments=(), reactions=(), times=(), reviews=()):
        """Add an issue; `pull` (a dict: head, base, merged, merged_at, mergeable) makes it a
        pull request. Labels and milestone may be given by name or id; comments, reactions,
        times and reviews as dicts of the add_* keyword arguments."""
        with self.lock:
            repo = self._repo_arg(repo)
            self._ensure_user(user)
            num = int(number) if number else repo.next_number
            repo.next_number = max(repo.next_number, num + 1)
            created = created_at or self.now()
            if state == "closed" and closed_at is None:
                closed_at = updated_at or created
            pull_info = None
            if pull is not None:
                p = dict(pull)
                p.setdefault("base", repo.default_branch)
                if p.get("merged") and not p.get("merged_at"):
                    p["merged_at"] = closed_at or created
                pull_info = PullInfo(**p)
            iid = self._reserve_id("issue", id) if id else self.next_id("issue")
            issue = Issue(iid, repo, num, title, user, body, state,
                          [self._label_id(repo, x) for x in labels],
                          self._milestone_id(repo, milestone), list(assignees), created,
                          updated_at, closed_at, due_date, ref, pull_info)
            for login in issue.assignees:
                self._ensure_user(login)
            repo.issues[num] = issue
            if pinned:
                self.pin(issue)
            for c in comments:
                self.add_comment(issue, **c)
            for r in reactions:
                self.add_reaction(issue, **r)
            for t in times:
                self.add_time(issue, **t)
            for r in reviews:
                self.add_review(issue, **r)
            return issue

    def add_pull(self, repo, title, head, base=None, merged=False, merged_at=None, mergeable=True,
                 **kwargs):
        """Add a pull request (an issue with pull information)."""
        pull = {"head": head, "base": base, "merged": merged, "merged_at": merged_at,
                "mergeable": mergeable}
        if merged:
            kwargs.setdefault("state", "closed")
        return self.add_issue(repo, title, pull=pull, **kwargs)

    def add_comment(self, issue, body, user="alice", created_at=None, updated_at=None, id=None):
        with self.lock:
            self._ensure_user(user)
            cid = self._reserve_id("comment", id) if id else self.next_id("comment")
            c = Comment(cid, issue, user, body, created_at or self.now(), updated_at)
            issue.comments.append(c)
            return c

    def add_reaction(self, issue, content, user="alice", created_at=None):
        with self.lock:
            self._ensure_user(user)
            r = Reaction(user, content, created_at or self.now())
            issue.reactions.append(r)
            return r

    def add_time(self, issue, time, user="alice", created=None, id=None):
        with self.lock:
            self._ensure_user(user)
            tid = self._reserve_id("time", id) if id else self.next_id("time")
            t = TrackedTime(tid, issue, user, int(time), created or self.now())
            issue.times.append(t)
            return t

    def add_stopwatch(self, issue, user="alice", created=None):
        with self.lock:
            sw = Stopwatch(user, issue, created or self.now())
            self.stopwatches.append(sw)
            return sw

    def add_release(self, repo, tag, name="", body="", draft=False, prerelease=False,
                    target=None, author="alice", created_at=None, id=None, assets=()):
        """Add a release; unless it is a draft its tag is made too. `assets` are dicts of the
        add_asset keyword arguments."""
        with self.lock:
            repo = self._repo_arg(repo)
            self._ensure_user(author)
            rid = self._reserve_id("release", id) if id else self.next_id("release")
            target = target or repo.default_branch
            rel = Release(rid, repo, tag, target, name, body, draft, prerelease, author,
                          created_at or self.now())
            repo.releases[rid] = rel
            if not draft:
                repo.tags.setdefault(tag, target)
            for a in assets:
                self.add_asset(rel, **a)
            return rel

    def add_asset(self, release, name, data=b"", size=None, download_count=0, created_at=None,
                  id=None):
        """Add a file to a release; `size` (the reported size) may differ from len(data)."""
        with self.lock:
            aid = self._reserve_id("attachment", id) if id else self.next_id("attachment")
            data = data.encode() if isinstance(data, str) else data
            asset = Asset(aid, name, data, created_at or self.now(), size, download_count)
            release.assets.append(asset)
            return asset

    def add_tag(self, repo, tag, target=None):
        with self.lock:
            repo = self._repo_arg(repo)
            repo.tags[tag] = target or repo.default_branch

    def add_notification(self, user, repo, subject="issue", issue=None, commit=None,
                         status="unread", updated_at=None, id=None):
        """Add a notification thread for `user`: subject "issue" or "pull" (`issue`: the
        issue, or its number in `repo`), "commit" (`commit`: its id) or "repository"."""
        with self.lock:
            repo = self._repo_arg(repo)
            self._ensure_user(user)
            if subject in ("issue", "pull") and not isinstance(issue, Issue):
                issue = repo.issue(issue)
            nid = self._reserve_id("notification", id) if id else self.next_id("notification")
            n = Notification(nid, user, repo, subject, issue, commit, status,
                             updated_at or self.now())
            self.notifications[nid] = n
            return n

    def add_review(self, issue, state, user="bob", body="", submitted_at=None, id=None):
        """A review of pull request `issue`; state APPROVED, REQUEST_CHANGES, COMMENT,
        PENDING or REQUEST_REVIEW."""
        with self.lock:
            self._ensure_user(user)
            rid = self._reserve_id("review", id) if id else self.next_id("review")
            review = Review(rid, user, state, body, issue.repo.head_sha(issue.pull.head),
                            submitted_at or self.now(), issue.repo.can_write(user))
            issue.reviews.append(review)
            return review

    def set_status(self, repo, ref, context, state, description="", target_url="",
                   creator="alice", created_at=None):
        """Report `state` (pending, success, error, failure, warning) for `context` on a
        commit: a sha, or a branch name standing for its head."""
        with self.lock:
            repo = self._repo_arg(repo)
            sha = repo.resolve(ref)
            if sha is None:
                raise ValueError(f"no branch or commit {ref!r} in {repo.full_name}")
            number = 1 + sum(1 for s in repo.statuses if s.sha == sha)
            status = CommitStatus(number, sha, context, state, description, target_url, creator,
                                  created_at or self.now())
            repo.statuses.append(status)
            return status

    def after_status_read(self, change):
        """Run `change()` right after the next combined-status answer is made (queued in
        order, one per read): a status that moves while a client watches."""
        with self.lock:
            self.status_changes.append(change)

    def add_task(self, repo, name, run_number=None, status="success", workflow_id="ci.yml",
                 head_branch="main", event="push", display_title="", created_at=None, id=None):
        """One job of a run; jobs of one run share its run_number (default: a new run)."""
        with self.lock:
            repo = self._repo_arg(repo)
            tid = self._reserve_id("task", id) if id else self.next_id("task")
            if run_number is None:
                run_number = max([t.run_number for t in repo.tasks] + [0]) + 1
            sha = repo.head_sha(head_branch)
            task = Task(tid, run_number, name, workflow_id, status, head_branch, sha, event,
                        display_title, created_at or self.now())
            repo.tasks.append(task)
            return task

    def add_workflow(self, repo, file, inputs=None, jobs=("build",), branch=None,
                     folder=".forgejo/workflows"):
        """A workflow file in `branch` (default branch) that accepts a dispatch."""
        with self.lock:
            repo = self._repo_arg(repo)
            repo.branches.setdefault(branch or repo.default_branch, {})[f"{folder}/{file}"] = (
                "on:\n  workflow_dispatch:\n")
            repo.workflows[file] = Workflow(inputs, jobs)
            return repo.workflows[file]

    def set_secret(self, repo, name, value, created_at=None):
        with self.lock:
            self._repo_arg(repo).secrets[name.upper()] = (value, created_at or self.now())

    def set_variable(self, repo, name, value):
        with self.lock:
            self._repo_arg(repo).variables[name.upper()] = value

    def pin(self, issue):
        with self.lock:
            if not issue.pin_order:
                issue.pin_order = max([i.pin_order for i in issue.repo.issues.values()] + [0]) + 1

    def _repo_arg(self, repo):
        return repo if isinstance(repo, Repo) else self.repo(repo)

    def _label_id(self, repo, key):
        if isinstance(key, int):
            return key
        label = repo.label_by_name(key)
        if label is None:
            raise ValueError(f"no label {key!r} in {repo.full_name}")
        return label.id

    def _milestone_id(self, repo, key):
        if key is None:
            return None
        if isinstance(key, int):
            return key
        return repo.milestone(key).id

    # -- seeds ------------------------------------------------------------

    def load(self, data):
        """Add the users, repositories and stopwatches of one host's seed dict."""
        with self.lock:
            if "version" in data:
                self.version = data["version"]
            if "clock" in data:
                self.clock = data["clock"]
            if "fork_delay" in data:
                self.fork_delay = data["fork_delay"]
            for u in data.get("users", []):
                self.add_user(**u)
            for r in data.get("repos", []):
                r = dict(r)
                labels = r.pop("labels", [])
                milestones = r.pop("milestones", [])
                issues = r.pop("issues", [])
                repo = self.add_repo(**r)
                for x in labels:
                    self.add_label(repo, **x)
                for x in milestones:
                    self.add_milestone(repo, **x)
                for x in issues:
                    self.add_issue(repo, **x)
            for r in data.get("releases", []):
                r = dict(r)
                self.add_release(r.pop("repo"), **r)
            for n in data.get("notifications", []):
                n = dict(n)
                self.add_notification(n.pop("user"), n.pop("repo"), **n)
            for sw in data.get("stopwatches", []):
                sw = dict(sw)
                repo = self.repo(sw.pop("repo"))
                self.add_stopwatch(repo.issue(sw.pop("issue")), **sw)
            # Records of repositories that exist already (from this seed or an earlier one).
            for r in data.get("reviews", []):
                r = dict(r)
                self.add_review(self.repo(r.pop("repo")).issue(r.pop("pull")), **r)
            for kind, add in (("statuses", self.set_status), ("tasks", self.add_task),
                              ("workflows", self.add_workflow), ("secrets", self.set_secret),
                              ("variables", self.set_variable)):
                for x in data.get(kind, []):
                    x = dict(x)
                    add(self.repo(x.pop("repo")), **x)
        return self


class ForgeState:
    """Every host's store; unknown host names get an empty store on first use."""

    def __init__(self):
        self._lock = threading.Lock()
        self._hosts = {}

    def host(self, name="forge.example"):
        """The store serving `name` (created empty when new)."""
        name = name.lower()
        with self._lock:
            if name not in self._hosts:
                self._hosts[name] = HostStore(name)
            return self._hosts[name]

    def alias(self, name, existing):
        """Serve host `name` from the same store as `existing`."""
        store = self.host(existing)
        with self._lock:
            self._hosts[name.lower()] = store
        return store

    def hosts(self):
        with self._lock:
            return dict(self._hosts)

    def reset(self):
        with self._lock:
            self._hosts = {}

    def load(self, seed):
        """Load a seed: a dict or a JSON file path, {"hosts": {name: {...}}, "aliases": {...}}."""
        if isinstance(seed, str):
            with open(seed, encoding="utf-8") as f:
                seed = json.load(f)
        for name, data in seed.get("hosts", {}).items():
            self.host(name).load(data)
        for name, existing in seed.get("aliases", {}).items():
            self.alias(name, existing)
        return self

    # Shortcuts to the default host, so tests can write forge.state.add_issue(...) and
    # forge.state.clock = "...".
    def __getattr__(self, attr):
        if attr.startswith("_"):
            raise AttributeError(attr)
        return getattr(self.host("forge.example"), attr)

    def __setattr__(self, attr, value):
        if attr.startswith("_"):
            object.__setattr__(self, attr, value)
        else:
            setattr(self.host("forge.example"), attr, value)


def checked_time(text):
    """Keep an RFC 3339 text as is; None stays None."""
    if text is not None and not is_rfc3339(text):
        raise ValueError(f"not an RFC 3339 time: {text!r}")
    return text


def add_seconds(text, seconds):
    return format_time(parse_time(text) + timedelta(seconds=seconds))

