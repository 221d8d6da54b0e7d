"""The theme download and problem report server of the tests: HTTPS on 127.0.0.1 only, on a free port written to a file."""
import base64
import http.server
import ssl
import sys


class Handler(http.server.BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def answer(self, status, body, headers=()):
        self.send_response(status)
        self.send_header("Content-Length", str(len(body)))
        for name, value in headers:
            self.send_header(name, value)
        self.end_headers()
        self.wfile.write(body)

    def do_POST(self):
        # A problem report: the body is kept beside the port file for the test to read.
        body = self.rfile.read(int(self.headers.get("Content-Length", "0")))
        if self.path == "/report":
            with open(self.server.port_file + ".post", "wb") as out:
                out.write(self.headers.get("Content-Type", "").encode() + b"\n" + body)
            self.answer(200, b"ok")
        else:
            self.answer(404, b"<html>not found</html>")

    def do_GET(self):
        native = base64.b64encode("Thème".encode("utf-8")).decode("ascii")
        theme = b"PK\x05\x06" + b"\x00" * 18 + b"t" * 200000
        if self.path == "/test.html":
            self.answer(200, b"<html>ok</html>")
        elif self.path == "/theme/good":
            self.answer(200, theme, [("Content-Disposition", 'attachment; filename="../../a.medtheme"'),
                                     ("X-Native-Name-64", native)])
        elif self.path == "/theme/climbing":
            self.answer(200, theme, [("Content-Disposition", "attachment; filename=../x"),
                                     ("X-Native-Name-64", native)])
        elif self.path == "/theme/gone":
            self.answer(404, b"<html>not found</html>",
                        [("Content-Disposition", 'attachment; filename="gone.medtheme"'), ("X-Native-Name-64", native)])
        else:
            self.answer(404, b"<html>not found</html>")


def main():
    port_file, cert, key = sys.argv[1:4]
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.port_file = port_file
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)
    server.socket = context.wrap_socket(server.socket, server_side=True)
    with open(port_file + ".part", "w") as out:
        out.write(str(server.server_address[1]))
    import os
    os.rename(port_file + ".part", port_file)
    server.serve_forever()


if __name__ == "__main__":
    main()
