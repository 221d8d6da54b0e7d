"""The Load dialog keeps answering while GTK lists and completes a folder of 700 entries: the path typed into its
location box, the rest of the name typed after GTK's completion, and Return opens the project at once, the
program's timers running all along. Escape closes the dialog as promptly when it is opened again there."""
import os
import time

import journey

MAIN = journey.TITLE


def run(j):
    photos = j.photos(2)
    documents = os.path.join(j.home, "Documents")
    crowded = os.path.join(documents, "crowded")
    os.makedirs(crowded)
    for n in range(700):
        open(os.path.join(crowded, "show %03d.flmprj" % n), "w").close()
    first = j.write_project(os.path.join(documents, "first.flmprj"), photos)
    chosen = j.write_project(os.path.join(crowded, "chosen.flmprj"), photos[:1])

    j.start("-open", first)
    main = j.window(first, timeout=30)
    j.file_menu("Load project", main)
    dialog = j.window("Load project", timeout=15)
    j.focus(dialog)
    j.key("ctrl+l")
    j.key("ctrl+a")
    # The folder first: GTK reads its 700 entries and offers their completion.
    j.type("~/Documents/crowded/")
    time.sleep(1.0 * journey.SCALE)
    j.type("chose")
    time.sleep(0.5 * journey.SCALE)
    j.type("n.flmprj")
    time.sleep(0.3 * journey.SCALE)
    j.key("Return")
    j.wait("the Load dialog to close after Return", lambda: dialog not in j.names(), timeout=15)
    j.window(chosen, timeout=30)
    j.wait("the status bar to say Itemcount: 1", lambda: j.status_items(main) == 1, timeout=15)

    # Opened again, it starts in that folder; Escape closes it.
    j.file_menu("Load project", main)
    dialog = j.window("Load project", timeout=15)
    j.focus(dialog)
    j.key("ctrl+l")
    j.type("~/Documents/crowded/sh")
    time.sleep(1.0 * journey.SCALE)
    # The first Escape may only close GTK's completion list.
    j.key("Escape")
    time.sleep(0.5 * journey.SCALE)
    if dialog in j.names():
        j.key("Escape")
    j.wait("the Load dialog to close after Escape", lambda: dialog not in j.names(), timeout=15)
    j.check(j.names().get(main, "").startswith(MAIN + " - "), "the main window still there")
    j.quit(main)
    j.assert_equal(j.ended(), 0, "Quit ends the program with")


journey.main(run)
