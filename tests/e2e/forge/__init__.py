"""A stateful fake Forgejo for vorl's end-to-end tests.

`ForgeServer(workdir)` makes a test CA in `workdir`, listens on 127.0.0.1 as an HTTP CONNECT
proxy (`proxy_url`) and as a direct TLS server for host 127.0.0.1 (`direct_port`), and answers
the documented API (swagger.v1.json) from an in-memory `ForgeState`, logging and validating
every request and applying injected faults. See tests/e2e/conftest.py for the pytest side.
"""

import os

from .faults import Fault
from .server import ForgeServer
from .store import ForgeState, HostStore, NotFound

SEED_DIR = os.path.join(os.path.dirname(__file__), "seed")
DEFAULT_SEED = os.path.join(SEED_DIR, "default.json")

__all__ = ["DEFAULT_SEED", "Fault", "ForgeServer", "ForgeState", "HostStore", "NotFound",
           "SEED_DIR"]
