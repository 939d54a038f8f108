"""A throw-away RFC 3161 timestamp server on this machine, for the signing
test: `openssl ts -reply` with a self-signed timestamping certificate of its
own, answering HTTP POSTs on a free local port.

    with TimestampServer(folder) as server:
        server.url          # http://127.0.0.1:PORT/
        server.certificate  # its certificate (PEM), to verify timestamps with
"""

import http.server
import subprocess
import threading


class TimestampServer:
    def __init__(self, folder):
        self.folder = folder
        self.certificate = folder / "tsa.pem"
        self._config = folder / "tsa.cnf"
        self._server = None

    def __enter__(self):
        self.folder.mkdir(parents=True, exist_ok=True)
        key = self.folder / "tsa.key"
        subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes",
                        "-keyout", str(key), "-out", str(self.certificate), "-days", "2",
                        "-subj", "/CN=selvix test timestamps",
                        "-addext", "extendedKeyUsage=critical,timeStamping"],
                       check=True, capture_output=True)
        (self.folder / "serial").write_text("01\n")
        self._config.write_text(
            "[ tsa ]\ndefault_tsa = tsa_config\n[ tsa_config ]\n"
            "serial = %s\nsigner_cert = %s\nsigner_key = %s\nsigner_digest = sha256\n"
            "default_policy = 1.2.3.4.1\ndigests = sha1, sha256, sha384, sha512\n"
            "ess_cert_id_alg = sha256\n" % (self.folder / "serial", self.certificate, key))
        self._server = http.server.HTTPServer(("127.0.0.1", 0), self._handler())
        threading.Thread(target=self._server.serve_forever, daemon=True).start()
        return self

    def __exit__(self, *exc):
        self._server.shutdown()
        self._server.server_close()

    @property
    def url(self):
        return "http://127.0.0.1:%d/" % self._server.server_address[1]

    def reply(self, query):
        """The timestamp reply to a request (DER)."""
        return subprocess.run(["openssl", "ts", "-reply", "-config", str(self._config),
                               "-queryfile", "/dev/stdin", "-out", "/dev/stdout"],
                              input=query, check=True, capture_output=True).stdout

    def _handler(self):
        server = self

        class Handler(http.server.BaseHTTPRequestHandler):
            def do_POST(self):
                query = self.rfile.read(int(self.headers["Content-Length"]))
                answer = server.reply(query)
                self.send_response(200)
                self.send_header("Content-Type", "application/timestamp-reply")
                self.send_header("Content-Length", str(len(answer)))
                self.end_headers()
                self.wfile.write(answer)

            def log_message(self, *args):
                pass
        return Handler
