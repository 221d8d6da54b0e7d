"""Produce over an existing movie, then Abort: the produce wizard asks to overwrite "holiday.mp4", Yes, and a
few seconds into the encoding the user presses Abort. The dialog says "Creation canceled", and the old movie
is there byte for byte, with nothing of the new one beside it."""
import glob
import os

import journey
import produce_wizard

PRODUCES = True


def run(j):
    photos = j.photos(3)
    song = j.mp3(seconds=30)
    # Long enough to be still encoding when the user has seen it start.
    project = j.write_project(os.path.join(j.home, "Documents", "holiday.flmprj"), photos, music=(song, 30.0),
                              duration=20)
    main = produce_wizard.open_project(j, project, 3)

    old = b"the holiday movie made last year\n" * 1000
    movie = produce_wizard.produce_over_old_movie(j, main, old)
    videos = os.path.dirname(movie)
    j.wait("the encoding dialog", lambda: produce_wizard.encoding_dialog(j), timeout=30)

    # A few seconds in: the pictures have reached the encoder's work folder.
    produce_wizard.wait_until_encoding(j)
    j.check(glob.glob(os.path.join(videos, ".holiday.*")), "the new movie is made beside the old one, not over it",
            shot=False)
    controls = produce_wizard.abort_encoding(j)
    j.screenshot("canceled")
    close = controls["AbortButton"]
    j.check(close.get("label", "").replace("&", "") == "Close", "the Abort button has become Close: %r"
            % close.get("label"))
    j.press(close)
    j.wait("the encoding dialog to close", lambda: produce_wizard.encoding_dialog(j) is None, timeout=15)

    with open(movie, "rb") as f:
        kept = f.read()
    j.check(kept == old, "the old movie is there byte for byte (%d bytes, was %d)" % (len(kept), len(old)), shot=False)
    j.assert_equal(sorted(n for n in os.listdir(videos) if "holiday" in n), ["holiday.mp4"],
                   "the movie's names in the Videos folder")
    j.kill()


journey.main(run)
