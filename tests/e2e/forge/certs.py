"""Test certificate authority: a CA and per-host leaf certificates made with `openssl`."""

import ipaddress
import os
import re
import secrets
import ssl
import subprocess
import threading

_EC = ["-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"]


def _openssl(*args, cwd):
    done = subprocess.run(["openssl", *args], cwd=cwd, capture_output=True, text=True)
    if done.returncode != 0:
        raise RuntimeError(f"openssl {args[0]} failed: {done.stderr.strip()}")


def _is_ip(host):
    try:
        ipaddress.ip_address(host)
        return True
    except ValueError:
        return False


class CertAuthority:
    """A throw-away CA in `directory`; private keys never leave it."""

    def __init__(self, directory):
        self.directory = directory
        self.ca_file = os.path.join(directory, "ca.pem")
        self._ca_key = os.path.join(directory, "ca.key")
        self._lock = threading.Lock()
        self._contexts = {}
        _openssl("req", "-x509", *_EC, "-keyout", self._ca_key, "-out", self.ca_file,
                 "-days", "3", "-subj", "/CN=vorl test CA",
                 "-addext", "basicConstraints=critical,CA:TRUE",
                 "-addext", "keyUsage=critical,keyCertSign,cRLSign", cwd=directory)

    def leaf(self, host):
        """Return (cert_file, key_file) for `host`, issuing the certificate on first use."""
        host = host.strip("[]")
        stem = re.sub(r"[^A-Za-z0-9.-]", "_", host) or "_"
        cert = os.path.join(self.directory, f"{stem}.pem")
        key = os.path.join(self.directory, f"{stem}.key")
        if os.path.exists(cert):
            return cert, key
        csr = os.path.join(self.directory, f"{stem}.csr")
        ext = os.path.join(self.directory, f"{stem}.ext")
        san = f"IP:{host}" if _is_ip(host) else f"DNS:{host}"
        with open(ext, "w") as f:
            f.write(f"subjectAltName={san}\nbasicConstraints=CA:FALSE\n"
                    "keyUsage=critical,digitalSignature,keyEncipherment\n"
                    "extendedKeyUsage=serverAuth\n")
        _openssl("req", "-new", *_EC, "-keyout", key, "-out", csr, "-subj", f"/CN={host}"[:64],
                 cwd=self.directory)
        _openssl("x509", "-req", "-in", csr, "-CA", self.ca_file, "-CAkey", self._ca_key,
                 "-set_serial", str(secrets.randbits(63)), "-days", "3", "-extfile", ext,
                 "-out", cert + ".tmp", cwd=self.directory)
        os.replace(cert + ".tmp", cert)
        return cert, key

    def faulty_context(self, host, kind):
        """An SSL server context for `host` whose certificate a client must refuse: "wrong_host"
        (issued by the CA for another name), "expired" (by the CA, valid only in 2020) or
        "self_signed" (for the right name, by no CA)."""
        host = host.strip("[]").lower()
        key = (host, kind)
        with self._lock:
            ctx = self._contexts.get(key)
            if ctx is None:
                if kind == "wrong_host":
                    cert, leaf_key = self.leaf("wrong-host.invalid")
                elif kind in ("expired", "self_signed"):
                    cert, leaf_key = self._odd_leaf(host, kind)
                else:
                    raise ValueError(f"unknown certificate fault {kind!r}")
                ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
                ctx.load_cert_chain(cert, leaf_key)
                ctx.set_alpn_protocols(["http/1.1"])
                self._contexts[key] = ctx
            return ctx

    def _odd_leaf(self, host, kind):
        stem = os.path.join(self.directory, re.sub(r"[^A-Za-z0-9.-]", "_", host) + "-" + kind)
        san = f"subjectAltName={'IP' if _is_ip(host) else 'DNS'}:{host}"
        if kind == "self_signed":
            _openssl("req", "-x509", *_EC, "-keyout", stem + ".key", "-out", stem + ".pem",
                     "-days", "3", "-subj", f"/CN={host}"[:64], "-addext", san, cwd=self.directory)
            return stem + ".pem", stem + ".key"
        # expired: `openssl ca` is the tool that takes explicit validity dates
        db = stem + ".db"
        os.makedirs(db, exist_ok=True)
        open(os.path.join(db, "index"), "w").close()
        with open(os.path.join(db, "serial"), "w") as f:
            f.write(f"{secrets.randbits(60):016X}\n")
        with open(stem + ".cnf", "w") as f:
            f.write(f"default_ca=ca\n[ca]\ndatabase={db}/index\nnew_certs_dir={db}\n"
                    f"serial={db}/serial\npolicy=p\ndefault_md=sha256\ncopy_extensions=copy\n"
                    "[p]\ncommonName=supplied\n")
        _openssl("req", "-new", *_EC, "-keyout", stem + ".key", "-out", stem + ".csr",
                 "-subj", f"/CN={host}"[:64], "-addext", san, cwd=self.directory)
        _openssl("ca", "-batch", "-config", stem + ".cnf", "-cert", self.ca_file, "-keyfile",
                 self._ca_key, "-in", stem + ".csr", "-out", stem + ".pem", "-notext",
                 "-startdate", "20200101000000Z", "-enddate", "20200201000000Z",
                 cwd=self.directory)
        return stem + ".pem", stem + ".key"

    def server_context(self, host):
        """An SSL server context for `host` (HTTP/1.1 only), cached per host."""
        host = host.strip("[]").lower()
        with self._lock:
            ctx = self._contexts.get(host)
            if ctx is None:
                cert, key = self.leaf(host)
                ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
                ctx.load_cert_chain(cert, key)
                ctx.set_alpn_protocols(["http/1.1"])
                self._contexts[host] = ctx
            return ctx
