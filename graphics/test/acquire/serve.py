#!/usr/bin/env python3
"""The web server of the acquire-image tests: serves FOLDER on 127.0.0.1 (HTTPS when a certificate and
key are given), logs each request path to FOLDER/requests.log and prints its port once it listens.

Paths besides the folder's files: /error (500), /tofile (302 to a file:// address), /topicture (302 to
/picture.png), /huge (52428801 bytes), /silent (never answers; writes FOLDER/closed when the client goes),
/garbage (bytes no picture reader takes).

usage: serve.py FOLDER [CERT KEY]
"""
import http.server
import os
import ssl
import sys
import time

FOLDER = sys.argv[1]


class Handler(http.server.SimpleHTTPRequestHandler):
    def __init__(self, *args, **kwargs):
        super().__init__(*args, directory=FOLDER, **kwargs)

    def log_message(self, *args):
        pass

    def do_GET(self):
        with open(os.path.join(FOLDER, "requests.log"), "a") as log:
            log.write(self.path + "\n")
        if self.path == "/error":
            self.send_error(500)
        elif self.path == "/tofile":
            self.send_response(302)
            self.send_header("Location", "file:///etc/hostname")
            self.send_header("Content-Length", "0")
            self.end_headers()
        elif self.path == "/topicture":
            self.send_response(302)
            self.send_header("Location", "/picture.png")
            self.send_header("Content-Length", "0")
            self.end_headers()
        elif self.path == "/huge":
            size = 52428801
            self.send_response(200)
            self.send_header("Content-Type", "image/png")
            self.send_header("Content-Length", str(size))
            self.end_headers()
            chunk = b"\0" * 65536
            try:
                while size > 0:
                    self.wfile.write(chunk[:min(size, len(chunk))])
                    size -= len(chunk)
            except OSError:
                pass
        elif self.path == "/silent":
            self.connection.settimeout(60)
            try:
                while self.connection.recv(1024):
                    pass
            except OSError:
                pass
            open(os.path.join(FOLDER, "closed"), "w").close()
        elif self.path == "/garbage":
            body = bytes((i * 37) % 251 for i in range(5000))
            self.send_response(200)
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)
        else:
            super().do_GET()


def main():
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    if len(sys.argv) > 3:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(sys.argv[2], sys.argv[3])
        server.socket = context.wrap_socket(server.socket, server_side=True)
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
