#!/usr/bin/env python3
"""Speed of the router-control server, with 16 clients connected to
selvix.exe under Wine and the switch simulator attached.

One client sends routing requests, one at a time, each moving channel A to
the other of two inputs, and waits for each request's ACK and update before
the next, as control systems do, with its socket's options as they come
(the system's delayed acknowledgements included); the other fifteen read
everything they are sent, as control surfaces do. For each request the
figures are the time from the request's send to its ACK at the client, to
its update at the client, and to the control byte at the switch (the
simulator's time stamp of the write: the same wall clock, as Wine takes it
from the host). Medians and 99th percentiles.

    bash scripts/setup.sh && source scripts/wine-env.sh \\
      && cmake --preset win32 && cmake --build --preset win32 \\
      && python3 bench/router.py [requests]
"""
import selectors
import statistics
import sys
import threading
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
sys.path.insert(0, str(ROOT / "tests" / "e2e"))

from harness import SETTINGS_KEY, E2ETestCase  # noqa: E402  (the tests' Wine session and program runs)
from router_client import RouterClient, free_port  # noqa: E402

CLIENTS = 16


def percentile(values, fraction):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(round(fraction * (len(ordered) - 1))))]


def drain(clients, stop):
    """Reads whatever the listening clients are sent until told to stop."""
    selector = selectors.DefaultSelector()
    for client in clients:
        client.sock.setblocking(False)
        selector.register(client.sock, selectors.EVENT_READ)
    while not stop.is_set():
        for key, _ in selector.select(timeout=0.1):
            try:
                key.fileobj.recv(65536)
            except BlockingIOError:
                pass


def main():
    requests = int(sys.argv[1]) if len(sys.argv) > 1 else 300
    E2ETestCase.setUpClass()
    run = E2ETestCase()
    run.setUp()
    stop = threading.Event()
    try:
        port = free_port()
        run.reg_set("HKCU", SETTINGS_KEY, "Zdalne", "dword", 1)
        run.reg_set("HKCU", SETTINGS_KEY, "ZdalnyPort", "dword", port)
        app = run.start()
        app.wait_window()
        clients = [RouterClient(port) for _ in range(CLIENTS)]
        for client in clients:
            client.dump()
        requester, listeners = clients[0], clients[1:]
        reader = threading.Thread(target=drain, args=(listeners, stop), daemon=True)
        reader.start()

        to_ack, to_update, to_byte = [], [], []
        writes = len(run.log.writes(app.run))
        for number in range(requests):
            sent = time.time()
            requester.send("VIDEO OUTPUT ROUTING:\n0 %d\n\n" % (1 + number % 2))
            if requester.block() != ("ACK", []):
                raise SystemExit("no ACK for request %d" % number)
            to_ack.append(time.time() - sent)
            if requester.block() != ("VIDEO OUTPUT ROUTING:", ["0 %d" % (1 + number % 2)]):
                raise SystemExit("no update for request %d" % number)
            to_update.append(time.time() - sent)
            writes += 1
            log = app.wait_log(lambda log: len(log.writes(app.run)) >= writes, timeout=10)
            to_byte.append(log.writes(app.run)[writes - 1][0] / 1000.0 - sent)
    finally:
        stop.set()
        run.tearDown()

    print(f"{requests} routing requests, {CLIENTS} clients connected:")
    for name, values in (("request to ACK", to_ack), ("request to update", to_update),
                         ("request to control byte", to_byte)):
        print(f"  {name:24} median {statistics.median(values) * 1000:7.1f} ms, "
              f"99th percentile {percentile(values, 0.99) * 1000:7.1f} ms")


if __name__ == "__main__":
    main()
