"""A movie produced by the wizard onto a full disk: the box names the movie and says in the user's words
that the disk is full, the old movie stays byte for byte and nothing is left beside it."""
import os

import journey
import produce_wizard

PRODUCES = True


def run(j):
    j.small_disk("Videos")
    videos = os.path.join(j.home, "Videos")
    photos = j.photos(3)
    project = j.write_project(os.path.join(j.home, "Documents", "holiday.flmprj"), photos)
    main = produce_wizard.open_project(j, project, 3)
    old = b"the holiday movie made last year\n" * 1000
    movie = os.path.join(videos, "holiday.mp4")
    with open(movie, "wb") as f:
        f.write(old)
    j.fill(videos)
    produce_wizard.produce_mp4_hd(j, main, movie)
    question = j.window("Overwrite file", exact=True, timeout=15)
    j.key("Return", window=question)   # Yes
    j.gone("Overwrite file")
    box = j.window("Error", exact=True, timeout=60)
    said = " ".join(j.ocr(j.screenshot("produce-full", box)).split())
    j.check(journey.reads_as(said, "The video could not be created"), "the box says the movie failed: %r" % said)
    j.check("holiday" in said and "could not be" in said, "the box names the movie: %r" % said)
    j.check(journey.reads_as(said, "There is no space left on the disk"),
            "the box says the disk is full in the user's words: %r" % said)
    j.check("No space left on device" in said, "the encoder's own report is below it: %r" % said)
    j.key("Return", window=box)
    j.gone("Error", timeout=15)
    with open(movie, "rb") as f:
        j.check(f.read() == old, "the old movie is there byte for byte", shot=False)
    j.wait("nothing but the old movie in the full folder",
           lambda: sorted(os.listdir(videos)) == [".filler", "holiday.mp4"], timeout=15)


journey.main(run)
