"""The theme update check's server of the tests: the first path segment chooses the answer; each request's
body is kept beside the port file."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', '..', 'curlpp', 'test', 'data'))
import test_https  # noqa: E402

ANSWERS = {
    "false": (200, b"false"),
    "stamp": (200, b'{"medtheme":"2024-05-01"}'),
    "nothingnew": (200, b'{"medtheme":"false"}'),
    "other": (200, b'{"dvdtheme":"2024-05-01"}'),
    "missing": (404, b"<html>not found</html>"),
    "broken": (200, b'{"medtheme":'),
    "array": (200, b'["2024-05-01"]'),
    "empty": (200, b""),
}


class Handler(test_https.Handler):
    def do_POST(self):
        body = self.rfile.read(int(self.headers.get("Content-Length", "0")))
        with open(sys.argv[1] + ".post", "ab") as out:
            out.write(self.path.encode() + b" " + self.headers.get("Content-Type", "").encode() + b"\n" + body + b"\n")
        parts = self.path.strip("/").split("/")
        if len(parts) == 2 and parts[1] == "updatecheck" and parts[0] in ANSWERS:
            self.answer(*ANSWERS[parts[0]])
        else:
            self.answer(404, b"<html>not found</html>")


if __name__ == "__main__":
    test_https.serve(Handler)
