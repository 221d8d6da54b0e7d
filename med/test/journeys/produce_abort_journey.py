"""Produce over an existing movie, then Abort: the produce wizard asks to overwrite "holiday.mp4", Yes, and a
few seconds into the encoding the user presses Abort. The dialog says "Creation canceled", and the old movie
is there byte for byte, with nothing of the new one beside it."""
import glob
import os

import journey
import produce_wizard

PRODUCES = True


def encoding_dialog(j):
    """The controls of the encoding dialog (the shown window that has the Abort button) by name; None when
    it is not shown. Looked up afresh each time: the dialog is shown again for its close state."""
    for window in j.control_map()["windows"]:
        controls = {c.get("name"): c for c in window["controls"]}
        if "AbortButton" in controls:
            return controls
    return None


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
    j.wait("the encoding dialog", lambda: encoding_dialog(j), timeout=30)

    # A few seconds in: the pictures have reached the encoder's work folder.
    cache = os.path.join(j.home, "cache", "frameloom")

    def encoding():
        return any(os.path.getsize(p) > 0 for p in glob.glob(os.path.join(cache, "**", "video0.*"), recursive=True)
                   if os.path.isfile(p))
    j.wait("the encoding to be under way", encoding, timeout=60)
    j.check(glob.glob(os.path.join(videos, ".holiday.*")), "the new movie is made beside the old one, not over it",
            shot=False)
    j.press(encoding_dialog(j)["AbortButton"])

    def canceled():
        controls = encoding_dialog(j)
        return controls and controls["FilenameLabel"].get("label") == "Creation canceled" and controls
    controls = j.wait("the dialog to say Creation canceled", canceled, timeout=30)
    j.screenshot("canceled")
    close = controls["AbortButton"]
    j.check(close.get("label", "").replace("&", "") == "Close", "the Abort button has become Close: %r"
            % close.get("label"))
    j.press(close)
    j.wait("the encoding dialog to close", lambda: encoding_dialog(j) is None, timeout=15)

    with open(movie, "rb") as f:
        kept = f.read()
    j.check(kept == old, "the old movie is there byte for byte (%d bytes, was %d)" % (len(kept), len(old)), shot=False)
    j.assert_equal(sorted(n for n in os.listdir(videos) if "holiday" in n), ["holiday.mp4"],
                   "the movie's names in the Videos folder")
    j.kill()


journey.main(run)
