"""Produce onto what the show is made of: the movie's name typed into the produce wizard is a link to the
project file, then one of its photos, then its song. Each time the wizard says which it is ("File belongs to the project")
and stays on its target page; the project and its media are there byte for byte."""
import os

import journey
import produce_wizard


def run(j):
    photos = j.photos(3)
    song = j.mp3(seconds=10)
    project = j.write_project(os.path.join(j.home, "Documents", "holiday.flmprj"), photos, music=(song, 10.0))
    main = produce_wizard.open_project(j, project, 3)
    with open(project, "rb") as f:
        saved = f.read()
    media = {}
    for path in (photos[0], song):
        with open(path, "rb") as f:
            media[path] = f.read()

    videos = os.path.join(j.home, "Videos")
    os.makedirs(videos, exist_ok=True)
    link = os.path.join(videos, "holiday.mp4")
    os.symlink(project, link)

    w = produce_wizard.produce_mp4_hd(j, main, link)
    for typed, said in ((None, "is the project itself"), (photos[0], "is a picture of the project"),
                        (song, "is music of the project")):
        if typed:
            w.target(typed)
            w.produce()
        refusal = j.window("File belongs to the project", exact=True, timeout=15)
        text = " ".join(j.ocr(j.screenshot("refused", refusal), invert=True).split())
        j.check(journey.reads_as(text, said), "the refusal says the file %s: %r" % (said, text))
        j.key("Return", window=refusal)
        j.gone("File belongs to the project")
        w.page("Select file")

    with open(project, "rb") as f:
        j.check(f.read() == saved, "the project file is there byte for byte", shot=False)
    for path, data in media.items():
        with open(path, "rb") as f:
            j.check(f.read() == data, "%s is there byte for byte" % os.path.basename(path), shot=False)
    j.assert_equal(sorted(os.listdir(videos)), ["holiday.mp4"], "the Videos folder holds only the link")
    j.check(os.path.islink(link), "the link is still a link", shot=False)
    j.kill()


journey.main(run)
