"""Handlers for the server, users, repositories, contents, labels and milestones."""

import re
import time

from . import render
from .context import NOT_FOUND, Ops, Reply, end_of_day, fail, nonempty, paginate, time_key
from .store import NotFound


def normalise_color(color):
    if not isinstance(color, str) or not re.fullmatch(r"#?[0-9a-fA-F]{6}", color):
        fail(422, f"Color: invalid color {color!r}")
    return color.lstrip("#").lower()



class RepoOps(Ops):
    """Server, user, repository, contents, label and milestone operations."""

    def op_getVersion(self, ctx):
        return self.ok({"version": ctx.store.version})

    def op_userGetCurrent(self, ctx):
        ctx.require_login()
        return self.ok(render.user(ctx.store, ctx.login))

    def op_repoSearch(self, ctx):
        repos = self._visible_repos(ctx)
        q = (ctx.q("q") or "").lower()
        if q:
            repos = [r for r in repos if q in r.name.lower()
                     or (ctx.q("includeDesc") == "true" and q in r.description.lower())]
        uid = ctx.q("uid")
        if uid:
            # The account's own repositories, and unless "exclusive" those it collaborates on.
            owner = next((u for u in ctx.store.users.values() if str(u.id) == uid), None)
            exclusive = ctx.q("exclusive") == "true"
            repos = [r for r in repos if owner is not None and (
                r.owner == owner.login or (not exclusive and owner.login in r.collaborators))]
        if ctx.q("private") == "false" or ctx.q("is_private") == "false":
            repos = [r for r in repos if not r.private]
        repos = sorted(repos, key=lambda r: r.full_name.lower())
        keys = {"stars": lambda r: (r.stars, r.id), "created": lambda r: (time_key(r.created_at), r.id),
                "updated": lambda r: (time_key(r.updated_at or r.created_at), r.id), "id": lambda r: r.id}
        sort = ctx.q("sort")
        if sort in keys:
            repos = sorted(repos, key=keys[sort])
        elif sort not in (None, "", "alpha"):
            fail(422, f"Invalid sort: {sort}")
        if sort and ctx.q("order") == "desc":
            repos.reverse()
        page, total = paginate(ctx, repos)
        return self.ok({"ok": True, "data": [render.repository(ctx.store, r, ctx.login)
                                             for r in page]}, total=total)

    def op_userGet(self, ctx):
        # Organizations answer here too, as users.
        return self.ok(render.user(ctx.store, self._account(ctx, ctx.params["username"], org=False).login))

    def op_repoGet(self, ctx):
        return self.ok(render.repository(ctx.store, ctx.repo(), ctx.login))

    def op_repoDelete(self, ctx):
        repo = ctx.repo()
        # The owner, an administrator, or for an organization's repository one who writes to it.
        if not (ctx.login == repo.owner or ctx._admin() or
                (ctx.store.users[repo.owner].is_org and repo.can_write(ctx.login))):
            fail(403, "repository deletion needs the owner's or an administrator's rights")
        del ctx.store.repos[repo.full_name]
        for other in ctx.store.repos.values():
            if other.parent is repo:
                other.parent = None
        return Reply(204)

    def op_userCurrentListRepos(self, ctx):
        ctx.require_login()
        login = ctx.login
        repos = [r for r in self._visible_repos(ctx)
                 if r.owner == login or login in r.collaborators
                 or (ctx.store.users[r.owner].is_org and login in ctx.store.org_members(r.owner))]
        return self.paged_repos(ctx, repos)

    def _account(self, ctx, name, org):
        user = ctx.store.users.get(name)
        if user is None or (org and not user.is_org):
            fail(404, NOT_FOUND if org else f"user redirect does not exist [name: {name}]")
        return user

    def op_orgGet(self, ctx):
        org = self._account(ctx, ctx.params["org"], org=True)
        base = ctx.store.base_url()
        return self.ok({
            "id": org.id, "name": org.login, "username": org.login, "full_name": org.full_name,
            "email": "", "avatar_url": f"{base}/avatars/{org.id}", "description": "",
            "website": "", "location": "", "visibility": "public",
            "repo_admin_change_team_access": False})

    def op_orgListRepos(self, ctx):
        org = self._account(ctx, ctx.params["org"], org=True)
        return self.paged_repos(ctx, [r for r in self._visible_repos(ctx) if r.owner == org.login])

    def op_userListRepos(self, ctx):
        user = self._account(ctx, ctx.params["username"], org=False)
        return self.paged_repos(ctx, [r for r in self._visible_repos(ctx) if r.owner == user.login])

    def _create_repo(self, ctx, owner):
        name = ctx.member("name")
        if not isinstance(name, str) or not re.fullmatch(r"[A-Za-z0-9_.-]+", name) or name in (".", ".."):
            fail(422, "[Name]: Invalid repository name")
        if any(full.lower() == f"{owner}/{name}".lower() for full in ctx.store.repos):
            fail(409, "The repository with the same name already exists.")
        branch = ctx.member("default_branch") or "main"
        init = bool(ctx.member("auto_init"))
        description = ctx.member("description") or ""
        files = {"README.md": f"# {name}\n\n{description}\n"} if init else {}
        now = ctx.store.now()
        repo = ctx.store.add_repo(owner, name, description=description,
                                  private=bool(ctx.member("private")), default_branch=branch,
                                  files=files, created_at=now, empty=not init)
        return self.ok(render.repository(ctx.store, repo, ctx.login), 201)

    def op_createCurrentUserRepo(self, ctx):
        return self._create_repo(ctx, ctx.login)

    def op_createOrgRepo(self, ctx):
        org = self._account(ctx, ctx.params["org"], org=True)
        if ctx.login not in ctx.store.org_members(org.login) and not ctx._admin():
            fail(403, "Given user is not owner of organization.")
        return self._create_repo(ctx, org.login)

    def op_createFork(self, ctx):
        source = ctx.repo()
        owner = ctx.member("organization") or ctx.login
        if ctx.member("organization"):
            org = self._account(ctx, owner, org=True)
            if ctx.login not in ctx.store.org_members(org.login) and not ctx._admin():
                fail(403, "Given user is not owner of organization.")
        name = ctx.member("name") or source.name
        if any(full.lower() == f"{owner}/{name}".lower() for full in ctx.store.repos):
            fail(409, "The repository with the same name already exists.")
        fork = ctx.store.add_repo(owner, name, description=source.description,
                                  private=source.private, default_branch=source.default_branch,
                                  files=source.files, created_at=ctx.store.now(), parent=source)
        for branch, files in source.branches.items():
            fork.branches[branch] = dict(files)
        if ctx.store.fork_delay:
            fork.ready_at = time.monotonic() + ctx.store.fork_delay
        return self.ok(render.repository(ctx.store, fork, ctx.login), 202)

    def op_repoCreateBranch(self, ctx):
        repo = ctx.writable_repo()
        name = ctx.member("new_branch_name")
        if not name:
            fail(422, "[BranchName]: Required")
        old = ctx.member("old_ref_name") or ctx.member("old_branch_name") or repo.default_branch
        source = old[len("refs/heads/"):] if old.startswith("refs/heads/") else old
        if source not in repo.branches:
            fail(404, f"The old branch does not exist: {old}")
        if name in repo.branches:
            fail(409, "The branch already exists.")
        repo.branches[name] = dict(repo.branches[source])
        if source in repo.pushed:
            repo.pushed[name] = repo.pushed[source]
        return self.ok(render.branch(ctx.store, repo, name, ctx.login), 201)

    def op_repoGetAssignees(self, ctx):
        repo = ctx.repo()
        logins = set(repo.collaborators)
        owner = ctx.store.users.get(repo.owner)
        if owner and not owner.is_org:
            logins.add(owner.login)
        return self.ok([render.user(ctx.store, u) for u in sorted(logins)])

    def op_repoGetContentsList(self, ctx):
        ctx.params["filepath"] = ""
        return self.op_repoGetContents(ctx)

    def op_repoGetContents(self, ctx):
        repo = ctx.repo()
        ref = ctx.q("ref") or repo.default_branch
        files = repo.branches.get(ref)
        if files is None:
            fail(404, f"object does not exist [id: {ref}, rel_path: ]")
        path = ctx.params["filepath"].strip("/")
        if path in files:
            return self.ok(render.content_entry(ctx.store, repo, ref, path, files[path], True))
        prefix = path + "/" if path else ""
        children = {}
        for name, text in files.items():
            if name.startswith(prefix):
                rest = name[len(prefix):]
                head, sep, _ = rest.partition("/")
                children[head] = None if sep else text
        if not children:
            fail(404, "GetContentsOrList")
        return self.ok([render.content_entry(ctx.store, repo, ref, prefix + n, t, False)
                        for n, t in sorted(children.items(), key=lambda kv: (kv[1] is not None, kv[0]))])

    def op_issueListLabels(self, ctx):
        repo = ctx.repo()
        labels = sorted(repo.labels.values(), key=lambda x: (x.name.lower(), x.id))
        page, total = paginate(ctx, labels)
        return self.ok([render.label(ctx.store, repo, x) for x in page], total=total)

    def op_issueGetLabel(self, ctx):
        repo = ctx.repo()
        return self.ok(render.label(ctx.store, repo, repo.label(ctx.int_param("id"))))

    def op_issueCreateLabel(self, ctx):
        repo = ctx.writable_repo()
        name = ctx.member("name")
        if not name:
            fail(422, "[Name]: Required")
        color = normalise_color(ctx.member("color"))
        label = ctx.store.add_label(repo, name, color, ctx.member("description") or "",
                                    exclusive=bool(ctx.member("exclusive")),
                                    is_archived=bool(ctx.member("is_archived")))
        return self.ok(render.label(ctx.store, repo, label), 201)

    def op_issueEditLabel(self, ctx):
        repo = ctx.writable_repo()
        label = repo.label(ctx.int_param("id"))
        ctx.assign(label, name=("name", nonempty("[Name]: Required")),
                   color=("color", normalise_color), description="description",
                   exclusive="exclusive", is_archived="is_archived")
        return self.ok(render.label(ctx.store, repo, label))

    def op_issueDeleteLabel(self, ctx):
        repo = ctx.writable_repo()
        label = repo.label(ctx.int_param("id"))
        del repo.labels[label.id]
        for issue in repo.issues.values():
            if label.id in issue.labels:
                issue.labels.remove(label.id)
        return Reply(204)

    def op_issueGetMilestonesList(self, ctx):
        repo = ctx.repo()
        state = ctx.q("state") or "open"
        ms = [m for m in repo.milestones.values() if state == "all" or m.state == state]
        name = ctx.q("name")
        if name:
            ms = [m for m in ms if name.lower() in m.title.lower()]
        ms.sort(key=lambda m: m.id)
        page, total = paginate(ctx, ms)
        return self.ok([render.milestone(ctx.store, repo, m) for m in page], total=total)

    def _milestone_by_param(self, ctx, repo):
        try:
            return repo.milestone(ctx.params["id"])
        except NotFound as e:
            fail(404, str(e))

    def op_issueGetMilestone(self, ctx):
        repo = ctx.repo()
        return self.ok(render.milestone(ctx.store, repo, self._milestone_by_param(ctx, repo)))

    def _apply_milestone(self, ctx, m):
        ctx.assign(m, title=("title", nonempty("[Title]: Required")), description="description",
                   due_on=("due_on", end_of_day))
        b = ctx.body
        if b.get("state") is not None:
            if b["state"] == "closed" and m.state != "closed":
                m.state, m.closed_at = "closed", ctx.store.now()
            elif b["state"] != "closed":
                m.state, m.closed_at = "open", None
        m.updated_at = ctx.store.now()

    def op_issueCreateMilestone(self, ctx):
        repo = ctx.writable_repo()
        if not ctx.member("title"):
            fail(422, "[Title]: Required")
        m = ctx.store.add_milestone(repo, ctx.member("title"))
        self._apply_milestone(ctx, m)
        return self.ok(render.milestone(ctx.store, repo, m), 201)

    def op_issueEditMilestone(self, ctx):
        repo = ctx.writable_repo()
        m = self._milestone_by_param(ctx, repo)
        self._apply_milestone(ctx, m)
        return self.ok(render.milestone(ctx.store, repo, m))

    def op_issueDeleteMilestone(self, ctx):
        repo = ctx.writable_repo()
        m = self._milestone_by_param(ctx, repo)
        del repo.milestones[m.id]
        for issue in repo.issues.values():
            if issue.milestone == m.id:
                issue.milestone = None
        return Reply(204)
