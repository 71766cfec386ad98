"""Records rendered as the API documents them (full objects, realistic members)."""

import base64
import hashlib
from urllib.parse import quote


def _sha(text):
    return hashlib.sha1(text.encode()).hexdigest()


def user(store, login):
    u = store.users.get(login)
    if u is None:
        u = store.add_user(login)
    base = store.base_url()
    return {
        "id": u.id, "login": u.login, "login_name": "", "source_id": 0,
        "full_name": u.full_name, "email": u.email,
        "avatar_url": f"{base}/avatars/{_sha(u.login)[:32]}", "html_url": f"{base}/{u.login}",
        "language": "", "is_admin": u.is_admin, "last_login": u.created, "created": u.created,
        "restricted": False, "active": True, "prohibit_login": False, "location": "",
        "pronouns": "", "website": "", "description": "", "visibility": "public",
        "followers_count": 0, "following_count": 0, "starred_repos_count": 0,
    }


def label(store, repo, lab):
    return {
        "id": lab.id, "name": lab.name, "exclusive": lab.exclusive, "is_archived": lab.is_archived,
        "color": lab.color, "description": lab.description,
        "url": f"{store.base_url()}/api/v1/repos/{repo.full_name}/labels/{lab.id}",
    }


def milestone(store, repo, m):
    issues = [i for i in repo.issues.values() if i.milestone == m.id]
    return {
        "id": m.id, "title": m.title, "description": m.description, "state": m.state,
        "open_issues": sum(1 for i in issues if i.state == "open"),
        "closed_issues": sum(1 for i in issues if i.state == "closed"),
        "created_at": m.created_at, "updated_at": m.updated_at, "closed_at": m.closed_at,
        "due_on": m.due_on,
    }


def _ssh_url(store, repo):
    if store.ssh_port:
        return f"ssh://git@{store.name}:{store.ssh_port}/{repo.full_name}.git"
    return f"git@{store.name}:{repo.full_name}.git"


def repository(store, repo, viewer=None):
    base = store.base_url()
    forks = sum(1 for r in store.repos.values() if r.parent is repo)
    open_issues = sum(1 for i in repo.issues.values() if i.state == "open" and not i.is_pull)
    open_pulls = sum(1 for i in repo.issues.values() if i.state == "open" and i.is_pull)
    can_write = repo.can_write(viewer)
    return {
        "id": repo.id, "owner": user(store, repo.owner), "name": repo.name,
        "full_name": repo.full_name, "description": repo.description, "empty": repo.empty,
        "private": repo.private, "fork": repo.parent is not None, "template": False,
        "parent": repository(store, repo.parent, viewer) if repo.parent else None,
        "mirror": False, "size": 42, "language": "", "languages_url":
            f"{base}/api/v1/repos/{repo.full_name}/languages",
        "html_url": f"{base}/{repo.full_name}", "url": f"{base}/api/v1/repos/{repo.full_name}",
        "link": "", "ssh_url": _ssh_url(store, repo),
        "clone_url": f"{base}/{repo.full_name}.git", "original_url": "", "website": "",
        "stars_count": repo.stars, "forks_count": forks, "watchers_count": 1, "open_issues_count": open_issues,
        "open_pr_counter": open_pulls, "release_counter": 0, "default_branch": repo.default_branch,
        "archived": repo.archived, "created_at": repo.created_at,
        "updated_at": repo.updated_at or repo.created_at,
        "archived_at": "1970-01-01T00:00:00Z",
        "permissions": {"admin": can_write, "push": can_write, "pull": True},
        "has_issues": True, "internal_tracker": {
            "enable_time_tracker": True, "allow_only_contributors_to_track_time": True,
            "enable_issue_dependencies": True},
        "has_wiki": True, "wiki_branch": repo.default_branch, "globally_editable_wiki": False,
        "has_pull_requests": True, "has_projects": True, "has_releases": True,
        "has_packages": False, "has_actions": True, "ignore_whitespace_conflicts": False,
        "allow_merge_commits": True, "allow_rebase": True, "allow_rebase_explicit": True,
        "allow_squash_merge": True, "allow_fast_forward_only_merge": True,
        "allow_rebase_update": True, "default_delete_branch_after_merge": False,
        "default_merge_style": "merge", "default_update_style": "merge",
        "default_allow_maintainer_edit": False, "avatar_url": "", "internal": False,
        "mirror_interval": "", "object_format_name": "sha1", "mirror_updated":
            "0001-01-01T00:00:00Z", "repo_transfer": None, "topics": [],
    }


def _pull_meta(store, issue):
    p = issue.pull
    return {"merged": p.merged, "merged_at": p.merged_at, "draft": p.draft,
            "html_url": f"{store.base_url()}/{issue.repo.full_name}/pulls/{issue.number}"}


def issue(store, iss, with_repository=False):
    repo = iss.repo
    base = store.base_url()
    kind = "pulls" if iss.is_pull else "issues"
    assignees = [user(store, a) for a in iss.assignees]
    m = repo.milestones.get(iss.milestone) if iss.milestone else None
    return {
        "id": iss.id,
        "url": f"{base}/api/v1/repos/{repo.full_name}/issues/{iss.number}",
        "html_url": f"{base}/{repo.full_name}/{kind}/{iss.number}",
        "number": iss.number, "user": user(store, iss.user), "original_author": "",
        "original_author_id": 0, "title": iss.title, "body": iss.body, "ref": iss.ref,
        "assets": [],
        "labels": [label(store, repo, repo.labels[x]) for x in iss.labels if x in repo.labels],
        "milestone": milestone(store, repo, m) if m else None,
        "assignee": assignees[0] if assignees else None,
        "assignees": assignees or None,
        "state": iss.state, "is_locked": iss.is_locked, "comments": len(iss.comments),
        "created_at": iss.created_at, "updated_at": iss.updated_at, "closed_at": iss.closed_at,
        "due_date": iss.due_date,
        "pull_request": _pull_meta(store, iss) if iss.is_pull else None,
        "repository": {"id": repo.id, "name": repo.name, "owner": repo.owner,
                       "full_name": repo.full_name},
        "pin_order": iss.pin_order,
    }


def branch(store, repo, name, viewer=None):
    """A branch record as repoCreateBranch answers."""
    sha = repo.pushed.get(name) or repo.head_sha(name)
    return {"name": name, "protected": False, "required_approvals": 0, "enable_status_check": False,
            "status_check_contexts": [], "user_can_push": repo.can_write(viewer),
            "user_can_merge": repo.can_write(viewer), "effective_branch_protection_name": "",
            "commit": {"id": sha, "message": "Initial commit\n",
                       "url": f"https://{store.name}/{repo.full_name}/commit/{sha}",
                       "author": {"name": "Forge", "email": "forge@forge.example", "username": ""},
                       "committer": {"name": "Forge", "email": "forge@forge.example", "username": ""},
                       "verification": None, "timestamp": "2024-01-01T00:00:00Z",
                       "added": None, "removed": None, "modified": None}}


def _branch(store, repo, ref, viewer):
    return {"label": ref, "ref": ref, "sha": repo.head_sha(ref),
            "repo_id": repo.id, "repo": repository(store, repo, viewer)}


def pull(store, iss, viewer=None):
    repo = iss.repo
    base = store.base_url()
    p = iss.pull
    assignees = [user(store, a) for a in iss.assignees]
    m = repo.milestones.get(iss.milestone) if iss.milestone else None
    html = f"{base}/{repo.full_name}/pulls/{iss.number}"
    return {
        "id": iss.id, "url": html, "number": iss.number, "user": user(store, iss.user),
        "title": iss.title, "body": iss.body,
        "labels": [label(store, repo, repo.labels[x]) for x in iss.labels if x in repo.labels],
        "milestone": milestone(store, repo, m) if m else None,
        "assignee": assignees[0] if assignees else None, "assignees": assignees or None,
        "requested_reviewers": None, "requested_reviewers_teams": None,
        "state": iss.state, "draft": p.draft, "is_locked": iss.is_locked,
        "comments": len(iss.comments), "review_comments": 0, "additions": 3, "deletions": 1,
        "changed_files": 1, "html_url": html, "diff_url": html + ".diff",
        "patch_url": html + ".patch", "mergeable": p.mergeable, "merged": p.merged,
        "merged_at": p.merged_at, "merge_commit_sha": _sha(html) if p.merged else None,
        "merged_by": user(store, p.merged_by or repo.owner) if p.merged else None,
        "allow_maintainer_edit": False, "base": _branch(store, repo, p.base, viewer),
        "head": _branch(store, repo, p.head, viewer), "merge_base": _sha(p.base),
        "due_date": iss.due_date, "created_at": iss.created_at, "updated_at": iss.updated_at,
        "closed_at": iss.closed_at, "pin_order": iss.pin_order, "flow": 0,
    }


def comment(store, c):
    iss = c.issue
    base = store.base_url()
    kind = "pulls" if iss.is_pull else "issues"
    page = f"{base}/{iss.repo.full_name}/{kind}/{iss.number}"
    return {
        "id": c.id, "html_url": f"{page}#issuecomment-{c.id}",
        "pull_request_url": page if iss.is_pull else "",
        "issue_url": "" if iss.is_pull else page,
        "user": user(store, c.user), "original_author": "", "original_author_id": 0,
        "body": c.body, "assets": [], "created_at": c.created_at, "updated_at": c.updated_at,
    }


def reaction(store, r):
    return {"user": user(store, r.user), "content": r.content, "created_at": r.created_at}


def go_duration(seconds):
    """Seconds written like Go's time.Duration ("1h2m3s", "0s")."""
    if seconds == 0:
        return "0s"
    sign = "-" if seconds < 0 else ""
    s = abs(seconds)
    h, rest = divmod(s, 3600)
    m, sec = divmod(rest, 60)
    if h:
        return f"{sign}{h}h{m}m{sec}s"
    if m:
        return f"{sign}{m}m{sec}s"
    return f"{sign}{sec}s"


def stopwatch(store, sw, seconds):
    iss = sw.issue
    return {"created": sw.created, "seconds": seconds, "duration": go_duration(seconds),
            "issue_index": iss.number, "issue_title": iss.title,
            "repo_owner_name": iss.repo.owner, "repo_name": iss.repo.name}


def tracked_time(store, t, with_issue=False):
    u = store.users.get(t.user)
    return {"id": t.id, "created": t.created, "time": t.time, "user_id": u.id if u else 0,
            "user_name": t.user, "issue_id": t.issue.id,
            "issue": issue(store, t.issue) if with_issue else None}


def content_entry(store, repo, ref, path, text, with_content):
    base = store.base_url()
    name = path.rsplit("/", 1)[-1]
    is_file = text is not None
    sha = _sha(text if is_file else path)
    self_url = f"{base}/api/v1/repos/{repo.full_name}/contents/{path}?ref={ref}"
    html = f"{base}/{repo.full_name}/{'src' if is_file else 'src'}/branch/{ref}/{path}"
    git_url = f"{base}/api/v1/repos/{repo.full_name}/git/{'blobs' if is_file else 'trees'}/{sha}"
    entry = {
        "name": name, "path": path, "sha": sha, "last_commit_sha": _sha(ref),
        "type": "file" if is_file else "dir", "size": len(text.encode()) if is_file else 0,
        "encoding": None, "content": None, "target": None, "url": self_url, "html_url": html,
        "git_url": git_url,
        "download_url": f"{base}/{repo.full_name}/raw/branch/{ref}/{path}" if is_file else None,
        "submodule_git_url": None, "_links": {"self": self_url, "git": git_url, "html": html},
    }
    if is_file and with_content:
        entry["encoding"] = "base64"
        entry["content"] = base64.b64encode(text.encode()).decode()
    return entry


def _path(text):
    return quote(text, safe="")


def asset_url(store, rel, a, in_release=True):
    """The download address: by tag and name inside a release whose file names are unique,
    else (and always in the answer to an upload) by the file's uuid."""
    names = [x.name for x in rel.assets]
    if in_release and names.count(a.name) == 1:
        return (f"{store.base_url()}/{rel.repo.full_name}/releases/download/{_path(rel.tag)}/"
                f"{_path(a.name)}")
    return f"{store.base_url()}/attachments/{a.uuid}"


def attachment(store, rel, a, in_release=True):
    return {
        "id": a.id, "name": a.name, "size": a.size, "download_count": a.download_count,
        "created_at": a.created_at, "uuid": a.uuid,
        "browser_download_url": asset_url(store, rel, a, in_release), "type": "attachment",
    }


def release(store, rel):
    base = store.base_url()
    full = rel.repo.full_name
    return {
        "id": rel.id, "tag_name": rel.tag, "target_commitish": rel.target, "name": rel.name,
        "body": rel.body, "url": f"{base}/api/v1/repos/{full}/releases/{rel.id}",
        "html_url": f"{base}/{full}/releases/tag/{_path(rel.tag)}",
        "tarball_url": f"{base}/{full}/archive/{_path(rel.tag)}.tar.gz",
        "zipball_url": f"{base}/{full}/archive/{_path(rel.tag)}.zip",
        "upload_url": f"{base}/api/v1/repos/{full}/releases/{rel.id}/assets",
        "hide_archive_links": False, "archive_download_count": {"tar_gz": 0, "zip": 0},
        "draft": rel.draft, "prerelease": rel.prerelease, "created_at": rel.created_at,
        "published_at": rel.created_at, "author": user(store, rel.author),
        "assets": [attachment(store, rel, a) for a in rel.sorted_assets()],
    }


_SUBJECT_TYPES = {"issue": "Issue", "pull": "Pull", "commit": "Commit",
                  "repository": "Repository"}


def notification_subject(store, n):
    base = store.base_url()
    full = n.repo.full_name
    kind = _SUBJECT_TYPES[n.subject]
    subject = {"type": kind, "latest_comment_url": "", "latest_comment_html_url": ""}
    if n.subject in ("issue", "pull"):
        i = n.issue
        state = "merged" if i.is_pull and i.pull.merged else i.state
        page = "pulls" if i.is_pull else "issues"
        subject.update(title=i.title, url=f"{base}/api/v1/repos/{full}/{page}/{i.number}",
                       html_url=f"{base}/{full}/{page}/{i.number}", state=state)
    elif n.subject == "commit":
        subject.update(title=n.commit, url=f"{base}/api/v1/repos/{full}/git/commits/{n.commit}",
                       html_url=f"{base}/{full}/commit/{n.commit}", state="")
    else:
        subject.update(title=full, url=f"{base}/{full}", html_url=f"{base}/{full}", state="")
    return subject


def notification(store, n):
    repo = repository(store, n.repo)
    repo["permissions"] = None
    return {
        "id": n.id, "repository": repo, "subject": notification_subject(store, n),
        "unread": n.status == "unread", "pinned": n.status == "pinned",
        "updated_at": n.updated_at, "url": f"{store.base_url()}/api/v1/notifications/threads/{n.id}",
    }


def review(store, iss, r):
    page = f"{store.base_url()}/{iss.repo.full_name}/pulls/{iss.number}"
    return {
        "id": r.id, "user": user(store, r.user), "team": None, "state": r.state, "body": r.body,
        "commit_id": r.commit_id, "stale": False, "official": r.official, "dismissed": False,
        "comments_count": 0, "submitted_at": r.submitted_at, "updated_at": r.submitted_at,
        "html_url": f"{page}#issuecomment-{r.id}", "pull_request_url": page,
    }


def commit_status(store, repo, s):
    return {
        "id": s.id, "status": s.state, "target_url": s.target_url,
        "description": s.description,
        "url": f"{store.base_url()}/api/v1/repos/{repo.full_name}/statuses/{s.sha}",
        "context": s.context, "creator": user(store, s.creator), "created_at": s.created_at,
        "updated_at": s.created_at,
    }


# The combined state is the worst one, in this order; an error counts as a failure.
_STATE_RANK = ("error", "failure", "warning", "pending", "success")


def combined_status(store, repo, sha, latest, viewer=None):
    """The latest status of each context; a commit without any answers empty and null."""
    if not latest:
        return {"state": "", "sha": "", "total_count": 0, "statuses": None, "repository": None,
                "commit_url": "", "url": ""}
    worst = min((s.state for s in latest), key=lambda st: _STATE_RANK.index(st)
                if st in _STATE_RANK else len(_STATE_RANK))
    return {
        "state": "failure" if worst == "error" else worst, "sha": sha,
        "total_count": len(latest),
        "statuses": [commit_status(store, repo, s) for s in latest],
        "repository": repository(store, repo, viewer), "commit_url": "", "url": "",
    }


def task(store, repo, t):
    return {
        "id": t.id, "name": t.name, "head_branch": t.head_branch, "head_sha": t.head_sha,
        "run_number": t.run_number, "event": t.event, "display_title": t.display_title,
        "status": t.status, "workflow_id": t.workflow_id,
        "url": f"{store.base_url()}/{repo.full_name}/actions/runs/{t.run_number}",
        "created_at": t.created_at, "updated_at": t.updated_at,
        "run_started_at": t.run_started_at,
    }
