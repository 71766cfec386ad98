"""The Debian package: built with CPack from the build tree under test, unpacked into a scratch
root with dpkg -x, and the installed binary and its names run from there."""
import gzip
import os
import subprocess
from pathlib import Path

import pytest

from forge.harness import vorl_binary

ROOT = Path(__file__).resolve().parents[2]


@pytest.fixture(scope="module")
def package(tmp_path_factory):
    build = Path(vorl_binary()).resolve().parent
    out = tmp_path_factory.mktemp("package")
    subprocess.run(["cpack", "-G", "DEB", "--config", str(build / "CPackConfig.cmake"), "-B", str(out)],
                   check=True, capture_output=True, timeout=600)
    debs = sorted(out.glob("vorl_*.deb"))
    assert len(debs) == 1, debs
    root = out / "root"
    subprocess.run(["dpkg", "-x", str(debs[0]), str(root)], check=True, timeout=120)
    return debs[0], root


def field(deb, name):
    return subprocess.run(["dpkg-deb", "-f", str(deb), name], check=True, capture_output=True,
                          text=True).stdout.strip()


def test_control_fields(package):
    deb, _ = package
    assert field(deb, "Package") == "vorl"
    assert deb.name.endswith("_amd64.deb") or deb.name.endswith(".deb")
    depends = [d.strip().split(" ")[0] for d in field(deb, "Depends").split(",")]
    for needed in ("libcurl4", "zlib1g", "git"):
        assert needed in depends
    assert "man-db" in field(deb, "Recommends")


def test_installed_binary_links_and_page(package, env):
    _, root = package
    bindir = root / "usr/bin"
    run = subprocess.run([str(bindir / "vorl"), "--version"], env=env, capture_output=True, text=True)
    assert run.returncode == 0 and run.stdout.startswith("vorl ")
    for name in ("git-vorl", "issues", "git-issues", "prs", "git-prs"):
        link = bindir / name
        assert link.is_symlink() and os.readlink(link) == "vorl", name
    named = subprocess.run([str(bindir / "git-vorl"), "version"], env=env, capture_output=True, text=True)
    assert named.stdout.startswith("git-vorl ")
    page = root / "usr/share/man/man1/vorl.1.gz"
    assert gzip.decompress(page.read_bytes()).decode() == (ROOT / "docs/vorl.1").read_text()
