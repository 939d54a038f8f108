"""A client of the program's router-control server, as control surfaces are:
a TCP socket that sends blocks and reads the server's blocks (a header line,
its lines, an empty line; ACK and NAK end with an empty line too)."""

import socket
import time

from screen import POLL_INTERVAL


def free_port():
    """A TCP port nothing listens on now, on the loopback address."""
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


class Closed(Exception):
    """The server closed the connection (or reset it)."""


class RouterClient:

    def __init__(self, port, timeout=10.0, receive_buffer=None, source=None):
        """Connects to the program's port on 127.0.0.1, again and again until
        it listens or `timeout` seconds have passed; receive_buffer: a small
        SO_RCVBUF for a client that means not to read; source: the address
        the client connects from (another of 127.0.0.0/8 stands for another
        computer)."""
        deadline = time.monotonic() + timeout
        while True:
            self.sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
            if receive_buffer:
                self.sock.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, receive_buffer)
            if source:
                self.sock.bind((source, 0))
            try:
                self.sock.connect(("127.0.0.1", port))
                break
            except OSError:
                self.sock.close()
                if time.monotonic() >= deadline:
                    raise
                time.sleep(POLL_INTERVAL)
        self.buffer = b""
        self.received = 0

    def close(self):
        self.sock.close()

    def send(self, text):
        self.sock.sendall(text.encode("utf-8") if isinstance(text, str) else text)

    def _fill(self, deadline):
        self.sock.settimeout(max(0.01, deadline - time.monotonic()))
        try:
            data = self.sock.recv(65536)
        except socket.timeout:
            return False
        except ConnectionResetError:
            raise Closed()
        if not data:
            raise Closed()
        self.received += len(data)
        self.buffer += data
        return True

    def block(self, timeout=10.0):
        """The next block: (header, [lines]); AssertionError when none comes
        within `timeout` seconds, Closed when the connection ends."""
        deadline = time.monotonic() + timeout
        while b"\n\n" not in self.buffer:
            if time.monotonic() >= deadline:
                raise AssertionError("no whole block within %ss; have %r" % (timeout, self.buffer))
            self._fill(deadline)
        text, self.buffer = self.buffer.split(b"\n\n", 1)
        lines = text.decode("utf-8").split("\n")
        return lines[0], lines[1:]

    def blocks_until(self, header, timeout=10.0):
        """Blocks up to and including the first with `header`."""
        blocks = []
        while not blocks or blocks[-1][0] != header:
            blocks.append(self.block(timeout))
        return blocks

    def dump(self, timeout=10.0):
        """The state sent on connect, up to END PRELUDE: {header: lines}, and
        the headers in their order."""
        blocks = self.blocks_until("END PRELUDE:", timeout)
        return {header: lines for header, lines in blocks}, [header for header, _ in blocks]

    def quiet(self, seconds):
        """Nothing whole came for `seconds`."""
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            self._fill(deadline)
        return b"\n\n" not in self.buffer

    def wait_closed(self, timeout=10.0):
        """Reads and drops everything until the server closes; True when it did."""
        deadline = time.monotonic() + timeout
        try:
            while time.monotonic() < deadline:
                self._fill(deadline)
                self.buffer = b""
        except Closed:
            return True
        return False
