"""Test server of the HTTP client: HTTPS on 127.0.0.1 only, on a free port written to a file."""
import hashlib
import http.server
import os
import ssl
import sys
import time
import urllib.parse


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
        data = b""
        while len(data) < length:
            chunk = self.rfile.read(min(1 << 20, length - len(data)))
            if not chunk:
                break
            data += chunk
        return data

    def headers_text(self):
        return "".join("%s: %s\n" % (k, v) for k, v in self.headers.items())

    def route(self):
        path = self.path
        here = "https://127.0.0.1:%d" % self.server.server_address[1]
        if path == "/echo":
            data = self.body()
            text = self.command + "\n" + self.headers_text() + "\n"
            self.answer(200, text.encode() + data)
        elif path == "/form":
            pairs = urllib.parse.parse_qsl(self.body().decode(), keep_blank_values=True)
            self.answer(200, "".join("%s=%s\n" % p for p in pairs).encode())
        elif path == "/missing":
            self.answer(404, b"not here")
        elif path == "/redirect":
            self.answer(302, b"", [("Location", here + "/echo")])
        elif path == "/tofile":
            self.answer(302, b"", [("Location", "file:///etc/hostname")])
        elif path == "/big":
            self.answer(200, b"b" * 300000)
        elif path == "/json":
            self.answer(200, b'{"id": "abc", "n": [1, 2]}', [("Content-Type", "application/json")])
        elif path == "/badjson":
            self.answer(200, b'{"id": ')
        elif path == "/stall":
            self.send_response(200)
            self.send_header("Content-Length", "100")
            self.end_headers()
            self.wfile.write(b"x")
            self.wfile.flush()
            time.sleep(8)
        elif path == "/sha":
            data = self.body()
            self.answer(200, (self.headers_text() + "\n" + hashlib.sha256(data).hexdigest()).encode())
        else:
            self.answer(404, b"not found")

    do_GET = do_POST = do_PUT = route


def main():
    port_file, cert, key = sys.argv[1:4]
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    # Clients that hang up early are part of the tests.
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
