"""Run the forge double by hand: python3 -m forge --seed forge/seed/default.json"""

import argparse
import os
import signal
import sys
import tempfile
import threading

from . import DEFAULT_SEED, ForgeServer


def main(argv=None):
    parser = argparse.ArgumentParser(prog="python3 -m forge", description=__doc__)
    parser.add_argument("--seed", action="append",
                        help="seed JSON file, loaded in order when repeated "
                             "(default: forge/seed/default.json)")
    parser.add_argument("--swagger", default=None, help="swagger.v1.json to validate against")
    args = parser.parse_args(argv)
    seeds = []
    for seed in args.seed or [DEFAULT_SEED]:
        beside = os.path.join(os.path.dirname(__file__), seed)
        seeds.append(beside if not os.path.exists(seed) and os.path.exists(beside) else seed)
    with tempfile.TemporaryDirectory(prefix="forge-ca-") as workdir:
        server = ForgeServer(workdir, args.swagger)
        for seed in seeds:
            server.state.load(seed)
        server.start()
        print(f"proxy:       {server.proxy_url}   (https_proxy)", flush=True)
        print(f"direct port: {server.direct_port}   (https://127.0.0.1:{server.direct_port})",
              flush=True)
        print(f"CA file:     {server.ca_file}   (SSL_CERT_FILE)", flush=True)
        print("serving; Ctrl-C stops", flush=True)
        done = threading.Event()
        signal.signal(signal.SIGTERM, lambda *_: done.set())
        try:
            while not done.wait(1):
                for v in server.log.violations[len(getattr(main, "_shown", [])):]:
                    print(f"violation: {v}", file=sys.stderr, flush=True)
                main._shown = server.log.violations
        except KeyboardInterrupt:
            pass
        server.stop()
    return 0


if __name__ == "__main__":
    sys.exit(main())
