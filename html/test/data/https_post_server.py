"""An HTTPS server for the browser's form posts: logs each POST's User-Agent, content type and body to
"post.log" beside its port file and answers with a small page."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../../curlpp/test/data"))
import test_https  # noqa: E402

log_file = os.path.join(os.path.dirname(sys.argv[1]), "post.log")


class Handler(test_https.Handler):
    def do_GET(self):
        self.answer(200, b"<html><head><title>secure</title></head><body>secure</body></html>",
                    [("Content-Type", "text/html")])

    def do_POST(self):
        body = self.rfile.read(int(self.headers.get("Content-Length", "0"))).decode("ascii", "replace")
        with open(log_file, "a") as log:
            log.write("%s|%s|%s\n" % (self.headers.get("User-Agent", ""), self.headers.get("Content-Type", ""), body))
        self.answer(200, b"<html><head><title>posted</title></head><body>posted</body></html>",
                    [("Content-Type", "text/html")])


test_https.serve(Handler)
