"""Produce over an older movie the user may not change (made immutable, so that even root may not write it):
the produce wizard says so on its target page, before anything is encoded and before it asks to overwrite,
and the older movie is there byte for byte."""
import os
import subprocess

import journey
import produce_wizard


def run(j):
    photos = j.photos(2)
    project = j.write_project(os.path.join(j.home, "Documents", "holiday.flmprj"), photos)
    videos = os.path.join(j.home, "Videos")
    os.makedirs(videos, exist_ok=True)
    movie = os.path.join(videos, "holiday.mp4")
    old = b"an older movie the user may not change"
    with open(movie, "wb") as f:
        f.write(old)
    if subprocess.run(["chattr", "+i", movie], capture_output=True).returncode != 0:
        journey.skip("this file system keeps no immutable files")
    try:
        main = produce_wizard.open_project(j, project, 2)
        w = produce_wizard.produce_mp4_hd(j, main, movie)
        produce_wizard.refused(j, "Error creating file", "is write-protected",
                               "the refusal says the movie is write-protected")
        w.page("Select file")
        j.check(not any("Overwrite file" in n for n in j.names().values()), "the wizard asks nothing about overwriting",
                shot=False)
        with open(movie, "rb") as f:
            j.check(f.read() == old, "the older movie is there byte for byte", shot=False)
        j.assert_equal(sorted(os.listdir(videos)), ["holiday.mp4"], "nothing was encoded beside it")
        j.kill()
    finally:
        subprocess.run(["chattr", "-i", movie], capture_output=True)


PRODUCES = True
journey.main(run)
