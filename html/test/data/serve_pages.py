"""Serves the test pages on 127.0.0.1 on a free port (written to a file). Every request is logged to
"log" beside the port file: the method, the path, the User-Agent and, for a POST, its content type and
body. "/status/N" answers with status N."""
import http.server
import os
import sys

port_file, root = sys.argv[1:3]
log_file = os.path.join(os.path.dirname(port_file), "log")


class Handler(http.server.SimpleHTTPRequestHandler):
    def __init__(self, *args, **kwargs):
        super().__init__(*args, directory=root, **kwargs)

    def log_message(self, *args):
        pass

    def note(self, extra=""):
        with open(log_file, "a") as log:
            log.write("%s %s|%s%s\n" % (self.command, self.path, self.headers.get("User-Agent", ""), extra))

    def do_GET(self):
        self.note()
        if self.path.startswith("/status/"):
            code = int(self.path.split("/")[2])
            body = b"<html><body>status</body></html>"
            self.send_response(code)
            self.send_header("Content-Type", "text/html")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)
            return
        super().do_GET()

    def do_POST(self):
        length = int(self.headers.get("Content-Length", "0"))
        body = self.rfile.read(length).decode("ascii", "replace")
        self.note("|%s|%s" % (self.headers.get("Content-Type", ""), body))
        page = b"<html><head><title>posted</title></head><body>posted</body></html>"
        self.send_response(200)
        self.send_header("Content-Type", "text/html")
        self.send_header("Content-Length", str(len(page)))
        self.end_headers()
        self.wfile.write(page)


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
server.daemon_threads = True
with open(port_file + ".part", "w") as out:
    out.write(str(server.server_address[1]))
os.rename(port_file + ".part", port_file)
server.serve_forever()
