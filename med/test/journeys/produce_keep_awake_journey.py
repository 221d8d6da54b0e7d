"""The machine stays awake while a movie is made: under a login manager of the journey's own, producing an MP4
asks it for a sleep lock as the encoding starts, and Abort gives the lock back before the dialog says
"Creation canceled"; a second movie, made to its end, holds a lock of its own until it is made, and the
movie is whole."""
import os
import shutil
import subprocess
import threading

import journey
import produce_wizard

PRODUCES = True


class FakeLogin:
    """The test helper that serves the login manager on a private bus, and the lines it prints: "asked
    <what> <mode>" for each lock and "released <n>" when the n-th is given back."""

    def __init__(self, helper):
        self.process = subprocess.Popen([helper], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        self.address = self.process.stdout.readline().strip()
        self.lines = []
        self.reader = threading.Thread(target=self.read, daemon=True)
        self.reader.start()

    def read(self):
        for line in self.process.stdout:
            self.lines.append(line.strip())

    def close(self):
        self.process.stdin.close()
        self.process.wait(timeout=20)


def run(j):
    helper = os.path.join(os.path.dirname(os.path.abspath(j.program)), "vesk_helper_fake_login")
    if not shutil.which("dbus-daemon"):
        journey.skip("no dbus-daemon for the login manager")
    login = FakeLogin(helper)
    if not login.address:
        journey.skip("the fake login manager could not start a bus")
    try:
        j.env["DBUS_SYSTEM_BUS_ADDRESS"] = login.address
        photos = j.photos(3)
        song = j.mp3(seconds=30)
        project = j.write_project(os.path.join(j.home, "Documents", "awake.flmprj"), photos, music=(song, 30.0),
                                  duration=8)
        main = produce_wizard.open_project(j, project, 3)
        j.assert_equal(login.lines, [], "the locks asked before anything is produced")
        videos = os.path.join(j.home, "Videos")
        os.makedirs(videos, exist_ok=True)

        # Aborted: the lock is asked as the encoding starts and given back when it ends.
        produce_wizard.produce_mp4_hd(j, main, os.path.join(videos, "aborted.mp4"))
        j.wait("the encoding dialog", lambda: produce_wizard.encoding_dialog(j), timeout=30)
        j.wait("the program to ask for the sleep lock", lambda: login.lines == ["asked sleep block"], timeout=30)
        # Aborted once the pictures reach the encoder's work folder.
        produce_wizard.wait_until_encoding(j)
        j.screenshot("encoding-with-lock")
        j.check(login.lines == ["asked sleep block"], "the lock is held while the movie is encoded: %r" % login.lines,
                shot=False)
        controls = produce_wizard.abort_encoding(j)
        j.wait("the lock to be given back after Abort", lambda: "released 0" in login.lines, timeout=10)
        j.press(controls["AbortButton"])
        j.wait("the encoding dialog to close", lambda: produce_wizard.encoding_dialog(j) is None, timeout=15)

        # Made to its end: a lock of its own, held until the movie is made.
        movie = os.path.join(videos, "awake.mp4")
        produce_wizard.produce_mp4_hd(j, main, movie)
        j.wait("the program to ask for a second sleep lock", lambda: len(login.lines) >= 3, timeout=30)
        j.assert_equal(login.lines[2], "asked sleep block", "the second production's lock")
        j.check("released 1" not in login.lines, "the lock is held while the movie is made: %r" % login.lines,
                shot=False)
        done = j.window("Finished encoding", exact=True, timeout=120)
        j.wait("the lock to be given back once the movie is made", lambda: "released 1" in login.lines, timeout=10)
        length = float(j.ffprobe(movie)["format"]["duration"])
        # Three photos of 8 s and the two crossfades of 1.5 s between them.
        j.check(abs(length - 27.0) < 0.5, "the movie lasts the show's 27 s, not %.2f s" % length, shot=False)
        j.assert_equal(login.lines, ["asked sleep block", "released 0", "asked sleep block", "released 1"],
                       "the locks asked and given back")
        j.key("Escape", window=done)
        j.gone("Finished encoding")
        j.kill()
    finally:
        login.close()


journey.main(run)
