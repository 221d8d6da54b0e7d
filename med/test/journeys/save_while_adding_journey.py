"""Ctrl+S while pictures are still being added: the save waits for the add and writes every picture of it; the
title shows the project saved, without "*", and the file read back holds the whole show. Ctrl+Shift+S during a
second add opens "Save project" once the add is done, and the new file holds the whole show too."""
import os

import journey
import produce_wizard
import wizard

MAIN = journey.TITLE


def run(j):
    photos = j.photos(2)
    # Large photos: adding them takes long enough for a key pressed right after the file dialog.
    large = j.photos(2, folder=os.path.join(j.home, "Pictures", "large"), scale=5)
    path = j.write_project(os.path.join(j.home, "Documents", "adding.flmprj"), photos, kenburns=((0, 0, 0), (0, 0, 0)))
    main = produce_wizard.open_project(j, path, 2)
    j.press(j.items(main, "PictureItem", count=2)[1])

    def add(folder):
        """The folder's photos through Add, in the order shown; the add goes on after the order dialog."""
        before = j.names()
        j.press(j.control(main, name="MovieAddButton"))
        wizard.choose_files(j, before, folder)
        order = j.window("File order", timeout=15)
        j.key("Return", window=order)
        j.gone("File order", timeout=10)
    add(os.path.dirname(large[0]))
    saved = os.stat(path).st_mtime_ns
    j.key("ctrl+s", window=main)

    def pictures(where):
        try:
            return len(list(j.project(where).iter("picture")))
        except Exception:
            return 0
    j.wait("the status bar to say Itemcount: 4", lambda: j.status_items(main) == 4, timeout=60)
    j.wait("the project saved with all four pictures, its title without '*'",
           lambda: os.stat(path).st_mtime_ns != saved and pictures(path) == 4 and
           not j.names().get(main, "*").endswith("*"), timeout=20)

    # "Save as" by its keys during the next add: the dialog comes once the add is done.
    more = j.photos(2, folder=os.path.join(j.home, "Pictures", "more"), scale=5)
    copy = os.path.join(j.home, "Documents", "adding-copy.flmprj")
    add(os.path.dirname(more[0]))
    j.key("ctrl+shift+s", window=main)
    j.gtk_file("Save project", copy)
    main = j.window(copy, timeout=60)
    j.wait("the copy saved with all six pictures, its title without '*'",
           lambda: pictures(copy) == 6 and not j.names().get(main, "*").endswith("*"), timeout=20)
    j.quit(main)
    j.assert_equal(j.ended(), 0, "Quit after the save asks nothing and ends the program with")


journey.main(run)
