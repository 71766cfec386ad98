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
