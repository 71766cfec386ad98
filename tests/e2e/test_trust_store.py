"""Which certificate authorities a command trusts, end to end: the double's CA named by
SSL_CERT_FILE (a bundle file), or only as a hash link in the directory named by SSL_CERT_DIR
with SSL_CERT_FILE unset. SSL_CERT_DIR is OpenSSL's own override of its default certificate
directory, so the second mode takes the same path as a machine with neither variable set,
where the system's hashed directory is used and its bundle file left unread. In every mode the
server is verified: an unknown CA, a certificate for another host, an expired one and a
self-signed one are refused with one "Error:" line, before any request."""
import os
import shutil
import subprocess

import pytest

from command_helpers import ALICE_TOKEN
from forge.certs import CertAuthority


@pytest.fixture
def other_ca(tmp_path):
    """A CA that has signed nothing the double presents."""
    directory = tmp_path / "other-ca"
    directory.mkdir()
    return CertAuthority(str(directory)).ca_file


def bundle(tmp_path, *cas):
    path = tmp_path / "bundle.pem"
    path.write_text("".join(open(ca).read() for ca in cas))
    return {"SSL_CERT_FILE": str(path), "SSL_CERT_DIR": None}


def hashed_directory(tmp_path, *cas):
    """A directory of hash links as update-ca-certificates leaves it: certificates elsewhere,
    "<subject hash>.0" pointing at them."""
    store = tmp_path / "certs"
    store.mkdir()
    for i, ca in enumerate(cas):
        kept = tmp_path / f"ca{i}.pem"
        shutil.copy(ca, kept)
        digest = subprocess.run(["openssl", "x509", "-noout", "-subject_hash", "-in", str(kept)],
                                capture_output=True, text=True, check=True).stdout.strip()
        # the other CA has the same subject: OpenSSL then tries "<hash>.0", "<hash>.1", ...
        n = sum(1 for name in os.listdir(store) if name.startswith(digest + "."))
        os.symlink(kept, store / f"{digest}.{n}")
    return {"SSL_CERT_FILE": None, "SSL_CERT_DIR": str(store)}


MODES = [pytest.param(bundle, id="bundle-file"), pytest.param(hashed_directory, id="hashed-dir")]


def assert_refused(result, env, words):
    assert result.code == 1, result
    assert result.stdout == b""
    lines = result.err.splitlines()
    assert len(lines) == 1 and lines[0].startswith("Error: ") and words in lines[0], result.err
    assert ALICE_TOKEN not in result.err
    assert os.listdir(env["TMPDIR"]) == []


@pytest.mark.parametrize("mode", MODES)
def test_the_ca_where_the_mode_looks_verifies_the_server(vorl, forge, repo, tmp_path, other_ca, mode):
    result = vorl("label", "list", cwd=repo, env=mode(tmp_path, other_ca, forge.ca_file))
    assert result.code == 0, result.err
    assert "bug" in result.out
    assert len(forge.requests) == 1


@pytest.mark.parametrize("mode", MODES)
def test_without_the_ca_the_server_is_refused(vorl, env, forge, repo, tmp_path, other_ca, mode):
    result = vorl("label", "list", cwd=repo, env=mode(tmp_path, other_ca))
    assert_refused(result, env, "certificate")
    assert forge.requests == []


@pytest.mark.parametrize("mode", MODES)
@pytest.mark.parametrize("kind, words", [
    ("wrong_host", "forge.example"),
    ("expired", "expired"),
    ("self_signed", "self"),
])
def test_bad_certificates_are_refused_in_every_mode(vorl, env, forge, repo, tmp_path, mode, kind,
                                                     words):
    forge.tls_fault("forge.example", kind)
    result = vorl("label", "list", cwd=repo, env=mode(tmp_path, forge.ca_file))
    assert_refused(result, env, words)
    assert forge.requests == []
