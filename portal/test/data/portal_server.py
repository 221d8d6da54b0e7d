"""A fake video portal upload host for the tests: HTTPS on 127.0.0.1 only, on a free port written to a file."""
import hashlib
import http.server
import os
import ssl
import sys

state = {"mode": "ok", "init": b"", "puts": 0, "auth": ""}


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def answer(self, status, body, headers=()):
        self.send_response(status)
        self.send_header("Content-Length", str(len(body)))
        for name, value in headers:
            self.send_header(name, value)
        self.end_headers()
        self.wfile.write(body)

    def body(self):
        length = int(self.headers.get("Content-Length", "0"))
        digest, data, left = hashlib.sha256(), b"", length
        while left > 0:
            chunk = self.rfile.read(min(1 << 20, left))
            if not chunk:
                break
            left -= len(chunk)
            digest.update(chunk)
            if length < 100000:
                data += chunk
        return data, digest.hexdigest()

    def do_GET(self):
        if self.path.startswith("/mode/"):
            state["mode"] = self.path[6:]
            state["puts"] = 0
            self.answer(200, b"")
        elif self.path == "/init":
            self.answer(200, state["init"])
        elif self.path == "/puts":
            self.answer(200, str(state["puts"]).encode())
        else:
            self.answer(404, b"")

    def do_POST(self):
        data, _ = self.body()
        state["init"] = data
        here = "127.0.0.1:%d" % self.server.server_address[1]
        mode = state["mode"]
        if not self.path.startswith("/upload/youtube/v3/videos?uploadType=resumable&part=snippet,status"):
            self.answer(404, b"")
        elif self.headers.get("Authorization") != "Bearer good token":
            self.answer(401, b'{"error": "denied"}')
        elif mode == "elsewhere":
            self.answer(200, b"", [("Location", "https://localhost:%d/put" % self.server.server_address[1])])
        elif mode == "plain":
            self.answer(200, b"", [("Location", "http://%s/put" % here)])
        elif mode == "nolocation":
            self.answer(200, b"")
        else:
            self.answer(200, b"", [("Location", "https://%s/put?upload_id=1" % here)])

    def do_PUT(self):
        state["puts"] += 1
        _, digest = self.body()
        mode = state["mode"]
        if mode == "noid":
            self.answer(200, b'{"kind": "video"}')
        elif mode == "emptyid":
            self.answer(200, b'{"id": ""}')
        else:
            self.answer(200, ('{"id": "%s"}' % digest[:16]).encode())


def main():
    port_file, cert, key = sys.argv[1:4]
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    server.handle_error = lambda request, address: None
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)
    server.socket = context.wrap_socket(server.socket, server_side=True)
    with open(port_file + ".part", "w") as out:
        out.write(str(server.server_address[1]))
    os.rename(port_file + ".part", port_file)
    server.serve_forever()


if __name__ == "__main__":
    main()
