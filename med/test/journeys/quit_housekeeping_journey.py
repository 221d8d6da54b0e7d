"""Quit after work leaves the home tidy: the autosave goes to the trash the way file managers keep it (with its
".trashinfo", so it can be shown and restored), adding photos makes no empty "Pictures/Tervalon Frameloom 2017"
folder, and the program's temporary folder keeps none of the run's scratch folders."""
import os

import journey
import produce_wizard
import wizard


def run(j):
    photos = j.photos(2)
    more = j.photos(1, folder=os.path.join(j.home, "Pictures", "more"))
    path = j.write_project(os.path.join(j.home, "Documents", "tidy.flmprj"), photos)
    j.set_settings(**{"med.autosaveinterval": "dword:1"})
    main = produce_wizard.open_project(j, path, 2)
    j.press(j.items(main, "PictureItem", count=2)[1])
    before = j.names()
    j.press(j.control(main, name="MovieAddButton"))
    wizard.choose_files(j, before, os.path.dirname(more[0]))
    j.wait("the status bar to say Itemcount: 3", lambda: j.status_items(main) == 3, timeout=60)
    autosave = os.path.join(j.data, "autosave", "autosave.tmp")
    j.wait("the autosave of the changed show", lambda: os.path.exists(autosave), timeout=75)

    j.quit(main)
    box = j.window("Close window?", timeout=10)
    j.key("Return", window=box)
    j.assert_equal(j.ended(timeout=30), 0, "Quit ends the program with")

    j.check(not os.path.exists(autosave), "the autosave is gone after Quit", shot=False)
    trash = os.path.join(j.home, "data", "Trash")
    files = sorted(os.listdir(os.path.join(trash, "files"))) if os.path.isdir(os.path.join(trash, "files")) else []
    j.check(files, "the autosave folder went to the trash", shot=False)
    for name in files:
        info = os.path.join(trash, "info", name + ".trashinfo")
        j.check(os.path.isfile(info), "the trashed %r has its %s" % (name, os.path.relpath(info, j.home)), shot=False)
        if os.path.isfile(info):
            with open(info) as f:
                text = f.read()
            j.check(text.startswith("[Trash Info]") and "Path=" in text and "DeletionDate=" in text,
                    "the trash info of %r names its place and date: %r" % (name, text), shot=False)
    product = os.path.join(j.home, "Pictures", "Tervalon Frameloom 2017")
    j.check(not os.path.exists(product), "adding photos made no %s" % os.path.relpath(product, j.home), shot=False)
    left = [e for e in os.listdir(j.temp) if os.path.isdir(os.path.join(j.temp, e))]
    j.check(not left, "the temporary folder keeps no scratch folders after Quit: %r" % left, shot=False)


journey.main(run)
