"""The theme download and problem report server of the tests: HTTPS on 127.0.0.1 only, on a free port written to a file."""
import base64
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', '..', 'curlpp', 'test', 'data'))
import test_https  # noqa: E402


THEME_PAGE = (b'<html><head><title>themes</title></head><body>'
              b'<a id="sea" href="/files/Sea.THEME?x=1">Sea</a> <a id="run" href="/files/Run.theme">Run</a>'
              b'</body></html>')


class Handler(test_https.Handler):
    def do_POST(self):
        # A problem report: the body is kept beside the port file for the test to read.
        body = self.rfile.read(int(self.headers.get("Content-Length", "0")))
        if self.path == "/themes/":
            # The theme page: the posted fields are kept for the test.
            with open(sys.argv[1] + ".page", "wb") as out:
                out.write(body)
            self.answer(200, THEME_PAGE, [("Content-Type", "text/html; charset=utf-8")])
        elif self.path == "/report":
            with open(sys.argv[1] + ".post", "wb") as out:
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
        elif self.path == "/files/Sea.THEME?x=1":
            self.answer(200, theme, [("Content-Disposition", 'attachment; filename="Sea.medtheme"'),
                                     ("X-Native-Name-64", base64.b64encode(b"Mar").decode("ascii"))])
        elif self.path == "/files/Run.theme":
            self.answer(200, theme, [("Content-Disposition", 'attachment; filename="Sea.exe"'),
                                     ("X-Native-Name-64", native)])
        elif self.path == "/theme/gone":
            self.answer(404, b"<html>not found</html>",
                        [("Content-Disposition", 'attachment; filename="gone.medtheme"'), ("X-Native-Name-64", native)])
        elif self.path.startswith("/served/") and self.path.endswith(".theme"):
            # A theme file lying beside the port file, under its own name.
            name = os.path.basename(self.path[len("/served/"):-len(".theme")]) + ".medtheme"
            try:
                with open(os.path.join(os.path.dirname(os.path.abspath(sys.argv[1])), name), "rb") as f:
                    body = f.read()
            except OSError:
                self.answer(404, b"<html>not found</html>")
                return
            shown = base64.b64encode(("Zz " + name[:-len(".medtheme")]).encode("utf-8")).decode("ascii")
            self.answer(200, body, [("Content-Disposition", 'attachment; filename="%s"' % name),
                                    ("X-Native-Name-64", shown)])
        else:
            self.answer(404, b"<html>not found</html>")


if __name__ == "__main__":
    test_https.serve(Handler)
