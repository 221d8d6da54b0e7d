"""Test server of the HTTP client: HTTPS on 127.0.0.1 only, on a free port written to a file."""
import hashlib
import sys
import time
import urllib.parse

import test_https


class Handler(test_https.Handler):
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
        elif path.startswith("/toplain/"):
            # Down to a plain listener on the port named in the path, keeping the method and the body.
            port = int(path[len("/toplain/"):])
            self.body()
            self.answer(307, b"", [("Location", "http://127.0.0.1:%d/echo" % port)])
        elif path == "/claims10g":
            self.send_response(200)
            self.send_header("Content-Length", str(10 << 30))
            self.end_headers()
            self.wfile.write(b"x" * 65536)
            self.close_connection = True
        elif path == "/chunked70m":
            self.send_response(200)
            self.send_header("Transfer-Encoding", "chunked")
            self.end_headers()
            block = b"c" * (1 << 20)
            try:
                for _ in range(70):
                    self.wfile.write(b"%x\r\n" % len(block) + block + b"\r\n")
                self.wfile.write(b"0\r\n\r\n")
            except OSError:
                pass
            self.close_connection = True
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
        elif path == "/drop":
            left = int(self.headers.get("Content-Length", "0"))
            while left > 0:
                chunk = self.rfile.read(min(1 << 20, left))
                if not chunk:
                    break
                left -= len(chunk)
            self.answer(200, b"")
        elif path == "/sha":
            data = self.body()
            self.answer(200, (self.headers_text() + "\n" + hashlib.sha256(data).hexdigest()).encode())
        else:
            self.answer(404, b"not found")

    do_GET = do_POST = do_PUT = route


def main():
    test_https.serve(Handler)


if __name__ == "__main__":
    main()
