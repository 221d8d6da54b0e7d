"""Produce onto what the show is made of: the movie's name typed into the produce wizard is a link to the
project file, then one of its photos. Each time the wizard says which it is ("File belongs to the project")
and stays on its target page; the project and the photo are there byte for byte."""
import os

import journey
import produce_wizard


def run(j):
    photos = j.photos(3)
    project = j.write_project(os.path.join(j.home, "Documents", "holiday.flmprj"), photos)
    main = produce_wizard.open_project(j, project, 3)
    with open(project, "rb") as f:
        saved = f.read()
    with open(photos[0], "rb") as f:
        photo = f.read()

    videos = os.path.join(j.home, "Videos")
    os.makedirs(videos, exist_ok=True)
    link = os.path.join(videos, "holiday.mp4")
    os.symlink(project, link)

    w = produce_wizard.produce_mp4_hd(j, main, link)
    for typed in (None, photos[0]):
        if typed:
            w.target(typed)
            w.produce()
        refusal = j.window("File belongs to the project", exact=True, timeout=15)
        j.screenshot("refused", refusal)
        j.key("Return", window=refusal)
        j.gone("File belongs to the project")
        w.page("Select file")

    with open(project, "rb") as f:
        j.check(f.read() == saved, "the project file is there byte for byte", shot=False)
    with open(photos[0], "rb") as f:
        j.check(f.read() == photo, "the photo is there byte for byte", shot=False)
    j.assert_equal(sorted(os.listdir(videos)), ["holiday.mp4"], "the Videos folder holds only the link")
    j.check(os.path.islink(link), "the link is still a link", shot=False)
    j.kill()


journey.main(run)
