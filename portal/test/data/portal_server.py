"""A fake video portal upload host for the tests: HTTPS on 127.0.0.1 only, on a free port written to a file."""
import hashlib
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', '..', 'curlpp', 'test', 'data'))
import test_https  # noqa: E402

state = {"mode": "ok", "init": b"", "puts": 0, "auth": ""}


class Handler(test_https.Handler):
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
        elif mode == "fail":
            self.answer(500, b"")
        elif mode == "emptyid":
            self.answer(200, b'{"id": ""}')
        else:
            self.answer(200, ('{"id": "%s"}' % digest[:16]).encode())


def main():
    test_https.serve(Handler)


if __name__ == "__main__":
    main()
