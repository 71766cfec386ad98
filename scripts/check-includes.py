#!/usr/bin/env python3
"""Checks the include arrows of ARCHITECTURE.md over src/: which module may include which.

A module is the first directory under src/ (main.cpp is the module "main"). Our own headers are
included with quotes and a module prefix ("api/client.h"); anything else in quotes is refused,
so that no include slips past the check. Inside src/cli the rooms have arrows of their own:
command families use services and the core, services use each other and the core, the core
uses only itself, and only the root (cli/root.*) sees everything. Prints one line per forbidden
include and exits 1."""
import pathlib
import re
import sys

# Who may include whom, besides itself.
ALLOWED = {
    "main": {"cli", "base"},
    "cli": {"api", "repo", "cmd", "base"},
    "api": {"base"},
    "repo": {"base"},
    "cmd": {"base"},
    "base": set(),
}
# Single files allowed one arrow more than their module.
EXCEPTIONS = {
    "repo/redirect_host.cpp": {"api"},  # the HEAD probe of the API root
}
# The rooms of src/cli that serve the command families; every other room is a family.
CLI_CORE = "core"
CLI_SERVICES = {"editor", "names", "ask", "completion", "progress", "browser", "closing", "checks", "listing"}
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def module_of(relative):
    return "main" if relative == "main.cpp" else relative.split("/", 1)[0]


def cli_room(relative):
    """The room of a file under cli/: its folder, "root" for cli/root.*, "family" for other files."""
    parts = relative.split("/")
    if len(parts) > 2:
        return parts[1]
    return "root" if parts[1].startswith("root.") else "family"


def cli_layer(room):
    if room == CLI_CORE or room == "root":
        return room
    return "service" if room in CLI_SERVICES else "family"


def cli_violation(relative, header):
    """Why `relative` (under cli/) may not include `header` (under cli/), or None."""
    source, target = cli_room(relative), cli_room(header)
    if source == target and source != "family":
        return None
    source_layer, target_layer = cli_layer(source), cli_layer(target)
    if source_layer == "root":
        return None
    if target_layer == "root":
        return f"cli/{source} may not include the root (\"{header}\")"
    allowed = {"core": {"core"}, "service": {"core", "service"}, "family": {"core", "service"}}[source_layer]
    if target_layer not in allowed:
        return f"cli/{source} ({source_layer}) may not include cli/{target} ({target_layer}) (\"{header}\")"
    return None


def violations(src):
    found = []
    for path in sorted(src.rglob("*")):
        if path.suffix not in (".h", ".hpp", ".cpp", ".cc", ".inc"):
            continue
        relative = path.relative_to(src).as_posix()
        source = module_of(relative)
        if source not in ALLOWED:
            found.append(f"{relative}: module {source!r} has no arrows in ARCHITECTURE.md")
            continue
        allowed = {source} | ALLOWED[source] | EXCEPTIONS.get(relative, set())
        for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            header = match.group(1)
            target = header.split("/", 1)[0] if "/" in header else None
            if target is None or target not in ALLOWED:
                found.append(f"{relative}:{number}: \"{header}\" is not a module-qualified header of src/")
            elif target not in allowed:
                found.append(f"{relative}:{number}: {source} may not include {target} (\"{header}\")")
            elif source == "cli" and target == "cli":
                why = cli_violation(relative, header)
                if why:
                    found.append(f"{relative}:{number}: {why}")
    return found


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parents[1])
    found = violations(root / "src")
    for line in found:
        print(line)
    if found:
        print(f"check-includes: {len(found)} include(s) break the arrows of ARCHITECTURE.md", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
