"""Produce a DVD folder into the folder of an older disc whose VIDEO_TS holds the show's photos: the wizard
says the disc would replace the folder that holds one of them ("File belongs to the project") and stays on
its folder page; the photos and the older disc's files are there byte for byte, and nothing new was made."""
import os

import journey
import produce_wizard


def run(j):
    target = os.path.join(j.home, "Videos", "Discs")
    photos = j.photos(3, folder=os.path.join(target, "VIDEO_TS", "photos"))
    older = os.path.join(target, "VIDEO_TS", "VIDEO_TS.IFO")
    with open(older, "wb") as f:
        f.write(b"DVDVIDEO-VMG older disc")
    project = j.write_project(os.path.join(j.home, "Documents", "holiday.flmprj"), photos)
    kept = {}
    for path in photos + [older]:
        with open(path, "rb") as f:
            kept[path] = f.read()
    main = produce_wizard.open_project(j, project, 3)

    w = produce_wizard.disc_folder_page(j, main, "DVD")
    w.target(target)
    w.click(produce_wizard.NEXT)
    produce_wizard.refused(j, "File belongs to the project", "replaces the folder that holds",
                           "the refusal names the folder's file")
    w.page("Select folder")

    for path, data in kept.items():
        with open(path, "rb") as f:
            j.check(f.read() == data, "%s is there byte for byte" % os.path.relpath(path, target), shot=False)
    j.assert_equal(sorted(os.listdir(target)), ["VIDEO_TS"], "the target holds only the older disc's folder")
    j.assert_equal(sorted(os.listdir(os.path.join(target, "VIDEO_TS"))), ["VIDEO_TS.IFO", "photos"],
                   "the older disc's folder is as it was")
    j.kill()


journey.main(run)
