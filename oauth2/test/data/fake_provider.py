"""A sign-in provider for the browser tests on 127.0.0.1: the endpoint's last path part picks the answer.
A second server stands at the redirect address and writes what reaches it (nothing should) to "hits"
beside the port file. Both ports go to the port file as "provider redirect"."""
import http.server
import os
import sys
import threading
import urllib.parse

port_file = sys.argv[1]


# The quiet handler with whole answers that the HTTPS test servers share.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../../curlpp/test/data"))
from test_https import Handler as Quiet  # noqa: E402


class Catcher(Quiet):
    def do_GET(self):
        with open(os.path.join(os.path.dirname(port_file), "hits"), "a") as out:
            out.write(self.path + "\n")
        self.answer(200, b"<html><title>caught</title></html>", [("Content-Type", "text/html")])


class Provider(Quiet):
    def do_GET(self):
        url = urllib.parse.urlsplit(self.path)
        query = dict(urllib.parse.parse_qsl(url.query))
        mode = url.path.rsplit("/", 1)[-1]
        redirect = query.get("redirect_uri", "")
        state = query.get("state", "")
        if mode == "token":
            target = redirect + "#access_token=tok123&token_type=Bearer&expires_in=600&state=" + state
        elif mode == "noexpiry":
            target = redirect + "#access_token=tok456&token_type=Bearer&state=" + state
        elif mode == "wrongstate":
            target = redirect + "#access_token=tok789&token_type=Bearer&state=not" + state
        elif mode == "denied":
            target = redirect + "?error=access_denied&state=" + state
        elif mode == "scripted":
            # The page sends the browser on itself, after a refused address.
            page = ("<html><head><title>Sign in</title></head><body><script>"
                    "location.href = 'res://shdoclc.dll/x.htm';"
                    "setTimeout(function () { location.href = %r; }, 300);"
                    "</script></body></html>") % (redirect + "#access_token=tok000&token_type=Bearer&state=" + state)
            return self.answer(200, page.encode(), [("Content-Type", "text/html")])
        else:
            page = b"<html><head><title>Sign in</title></head><body>Please sign in</body></html>"
            return self.answer(200, page, [("Content-Type", "text/html")])
        self.answer(302, b"", [("Location", target)])


def serve(handler):
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    server.daemon_threads = True
    server.handle_error = lambda request, address: None
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server.server_address[1]


ports = "%d %d" % (serve(Provider), serve(Catcher))
with open(port_file + ".part", "w") as out:
    out.write(ports)
os.rename(port_file + ".part", port_file)
threading.Event().wait()
